#include <algorithm>

#include "cli/CliRuntime.h"
#include "cli/DeviceVerify.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ProjectFileLoad.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"
#include "project/DownloadCommand.h"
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

class CDownloadFromFile final : public CDownloadCommand {
public:
  CDownloadFromFile(CMU50& mu50, CTerminalFrontEnd& frontEnd)
      : CDownloadCommand(mu50), m_frontEnd(frontEnd) {}

  int ExitStatus() const { return m_nExit; }

protected:
  void OnIdentityRead(int status) override {
    m_nExit = ExitStatusFromProcedure(status);
    if (status != PROC_OK) m_frontEnd.FinishProgress();
  }
  int RunDownload() override {
    const int status = CDownloadCommand::RunDownload();
    m_nExit = DownloadExitStatus(status, m_frontEnd);
    return status;
  }
  void OnIdentityReread() override { m_frontEnd.FinishProgress(); }
  void ShowSuccess(unsigned stringId) override {
    m_frontEnd.MessageBox(ResText(stringId, "The engineering was downloaded successfully to device."),
                          MB_OK | MB_ICONEXCLAMATION);
  }

private:
  CTerminalFrontEnd& m_frontEnd;
  int m_nExit = kExitOk;
};

}  // namespace

int RunDownloadCommand(const CLinkOptions& link, const CDownloadOptions& options,
                       CTerminalFrontEnd& frontEnd) {
  CMU50 mu50;
  if (int exit = PrepareProjectTransfer(link, options.bTransmitAddress, options.strFile, mu50, frontEnd); exit != 0)
    return exit;

  CFrameTraceGuard trace(frontEnd, link.bTrace);
  CDownloadFromFile command(mu50, frontEnd);
  if (command.Run() != PROC_OK) {
    StatusSetPaneTextId(kMessagePane, IDS_IDLE_MESSAGE);
    return SaveLinkSettings(link, theCommunication, command.ExitStatus(), frontEnd);
  }
  if (!options.bVerify) return SaveLinkSettings(link, theCommunication, kExitOk, frontEnd);
  CVerifyRun run = NamedVerifyRun(link.strPort, options.strFile);
  run.strPasswordFile = options.strPasswordFile;
  run.bTransmitAddress = options.bTransmitAddress;
  run.bJson = options.bJson;
  return SaveLinkSettings(link, theCommunication, VerifyDevice(mu50.m_fileProject, run, frontEnd), frontEnd);
}

}  // namespace qt40::cli
