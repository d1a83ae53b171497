/*
 * Puts a backup run's saved devices into the archive while holding its lock. Each device's version
 * is rebuilt from the file the backup wrote and compared with HEAD, and all new or changed devices
 * go into one commit. The branch is then pushed if asked, and the change hook runs for each new or
 * changed device; ArchiveRunJson reports the run. Push and hook failures go into run, not error,
 * so the commit stays and the call still returns true.
 */
#include "fleet/BackupArchiving.h"

#include <map>

#include "fleet/ArchiveLock.h"
#include "fleet/ArchivePlace.h"
#include "fleet/ArchivePush.h"
#include "fleet/ArchiveVersion.h"
#include "fleet/ChangeHook.h"
#include "fleet/EngineeringArchive.h"
#include "project/MU50Project.h"
#include "project/ProjectFileIo.h"

namespace qt40::fleet {
namespace {

// The version of a saved device, read back from the file the backup wrote.
bool VersionOfRecord(const CBackupRecord& record, const std::string& place, bool strip, CDeviceVersion& version,
                     std::string& error) {
  std::vector<uint8_t> bytes;
  CMU50Project project;
  int valid = 0;
  // Reading back the written file makes the archived version match what the backup saved; an
  // invalid read fails like a missing file.
  if (ReadProjectFileBytes(record.file, bytes) != 0 || ReadProjectBytes(bytes, project, valid) != 0 || !valid) {
    error = "the backup file " + record.file + " cannot be read back";
    return false;
  }
  return MakeDeviceVersion(place, project, strip, version, error);
}

}  // namespace

bool ArchiveBackup(const std::list<CLineBackup>& lines, const CArchiveSettings& settings, CArchiveRun& run,
                   std::string& error) {
  CEngineeringArchive archive;
  CArchiveLock lock;
  if (!OpenArchiveLocked(archive, lock, settings.folder, settings.nLockWaitSeconds, error)) return false;

  std::map<std::string, std::string> files;
  std::vector<CVersionEntry> entries;
  for (const CLineBackup& line : lines) {
    for (const CBackupRecord& record : line.records) {
      // Records that were not saved are skipped and do not appear in run.devices.
      if (record.status != "saved") continue;
      CArchivedDevice device{record.port, record.device.address, record.file,
                             ArchivePlace(record.port, record.device.address), "unchanged", false};
      CDeviceVersion version;
      // One unreadable backup file fails the whole run before anything is committed.
      if (!VersionOfRecord(record, device.place, settings.bStripPasswords, version, error)) return false;
      std::string readError;
      // Both reads share readError, which is not checked, so a failed read counts like an absent
      // file.
      const auto engineering = archive.ReadFile("HEAD", EngineeringPath(device.place), readError);
      const auto identity = archive.ReadFile("HEAD", IdentityPath(device.place), readError);
      // A device with no version yet is new; every change a backup finds
      // came past the tool, since each download on record is a version.
      if (!engineering && !identity)
        device.change = "new";
      else if (engineering != version.engineering || identity != version.identity)
        device.change = "changed";
      device.stripped = version.stripped;
      if (device.change != "unchanged") {
        // files collects every device's paths for the single commit; a place met twice keeps its
        // later version.
        files[EngineeringPath(device.place)] = version.engineering;
        files[IdentityPath(device.place)] = version.identity;
        entries.push_back({device.change, device.place, device.change == "changed", device.stripped});
      }
      run.devices.push_back(device);
    }
  }
  const std::string user = CurrentUser();
  const std::string host = CurrentHost();
  // With no entries nothing is committed, so HEAD and run.commit stay as they were.
  if (!entries.empty() &&
      !archive.Commit(files, BackupCommitMessage(entries, user, host), user, user + "@" + host, run.commit, error))
    return false;
  // Also a run with nothing new pushes: a version an earlier push left
  // behind goes out now.
  if (!settings.strPush.empty()) {
    // A failed push ends the run with true and pushError set, and no hook runs.
    if (!PushArchive(archive, settings.strPush, run.pushError)) return true;
    // Replayed on another station's versions, the run's commit got a new id.
    if (!run.commit.empty()) run.commit = archive.ResolveCommit("HEAD", error);
  }
  // Hooks run only when this run committed something; a push-only run ends here.
  if (entries.empty()) return true;

  if (settings.strOnChange.empty()) return true;
  for (const CArchivedDevice& device : run.devices) {
    if (device.change == "unchanged") continue;
    std::string hookError;
    if (!RunChangeHook(settings.strOnChange,
                       {{"QT40_PORT", device.port},
                        {"QT40_ADDRESS", std::to_string(device.address)},
                        {"QT40_FILE", device.file},
                        {"QT40_CHANGE", device.change},
                        {"QT40_PLACE", device.place},
                        {"QT40_COMMIT", run.commit},
                        {"QT40_ARCHIVE", settings.folder}},
                       hookError))
      run.hookFailures.push_back(device.place + ": " + hookError);
  }
  return true;
}

CJson ArchiveRunJson(const CArchiveSettings& settings, const CArchiveRun& run) {
  // The commit is null in JSON when nothing was committed, and "pushed" appears only when a push
  // was asked for.
  CJson json{{"folder", JsonUtf8Text(settings.folder)}, {"commit", run.commit.empty() ? CJson() : CJson(run.commit)}};
  if (!settings.strPush.empty()) json["pushed"] = run.pushError.empty();
  CJson& devices = json["devices"] = CJson::array();
  for (const CArchivedDevice& device : run.devices)
    devices.push_back({{"port", JsonUtf8Text(device.port)},
                       {"address", device.address},
                       {"place", JsonUtf8Text(device.place)},
                       {"change", device.change},
                       {"unexpected", device.change == "changed"},
                       {"passwordStripped", device.stripped}});
  return json;
}

}  // namespace qt40::fleet
