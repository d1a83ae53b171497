/*
 * Downloads a project file to a device through CDownloadCommand. A subclass turns each outcome
 * into an exit status and ends the terminal progress. After a good download, the device is read
 * back when verifying or archiving is asked for; with an archive folder, the read-back is
 * committed as a download version. After preparation, every return saves the link settings and
 * carries the exit status.
 */
#include "cli/ArchiveSettings.h"
#include "cli/ArchiveSource.h"
#include "cli/CliRuntime.h"
#include "cli/DeviceVerify.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ProgressPhases.h"
#include "cli/ProjectFileLoad.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "fleet/ArchivePlace.h"
#include "fleet/ArchiveVersion.h"
#include "fleet/DownloadRecord.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"
#include "project/DownloadCommand.h"
#include "project/MU50.h"
#include "project/ProjectFileIo.h"
#include "project/ProcedureStatus.h"
#include "resources/QT40Ids.h"

namespace qt40::cli {
namespace {

// m_nExit holds the status of the last outcome seen, from either the identity read or the
// download.
class CDownloadFromFile final : public CDownloadCommand {
public:
  CDownloadFromFile(CMU50& mu50, CTerminalFrontEnd& frontEnd)
      : CDownloadCommand(mu50), m_frontEnd(frontEnd) {}

  int ExitStatus() const { return m_nExit; }

protected:
  void OnIdentityRead(const COutcome& outcome) override {
    m_nExit = ExitStatusOf(outcome);
    // A failed identity read ends the progress display here.
    if (!outcome.Ok()) m_frontEnd.FinishProgress();
  }
  COutcome RunDownload(bool transmitAddress) override {
    const COutcome outcome = CDownloadCommand::RunDownload(transmitAddress);
    m_nExit = ExitStatusOf(outcome);
    return outcome;
  }
  // The re-read ends the progress display whatever its outcome.
  void OnIdentityReread(const COutcome&) override { m_frontEnd.FinishProgress(); }
  void ShowSuccess(unsigned stringId) override {
    // In quiet mode the success message box is skipped.
    if (m_frontEnd.Quiet()) return;
    m_frontEnd.MessageBox(ResText(stringId, "The engineering was downloaded successfully to device."),
                          MB_OK | MB_ICONEXCLAMATION);
  }

private:
  CTerminalFrontEnd& m_frontEnd;
  int m_nExit = kExitOk;
};

// The project as named: a file's bytes, or (standard input, an archived
// version) the bytes a save writes, as the archive holds them.
std::string DownloadedProjectDigest(const std::string& file, const CMU50Project& project) {
  return ProjectDigest(IsArchiveSource(file) || file == "-" ? std::string() : file, project);
}

// The device's read-back committed as a download version.
int RecordDownload(const CDownloadOptions& options, const CVerifyRun& run, const CCommunication& channel,
                   const CMU50Project& downloaded, const CMU50Project& readBack, bool equal,
                   CTerminalFrontEnd& frontEnd) {
  const std::string& folder = options.archive.strFolder;
  CDownloadRecordRequest request;
  request.strFolder = folder;
  request.bStripPasswords = options.archive.bStripPasswords;
  request.strPush = options.archive.strPush;
  // The place comes from the run's port name and the channel's address after the download.
  request.strPlace = ArchivePlace(run.strPortName, channel.Address);
  request.strProjectName = ShownProjectName(options.strFile);
  request.strProjectSha256 = DownloadedProjectDigest(options.strFile, downloaded);
  request.bReadBackEqual = equal;
  const CDownloadRecord record = fleet::RecordDownload(request, readBack);
  // Both NotRecorded and NotPushed give the file status; with NotPushed the version exists in the
  // local folder.
  if (record.status == ERecordStatus::NotRecorded) {
    frontEnd.WriteLine("qt40: the download was not recorded: " + record.error + ".");
    return kExitFile;
  }
  if (record.status == ERecordStatus::NotPushed) {
    frontEnd.WriteLine("qt40: " + record.error + "; the version stays in " + folder + ".");
    return kExitFile;
  }
  if (!frontEnd.Quiet())
    frontEnd.WriteLine("The download was recorded as version " + record.commit.substr(0, 12) + " of " +
                       request.strPlace + " in " + folder + ".");
  return kExitOk;
}

}  // namespace

int RunDownloadCommand(const CLinkOptions& link, const CDownloadOptions& given, CTerminalFrontEnd& frontEnd) {
  CDownloadOptions options = given;
  // The settings can supply the folder, so archiving is decided only after this call.
  ApplyArchiveSettings(options.archive);
  CCommunication channel;
  CMU50 mu50(channel);
  const bool archive = !options.archive.strFolder.empty();
  if (int exit =
          PrepareProjectTransfer(link, channel, options.strFile, mu50, frontEnd, options.archive.strFolder, true);
      exit != 0)
    return exit;

  // The transmit-address flag is stored in the link settings as 1 or 0.
  const int16_t downloadAddress = options.bTransmitAddress ? 1 : 0;
  CFrameTraceGuard trace(frontEnd, link.bTrace);
  // The phases include the read-back when either verifying or archiving, since both read the
  // device back.
  frontEnd.SetPhases(DownloadPhases(options.bVerify || archive));
  CDownloadFromFile command(mu50, frontEnd);
  if (!command.Run(options.bTransmitAddress).Ok()) {
    // On failure the message pane returns to idle, and the command's exit status tells which step
    // failed.
    StatusSetPaneTextId(kMessagePane, IDS_IDLE_MESSAGE);
    return SaveLinkSettings(link, channel, downloadAddress, command.ExitStatus(), frontEnd);
  }
  // Without verifying or archiving, the download alone decides the status.
  if (!options.bVerify && !archive) return SaveLinkSettings(link, channel, downloadAddress, kExitOk, frontEnd);
  CVerifyRun run = NamedVerifyRun(link.strPort, options.strFile, channel);
  run.strPasswordFile = options.strPasswordFile;
  run.bTransmitAddress = options.bTransmitAddress;
  run.bJson = options.bJson;
  CMU50Project readBack;
  // The read-back project is filled in only when archiving.
  int exit = VerifyDevice(mu50.m_fileProject, run, channel, frontEnd, archive ? &readBack : nullptr);
  // What the device holds now is its new version, whether or not it equals
  // the project; a read-back that failed leaves nothing to record.
  if (archive && (exit == kExitOk || exit == kExitDifferent)) {
    const int recorded = RecordDownload(options, run, channel, mu50.m_fileProject, readBack, exit == kExitOk, frontEnd);
    // A recording failure replaces the exit status, including kExitDifferent.
    if (recorded != kExitOk) exit = recorded;
  } else if (archive) {
    frontEnd.WriteLine("qt40: the download was not recorded: the device could not be read back, so a later backup "
                       "will report its engineering as an unexpected change.");
  }
  return SaveLinkSettings(link, channel, downloadAddress, exit, frontEnd);
}

}  // namespace qt40::cli
