#pragma once
// Finding the devices on a line: each address is probed with the first
// request of the identity read at a short time-out, and only the addresses
// that answer get the whole identity read. The backup scans with it too.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fleet/JsonDocument.h"
#include "comm/Outcome.h"
#include "project/MU50Project.h"
#include "fleet/CoreNames.h"

namespace qt40::comm {
class CCommunication;
}

namespace qt40::fleet {

// "1-20,31,40-45": addresses 0..99 and ranges of them, in the order given,
// each once (a repeated address is kept where it came first). false with the
// reason for anything else.
bool ParseAddressList(const std::string& text, std::vector<int>& addresses, std::string& error);

// "9600,19200": speeds the link takes (2400, 4800, 9600, 19200).
bool ParseBaudList(const std::string& text, std::vector<int>& bauds, std::string& error);

// The silence kept between exchanges when --gap asks for no more: ISO 1745
// 5 ms; Modbus RTU 3.5 characters of 11 bits at the speed, rounded up to
// whole milliseconds, at least 2 ms.
int MinimumGapMs(int comType, int baud);
// Sets the channel up for one protocol and speed of a line: its framing,
// the answer time-out and the silence kept between exchanges (at least
// MinimumGapMs, gapMs when longer).
void SetLineProtocol(CCommunication& channel, int16_t comType, int baud, int timeoutMs, int gapMs);

struct CScanSettings {
  std::vector<int16_t> comTypes = {0};  // 0 ISO 1745, 1 Modbus, in this order
  std::vector<int> bauds = {9600};
  std::vector<int> addresses;           // empty: 0..99 for ISO 1745, 1..99 for Modbus
  int timeoutMs = 100;                  // per request, the identity read included
  int gapMs = 0;                        // more silence than the minimum, if longer
  // Set from another thread: the scan ends after the exchange in progress
  // (and a backup or comparison before its next device). None: it runs out.
  const std::atomic<bool>* stop = nullptr;

  bool Stopped() const { return stop && stop->load(); }
};

struct CFoundDevice {
  int16_t comType = 0;
  int baud = 0;
  int address = 0;
  int status = 0;       // PROC_OK, or the identity read's failure
  std::string message;  // what the identity read showed when it failed
  CMU50Project identity;
};

// The addresses a scan probes with the protocol, in order.
std::vector<int> ProbedAddresses(const CScanSettings& settings, int16_t comType);

// Scans the line the channel's port reaches (its other settings are set
// for each probe and left as the last probe set them). The identity reads
// run on that channel too, their messages kept for the device's record
// (a front end of the calling thread's own while each runs), so lines on
// threads of their own never meet. found is called for each device as soon
// as its identity was read; progress with the probes
// done and the probes in all. A stopped scan reports the devices found up
// to then and no final progress. Success, or the outcome of an open that failed
// (error: the channel's message).
COutcome ScanLine(CCommunication& channel, const CScanSettings& settings,
             const std::function<void(const CFoundDevice&)>& found,
             const std::function<void(int done, int total)>& progress, std::string& error);

// One line of the scan's output, tab-separated: protocol, speed, address,
// HW-Code, SW-Code, operating version, password as the info view shows
// them; for a failed identity read: protocol, speed, address, "failed", the
// message.
std::string FormatFoundDevice(const CFoundDevice& device);

// A device found as a record of the documents for scripts: protocol, baud
// and address, then the identity as info --json gives it (nulls when the
// identity read failed).
CJson FoundDeviceJson(const CFoundDevice& device);

// "iso1745" or "modbus".
const char* ProtocolName(int16_t comType);

}  // namespace qt40::fleet
