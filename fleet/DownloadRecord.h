#pragma once
// A download kept on record: what the device holds after it, read back, is
// committed to the engineering archive as the device's new version, so a
// later backup does not take it for a change behind the tool's back. Shared
// by qt40 and the desktop program; it prints nothing.

#include <string>

#include "fleet/CoreNames.h"

namespace qt40::project {
class CMU50Project;
}

namespace qt40::fleet {

// The archive as the settings name it, section [Archive] of the settings file
// qt40 shares with the desktop program: Folder=PATH, StripPasswords=1, Push=REMOTE.
// An empty folder: no archive is set.
struct CArchiveSettings {
  std::string strFolder;
  bool bStripPasswords = false;
  std::string strPush;
};
CArchiveSettings ReadArchiveSettings();

// The SHA-256 a download version names: of the file's bytes when file names
// one that holds the project as downloaded, else (empty, or unreadable) of
// the bytes a save of project would write.
std::string ProjectDigest(const std::string& file, const CMU50Project& project);

struct CDownloadRecordRequest {
  std::string strFolder;
  bool bStripPasswords = false;
  std::string strPush;           // empty: not pushed
  std::string strPlace;          // ArchivePlace of the device
  std::string strProjectName;    // as the message names the project file
  std::string strProjectSha256;  // of the project file's bytes
  bool bReadBackEqual = false;
};

enum class ERecordStatus {
  Recorded,
  NotRecorded,  // nothing was committed; error says why
  NotPushed,    // committed, but the push failed; error says why
};

struct CDownloadRecord {
  ERecordStatus status = ERecordStatus::NotRecorded;
  std::string commit;  // full hex id, when committed
  std::string error;
};

// Opens the archive under its lock, commits readBack as a download version and
// pushes it when a remote is named.
CDownloadRecord RecordDownload(const CDownloadRecordRequest& request, const CMU50Project& readBack);

}  // namespace qt40::fleet
