/*
 * Runs the scan command: PrepareScan turns the options into a channel and scan settings, and
 * RunScanCommand hands both to ScanLine. ScanLine calls back once per device that answers and
 * again for progress. Each device is printed as a line when it arrives, or, with --json, added to
 * the document that ScanJson starts and written out at the end. Devices that answered and devices
 * that were identified are counted apart, and only an identified device makes the exit status ok.
 */
#include <algorithm>
#include <iostream>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "fleet/DeviceScan.h"
#include "cli/ExitStatus.h"
#include "fleet/JsonDocument.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "platform/FrontEnd.h"
#include "project/ProcedureStatus.h"

namespace qt40::cli {
namespace {

// The scan's document without its devices: the line and what was probed.
CJson ScanJson(const CScanOptions& options, const CScanSettings& settings, const CCommunication& channel) {
  CJson document = NewJsonDocument();
  document["port"] = JsonUtf8Text(UsedPortName(options.strPort, channel));
  CJson& protocols = document["protocols"] = CJson::array();
  // Either one protocol name or, for "both", the names for types 0 and 1, in the order PrepareScan
  // stored them.
  for (int16_t comType : settings.comTypes) protocols.push_back(ProtocolName(comType));
  document["bauds"] = settings.bauds;
  // ISO 1745 probes every address asked, Modbus all but 0.
  document["addresses"] =
      ProbedAddresses(settings, *std::min_element(settings.comTypes.begin(), settings.comTypes.end()));
  document["timeoutMs"] = settings.timeoutMs;
  document["gapMs"] = settings.gapMs;
  // Filled by the device callback in RunScanCommand, so a scan that finds nothing still writes an
  // empty array.
  document["devices"] = CJson::array();
  return document;
}

}  // namespace

int PrepareScan(const CScanOptions& options, CCommunication& channel, CScanSettings& settings,
                CTerminalFrontEnd& frontEnd) {
  CLinkOptions link;
  link.strPort = options.strPort;
  // "both" leaves the link's protocol unset, so ApplyLinkOptions sets up the channel as it would
  // with no protocol option; the two types are listed below instead.
  if (options.strProtocol != "both") link.strProtocol = options.strProtocol;
  link.nAddress = 1;  // each probe sets its own
  link.strRs485 = options.strRs485;
  link.strRs485Delays = options.strRs485Delays;
  std::string error;
  if (int exit = ApplyLinkOptions(link, channel, error); exit != 0) {
    frontEnd.WriteLine(error);
    return exit;
  }
  // The single type is read back from the channel, so it reflects what ApplyLinkOptions actually
  // set.
  settings.comTypes = options.strProtocol == "both" ? std::vector<int16_t>{0, 1}
                                                      : std::vector<int16_t>{channel.ComType};
  // The channel's current speed is the only speed unless --baud gives a list.
  settings.bauds = {channel.Baudrate};
  if (!options.strBaud.empty() && !ParseBaudList(options.strBaud, settings.bauds, error)) {
    frontEnd.WriteLine("qt40: " + error);
    return kExitUsage;
  }
  // With no --addresses the list is left as it is, and ProbedAddresses decides which addresses to
  // probe.
  if (!options.strAddresses.empty() && !ParseAddressList(options.strAddresses, settings.addresses, error)) {
    frontEnd.WriteLine("qt40: " + error);
    return kExitUsage;
  }
  settings.timeoutMs = options.nTimeoutMs;
  settings.gapMs = options.nGapMs;
  return kExitOk;
}

int RunScanCommand(const CScanOptions& options, CTerminalFrontEnd& frontEnd) {
  CScanSettings settings;
  CCommunication channel;
  // The channel and settings must be ready before the document below reads the port, types and
  // speeds from them.
  if (int exit = PrepareScan(options, channel, settings, frontEnd); exit != kExitOk) return exit;

  CFrameTraceGuard trace(frontEnd, options.bTrace);
  int answered = 0;
  int identified = 0;
  std::string error;
  // Without --json the document stays an empty value that is never written.
  CJson document = options.bJson ? ScanJson(options, settings, channel) : CJson();
  const COutcome outcome = ScanLine(
      channel, settings,
      [&](const CFoundDevice& device) {
        ++answered;
        // Only PROC_OK counts as identified; a device that answered but failed still counts as
        // answered.
        if (device.status == PROC_OK) ++identified;
        if (options.bJson) {
          CJson record = FoundDeviceJson(device);
          record["status"] = device.status == PROC_OK ? "ok" : "failed";
          record["message"] = device.status == PROC_OK ? CJson() : JsonUtf8Text(device.message);
          document["devices"].push_back(std::move(record));
          // In JSON mode nothing is printed per device, so the progress display stays open.
          return;
        }
        // Progress is closed before each device line so the line does not mix with the progress
        // bar.
        frontEnd.FinishProgress();
        std::cout << FormatFoundDevice(device) << std::endl;
      },
      [&](int done, int total) {
        frontEnd.SetPaneText(kMessagePane, "Scan...");
        // done and total are narrowed to short for the progress pane.
        frontEnd.DrawProgress(kProgressPane, static_cast<short>(done), static_cast<short>(total));
      },
      error);
  // Progress is closed once the scan ends, whether it succeeded or not.
  frontEnd.FinishProgress();
  // A failed scan writes no document even with --json; its exit status comes from the outcome's
  // kind.
  if (!outcome.Ok()) {
    frontEnd.WriteLine(error);
    return ExitStatusOf(outcome);
  }
  // A scan that found nothing is still a document, with no devices.
  if (options.bJson) WriteJsonDocument(std::cout, document);
  // Devices that answered but whose identity could not be read are no
  // devices found.
  if (identified == 0) {
    // For example, 3 answered and 0 identified prints "No device could be identified." and exits
    // with kExitCommunication.
    frontEnd.WriteLine(answered == 0 ? "No device answered." : "No device could be identified.");
    return FinishStandardOutput(frontEnd, kExitCommunication);
  }
  return FinishStandardOutput(frontEnd, kExitOk);
}

}  // namespace qt40::cli
