/*
 * Parses the scan's address and speed lists, sets a channel's framing and timing, and scans lines.
 * ScanLine opens the channel once for each pair of protocol and speed and probes every address
 * from ProbedAddresses with one short request. Only an address that does not stay silent gets the
 * full identity read, under a recording front end of its own, before the device goes to found.
 * FormatFoundDevice and FoundDeviceJson turn a found device into a text line or a JSON record.
 */
#include "fleet/DeviceScan.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "fleet/DeviceFrontEnd.h"
#include "fleet/ProjectReport.h"
#include "comm/ChannelStatus.h"
#include "comm/Communication.h"
#include "project/InfoFormat.h"
#include "project/MU50.h"

namespace qt40::fleet {
namespace {

// The fixed ISO 1745 silence; kHighestAddress bounds both the parsed lists and the default probe
// range.
constexpr int kIsoGapMs = 5;
constexpr int kHighestAddress = 99;

// The whole text must be consumed, so "12a" and "" fail, and so does "+5", since from_chars takes
// no plus sign.
bool ParseNumber(std::string_view text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The pieces of a comma-separated list; an empty piece stays (and is refused).
std::vector<std::string_view> SplitList(std::string_view text) {
  std::vector<std::string_view> items;
  size_t begin = 0;
  while (true) {
    // find returns npos after the last comma, and min clamps it, so the last piece runs to the
    // end; "1,,2" gives "1", "", "2".
    const size_t end = std::min(text.find(',', begin), text.size());
    items.push_back(text.substr(begin, end - begin));
    if (end == text.size()) return items;
    begin = end + 1;
  }
}

}  // namespace

// "1-3,2,5" gives 1, 2, 3, then skips the repeated 2, then adds 5. A range splits at its first
// dash, so "-3" has an empty first part and fails. On failure addresses is left as it was.
bool ParseAddressList(const std::string& text, std::vector<int>& addresses, std::string& error) {
  std::vector<int> parsed;
  for (std::string_view item : SplitList(text)) {
    const size_t dash = item.find('-');
    int first = 0;
    int last = 0;
    const bool ok = dash == std::string_view::npos
                        ? ParseNumber(item, first) && (last = first, true)
                        : ParseNumber(item.substr(0, dash), first) && ParseNumber(item.substr(dash + 1), last);
    // A single address must fall within 0..99, and a range must also not run backwards.
    if (!ok || first < 0 || last > kHighestAddress || first > last) {
      error = "--addresses " + text + ": \"" + std::string(item) +
              "\" is neither an address 0 to 99 nor a range such as 1-20";
      return false;
    }
    for (int address = first; address <= last; ++address)
      if (std::find(parsed.begin(), parsed.end(), address) == parsed.end()) parsed.push_back(address);
  }
  addresses = std::move(parsed);
  return true;
}

bool ParseBaudList(const std::string& text, std::vector<int>& bauds, std::string& error) {
  std::vector<int> parsed;
  for (std::string_view item : SplitList(text)) {
    int baud = 0;
    // Only these four speeds pass; duplicates are dropped, keeping the first place.
    if (!ParseNumber(item, baud) || (baud != 2400 && baud != 4800 && baud != 9600 && baud != 19200)) {
      error = "--baud " + text + ": \"" + std::string(item) + "\" is not 2400, 4800, 9600 or 19200";
      return false;
    }
    if (std::find(parsed.begin(), parsed.end(), baud) == parsed.end()) parsed.push_back(baud);
  }
  bauds = std::move(parsed);
  return true;
}

// Modbus at 9600 gives ceil(38500/9600) = ceil(4.01) = 5 ms, and at 19200 gives ceil(2.005) = 3
// ms.
int MinimumGapMs(int comType, int baud) {
  if (comType == 0 || baud <= 0) return kIsoGapMs;
  return std::max(2, static_cast<int>(std::ceil(3.5 * 11 * 1000 / baud)));
}

void SetLineProtocol(CCommunication& channel, int16_t comType, int baud, int timeoutMs, int gapMs) {
  channel.ComType = comType;
  channel.Baudrate = static_cast<int16_t>(baud);
  // ISO 1745 frames use 7 data bits, Modbus 8.
  channel.DataBits = comType != 0 ? 8 : 7;
  channel.TimeOut = static_cast<int16_t>(timeoutMs);
  // A gapMs longer than the minimum wins; a shorter one, including 0, gives the minimum.
  channel.RequestGap = static_cast<int16_t>(std::max(gapMs, MinimumGapMs(comType, baud)));
}

const char* ProtocolName(int16_t comType) { return comType != 0 ? "modbus" : "iso1745"; }

std::vector<int> ProbedAddresses(const CScanSettings& settings, int16_t comType) {
  std::vector<int> addresses = settings.addresses;
  // Modbus drops 0 from a given list too, so a list holding only 0 probes nothing with Modbus.
  if (addresses.empty())
    for (int address = 0; address <= kHighestAddress; ++address) addresses.push_back(address);
  // Modbus address 0 is the broadcast, which no device answers.
  if (comType != 0) std::erase(addresses, 0);
  return addresses;
}

COutcome ScanLine(CCommunication& channel, const CScanSettings& settings,
             const std::function<void(const CFoundDevice&)>& found,
             const std::function<void(int done, int total)>& progress, std::string& error) {
  // The total counts every probe over all protocol and speed pairs, so progress runs across the
  // whole scan.
  int total = 0;
  for (int16_t comType : settings.comTypes)
    total += static_cast<int>(ProbedAddresses(settings, comType).size() * settings.bauds.size());
  int done = 0;

  for (int16_t comType : settings.comTypes) {
    for (int baud : settings.bauds) {
      SetLineProtocol(channel, comType, baud, settings.timeoutMs, settings.gapMs);
      // A failed open ends the whole scan with error filled; later pairs are not tried, but the
      // devices found so far have already gone to found.
      if (const COutcome opened = channel.Open(); !opened.Ok()) {
        channel.GetErrorText(error, opened.Status());
        channel.Close();
        return opened;
      }
      for (int address : ProbedAddresses(settings, comType)) {
        // Checked before each probe; a stop returns success and skips the final progress call.
        if (settings.Stopped()) {
          channel.Close();
          return {};
        }
        // done is reported before its probe, so the calls run from 0 to total-1, then total at the
        // end.
        if (progress) progress(done++, total);
        channel.Address = static_cast<int16_t>(address);
        std::string answer;
        // Only the probe's status is used; the answer text is ignored.
        const COutcome probed = channel.Request("21,0,1", answer, -1);
        // A line server that turned the line down: the line is not available,
        // as when it cannot be opened.
        if (probed.Status() == COMM_ERR_PORT) {
          channel.GetErrorText(error, probed.Status());
          channel.Close();
          return probed;
        }
        // Anything but silence is a device: a refusal or a garbled answer too.
        if (probed.Status() == COMM_ERR_NO_CONNECTION) continue;
        CFoundDevice device;
        device.comType = comType;
        device.baud = baud;
        device.address = address;
        // A fresh recorder for each device keeps one device's messages out of another's. It has no
        // password, so a login it is asked for gets cancelled.
        CDeviceFrontEnd recorder;
        CMU50 mu50(channel);
        {
          CThreadFrontEndScope scope(recorder);
          device.status = mu50.ReadIdentity().Status();
        }
        device.message = recorder.Messages();
        // The identity is copied even when the read failed; FoundDeviceJson reports nulls in that
        // case.
        device.identity = mu50.m_deviceProject;
        if (found) found(device);
      }
      // Closed after each pair, so the next pair opens with its own settings.
      channel.Close();
    }
  }
  if (progress) progress(total, total);
  return {};
}

std::string FormatFoundDevice(const CFoundDevice& device) {
  std::string line = std::string(ProtocolName(device.comType)) + '\t' + std::to_string(device.baud) + '\t' +
                     std::to_string(device.address) + '\t';
  // A nonzero status prints "failed" and the message in place of the identity columns.
  if (device.status != 0) return line + "failed\t" + device.message;
  const CInfoColumn info = FormatInfoColumn(device.identity, true, false);
  return line + info.hwCode + '\t' + info.swCode + '\t' + info.opVersion + '\t' + info.password;
}

CJson FoundDeviceJson(const CFoundDevice& device) {
  CJson record = CJson::object();
  record["protocol"] = ProtocolName(device.comType);
  record["baud"] = device.baud;
  record["address"] = device.address;
  AddDeviceIdentityJson(record, device.status == PROC_OK ? &device.identity : nullptr);
  return record;
}

}  // namespace qt40::fleet
