/*
 * Runs the verify command. PrepareProjectTransfer sets up the channel and loads the project into
 * the CMU50. The run is then named for the output, the options are copied into it, and
 * VerifyDevice compares the device with the project. VerifyDevice's status goes through
 * SaveLinkSettings, which is passed 1 when --transmit-address is given and 0 otherwise.
 */
#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/DeviceVerify.h"
#include "cli/ExitStatus.h"
#include "cli/ProgressPhases.h"
#include "cli/ProjectFileLoad.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "project/MU50.h"

namespace qt40::cli {

int RunVerifyCommand(const CLinkOptions& link, const CVerifyOptions& options, CTerminalFrontEnd& frontEnd) {
  CCommunication channel;
  CMU50 mu50(channel);
  if (int exit = PrepareProjectTransfer(link, channel, options.strFile, mu50, frontEnd, options.strArchive); exit != 0) return exit;

  // The trace guard lives until the return, so it covers the whole exchange inside VerifyDevice.
  CFrameTraceGuard trace(frontEnd, link.bTrace);
  frontEnd.SetPhases(UploadPhases());
  CVerifyRun run = NamedVerifyRun(link.strPort, options.strFile, channel);
  run.strPasswordFile = options.strPasswordFile;
  run.bTransmitAddress = options.bTransmitAddress;
  run.bRevealPassword = options.bRevealPassword;
  run.bJson = options.bJson;
  return SaveLinkSettings(link, channel, options.bTransmitAddress ? 1 : 0,
                          VerifyDevice(mu50.m_fileProject, run, channel, frontEnd), frontEnd);
}

}  // namespace qt40::cli
