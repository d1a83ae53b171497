/*
 * Records a download in the engineering archive. ProjectDigest hashes a project's file bytes, or
 * its serialized form when there is no readable file. ReadArchiveSettings reads the archive's
 * configuration. RecordDownload opens and locks the archive, builds the device's version, commits
 * its engineering and identity under the place's paths, and pushes when a remote is set.
 */
#include "fleet/DownloadRecord.h"

#include <cstdint>
#include <vector>

#include "fleet/ArchiveLock.h"
#include "fleet/ArchivePlace.h"
#include "fleet/ArchivePush.h"
#include "fleet/ArchiveVersion.h"
#include "fleet/EngineeringArchive.h"
#include "platform/SettingsStore.h"
#include "project/MU50Project.h"
#include "project/ProjectFileIo.h"

namespace qt40::fleet {

// With no file name or an unreadable file, a copy of the project is serialized and hashed, which
// leaves the caller's project untouched.
std::string ProjectDigest(const std::string& file, const CMU50Project& project) {
  std::vector<uint8_t> bytes;
  if (file.empty() || ReadProjectFileBytes(file, bytes) != 0) {
    CMU50Project copy;
    copy.CopyFrom(project);
    int valid = 1;
    bytes.clear();
    (void)WriteProjectBytes(bytes, copy, valid);
  }
  return Sha256Hex(bytes.data(), bytes.size());
}

CArchiveSettings ReadArchiveSettings() {
  constexpr const char* kSection = "Archive";
  CSettingsStore& store = SettingsStore();
  CArchiveSettings settings;
  settings.strFolder = store.GetProfileString(kSection, "Folder");
  // An empty folder means no archive, and the other fields keep their defaults.
  if (settings.strFolder.empty()) return settings;
  settings.bStripPasswords = store.GetProfileInt(kSection, "StripPasswords", 0) != 0;
  settings.strPush = store.GetProfileString(kSection, "Push");
  return settings;
}

CDownloadRecord RecordDownload(const CDownloadRecordRequest& request, const CMU50Project& readBack) {
  CDownloadRecord record;
  CEngineeringArchive archive;
  CArchiveLock lock;
  CDeviceVersion version;
  const std::string user = CurrentUser();
  const std::string host = CurrentHost();
  // Each step runs only when the one before it succeeded, and the first failure fills
  // record.error. The lock object lives until the function returns.
  if (!OpenArchiveLocked(archive, lock, request.strFolder, kArchiveLockWaitSeconds, record.error) ||
      !MakeDeviceVersion(request.strPlace, readBack, request.bStripPasswords, version, record.error) ||
      !archive.Commit({{EngineeringPath(request.strPlace), version.engineering},
                       {IdentityPath(request.strPlace), version.identity}},
                      DownloadCommitMessage({"download", request.strPlace, false, version.stripped},
                                            request.strProjectName, request.strProjectSha256,
                                            request.bReadBackEqual, user, host),
                      user, user + "@" + host, record.commit, record.error, true)) {
    record.status = ERecordStatus::NotRecorded;
    return record;
  }
  // A failed push leaves the commit in the local archive and reports NotPushed, not NotRecorded.
  if (!request.strPush.empty() && !PushArchive(archive, request.strPush, record.error)) {
    record.status = ERecordStatus::NotPushed;
    return record;
  }
  record.status = ERecordStatus::Recorded;
  return record;
}

}  // namespace qt40::fleet
