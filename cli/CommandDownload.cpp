#include "cli/CliRuntime.h"
#include "cli/DeviceVerify.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ProgressPhases.h"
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

class CDownloadFromFile final : public CDownloadCommand {
public:
  CDownloadFromFile(CMU50& mu50, CTerminalFrontEnd& frontEnd)
      : CDownloadCommand(mu50), m_frontEnd(frontEnd) {}

  int ExitStatus() const { return m_nExit; }

protected:
  void OnIdentityRead(const COutcome& outcome) override {
    m_nExit = ExitStatusOf(outcome);
    if (!outcome.Ok()) m_frontEnd.FinishProgress();
  }
  COutcome RunDownload(bool transmitAddress) override {
    const COutcome outcome = CDownloadCommand::RunDownload(transmitAddress);
    m_nExit = ExitStatusOf(outcome);
    return outcome;
  }
  void OnIdentityReread(const COutcome&) override { m_frontEnd.FinishProgress(); }
  void ShowSuccess(unsigned stringId) override {
    if (m_frontEnd.Quiet()) return;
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
  CCommunication channel;
  CMU50 mu50(channel);
  if (int exit = PrepareProjectTransfer(link, channel, options.strFile, mu50, frontEnd); exit != 0) return exit;

  const int16_t downloadAddress = options.bTransmitAddress ? 1 : 0;
  CFrameTraceGuard trace(frontEnd, link.bTrace);
  frontEnd.SetPhases(DownloadPhases(options.bVerify));
  CDownloadFromFile command(mu50, frontEnd);
  if (!command.Run(options.bTransmitAddress).Ok()) {
    StatusSetPaneTextId(kMessagePane, IDS_IDLE_MESSAGE);
    return SaveLinkSettings(link, channel, downloadAddress, command.ExitStatus(), frontEnd);
  }
  if (!options.bVerify) return SaveLinkSettings(link, channel, downloadAddress, kExitOk, frontEnd);
  CVerifyRun run = NamedVerifyRun(link.strPort, options.strFile, channel);
  run.strPasswordFile = options.strPasswordFile;
  run.bTransmitAddress = options.bTransmitAddress;
  run.bJson = options.bJson;
  return SaveLinkSettings(link, channel, downloadAddress, VerifyDevice(mu50.m_fileProject, run, channel, frontEnd),
                          frontEnd);
}

}  // namespace qt40::cli
