#pragma once
// A backup's devices kept in the engineering archive: each device read is
// compared with its last version, and every new or changed one goes into one
// commit of the run. A run that changed nothing leaves the repository as it
// was.

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "fleet/ArchiveLock.h"
#include "fleet/DeviceBackup.h"
#include "fleet/JsonDocument.h"

namespace qt40::fleet {

struct CArchiveSettings {
  std::string folder;
  bool bStripPasswords = false;
  std::string strOnChange;  // run per new or changed device; empty: none
  std::string strPush;      // the git remote the branch is pushed to; empty: none
  int nLockWaitSeconds = kArchiveLockWaitSeconds;
};

struct CArchivedDevice {
  std::string port;
  int address = 0;
  std::string file;   // the backup's .bdg
  std::string place;
  std::string change;  // new, changed, unchanged
  bool stripped = false;
};

struct CArchiveRun {
  std::vector<CArchivedDevice> devices;
  std::string commit;              // empty when nothing changed
  std::string pushError;           // why the push failed; the commit stays in the archive
  std::vector<std::string> hookFailures;
};

// Puts the saved devices of lines into the archive. False with the reason
// when the archive cannot be opened, locked, read or written; the backup's
// files stay as they are.
bool ArchiveBackup(const std::list<CLineBackup>& lines, const CArchiveSettings& settings, CArchiveRun& run,
                   std::string& error);

// The run as the backup's summary gives it ("archive").
CJson ArchiveRunJson(const CArchiveSettings& settings, const CArchiveRun& run);

}  // namespace qt40::fleet
