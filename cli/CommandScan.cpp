#include <iostream>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/DeviceScan.h"
#include "cli/ExitStatus.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "platform/FrontEnd.h"

namespace qt40::cli {

int PrepareScan(const CScanOptions& options, CCommunication& channel, CScanSettings& settings,
                CTerminalFrontEnd& frontEnd) {
  CLinkOptions link;
  link.strPort = options.strPort;
  if (options.strProtocol != "both") link.strProtocol = options.strProtocol;
  link.nAddress = 1;  // each probe sets its own
  std::string error;
  if (int exit = ApplyLinkOptions(link, channel, 0, error); exit != 0) {
    frontEnd.WriteLine(error);
    return exit;
  }
  settings.comTypes = options.strProtocol == "both" ? std::vector<int16_t>{0, 1}
                                                      : std::vector<int16_t>{channel.ComType};
  settings.bauds = {channel.Baudrate};
  if (!options.strBaud.empty() && !ParseBaudList(options.strBaud, settings.bauds, error)) {
    frontEnd.WriteLine(error);
    return kExitUsage;
  }
  if (!options.strAddresses.empty() && !ParseAddressList(options.strAddresses, settings.addresses, error)) {
    frontEnd.WriteLine(error);
    return kExitUsage;
  }
  settings.timeoutMs = options.nTimeoutMs;
  settings.gapMs = options.nGapMs;
  return kExitOk;
}

int RunScanCommand(const CScanOptions& options, CTerminalFrontEnd& frontEnd) {
  CScanSettings settings;
  if (int exit = PrepareScan(options, theCommunication, settings, frontEnd); exit != kExitOk) return exit;

  CFrameTraceGuard trace(frontEnd, options.bTrace);
  int answered = 0;
  std::string error;
  const int status = ScanLine(
      theCommunication, settings,
      [&](const CFoundDevice& device) {
        ++answered;
        frontEnd.FinishProgress();
        std::cout << FormatFoundDevice(device) << std::endl;
      },
      [&](int done, int total) {
        frontEnd.SetPaneText(kMessagePane, "Scan...");
        frontEnd.DrawProgress(kProgressPane, static_cast<short>(done), static_cast<short>(total));
      },
      error);
  frontEnd.FinishProgress();
  if (status != 0) {
    frontEnd.WriteLine(error);
    return ExitStatusFromProcedure(status);
  }
  if (answered == 0) {
    frontEnd.WriteLine("No device answered.");
    return FinishStandardOutput(frontEnd, kExitCommunication);
  }
  return FinishStandardOutput(frontEnd, kExitOk);
}

}  // namespace qt40::cli
