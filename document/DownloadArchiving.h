#pragma once
// The window's downloads kept on record: when the settings name an archive,
// what the device holds after a download is read back over the application's
// channel and committed as the device's download version.

#include <optional>
#include <string>

namespace qt40::comm {
class CCommunication;
}
namespace qt40::project {
class CMU50Project;
}

struct CDownloadedFile {
  const qt40::project::CMU50Project* project = nullptr;
  std::string strPath;   // the document's file; empty when never saved
  std::string strTitle;  // the document's title, naming an unsaved project
  bool bSaved = false;   // the file's bytes hold the project as downloaded
  bool bTransmitAddress = false;
};

struct CDownloadArchiving {
  bool bWarning = true;  // not recorded, or recorded but not shared
  std::string strText;  // what the window tells the user
};

// True when the settings name an archive folder.
bool ArchiveIsSet();

// Nothing when no archive is set. The read-back runs with the usual progress
// and may be stopped; a stop records nothing.
std::optional<CDownloadArchiving> ArchiveDownload(qt40::comm::CCommunication& channel, const CDownloadedFile& file);
