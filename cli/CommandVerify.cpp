#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/DeviceVerify.h"
#include "cli/ExitStatus.h"
#include "cli/ProjectFileLoad.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "project/MU50.h"

namespace qt40::cli {

int RunVerifyCommand(const CLinkOptions& link, const CVerifyOptions& options, CTerminalFrontEnd& frontEnd) {
  CMU50 mu50;
  if (int exit = PrepareProjectTransfer(link, options.bTransmitAddress, options.strFile, mu50, frontEnd); exit != 0)
    return exit;

  CFrameTraceGuard trace(frontEnd, link.bTrace);
  CVerifyRun run = NamedVerifyRun(link.strPort, options.strFile);
  run.strPasswordFile = options.strPasswordFile;
  run.bTransmitAddress = options.bTransmitAddress;
  run.bRevealPassword = options.bRevealPassword;
  run.bJson = options.bJson;
  return SaveLinkSettings(link, theCommunication, VerifyDevice(mu50.m_fileProject, run, frontEnd), frontEnd);
}

}  // namespace qt40::cli
