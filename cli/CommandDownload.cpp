#include <algorithm>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ProjectFileLoad.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"
#include "project/MU50.h"
#include "project/ProcedureStatus.h"
#include "resources/QT40Ids.h"

namespace qt40::cli {
namespace {

// PROC_REFUSED is the download's refusal, but also the channel's status of a
// stored text that the Modbus mapping cannot carry; only the refusal's own
// messages make it one.
int DownloadExitStatus(int status, const CTerminalFrontEnd& frontEnd) {
  if (status == PROC_REFUSED) {
    const std::string& shown = frontEnd.LastMessage();
    const auto ids = ProcedureMessageIds(PROC_REFUSED);
    const bool refusal = std::any_of(ids.begin(), ids.end(),
                                     [&](unsigned id) { return shown == LoadResString(id); });
    if (!refusal) return kExitCommunication;
  }
  return ExitStatusFromProcedure(status);
}

}  // namespace

int RunDownloadCommand(const CLinkOptions& link, const CDownloadOptions& options,
                       CTerminalFrontEnd& frontEnd) {
  std::string error;
  if (int exit = ApplyLinkOptions(link, theCommunication, options.bTransmitAddress ? 1 : 0, error);
      exit != 0) {
    frontEnd.WriteLine(error);
    return exit;
  }
  CMU50 mu50;
  if (int exit = LoadProjectForCommand(options.strFile, mu50, frontEnd); exit != 0) return exit;

  CFrameTraceGuard trace(frontEnd, link.bTrace);
  // Without the device's identity the compatibility and password checks
  // would judge a device of zeros; a script gets the real cause instead.
  int status = mu50.ReadInfo();
  int exit = ExitStatusFromProcedure(status);
  if (status == PROC_OK) {
    status = mu50.Download();
    exit = DownloadExitStatus(status, frontEnd);
    // The device's identity after the download, as the desktop shows it.
    mu50.ReadInfo();
  }
  frontEnd.FinishProgress();
  if (status != PROC_OK) {
    StatusSetPaneTextId(kMessagePane, IDS_IDLE_MESSAGE);
    return SaveLinkSettings(link, theCommunication, exit, frontEnd);
  }
  StatusSetPaneText(kMessagePane, " ");
  StatusSetPaneText(kProgressPane, " ");
  frontEnd.MessageBox(ResText(IDS_DOWNLOAD_OK, "The engineering was downloaded successfully to device."),
                      MB_OK | MB_ICONEXCLAMATION);
  return SaveLinkSettings(link, theCommunication, kExitOk, frontEnd);
}

}  // namespace qt40::cli
