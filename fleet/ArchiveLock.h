#pragma once
// The lock of one archive: runs on this machine that write versions take
// turns, so each run's commit lands on the one before. The kernel drops the
// lock of a run that dies, so a killed run never blocks the next.

#include <string>

namespace qt40::fleet {

inline constexpr const char* kArchiveLockFile = "qt40.lock";
// How long a run waits for another to finish its versions.
inline constexpr int kArchiveLockWaitSeconds = 120;

class CArchiveLock {
public:
  CArchiveLock() = default;
  ~CArchiveLock();
  CArchiveLock(const CArchiveLock&) = delete;
  CArchiveLock& operator=(const CArchiveLock&) = delete;

  // Waits up to waitSeconds for the lock of the archive in folder; false
  // with the reason when another run keeps it longer or the lock file cannot
  // be made.
  bool Take(const std::string& folder, int waitSeconds, std::string& error);

private:
  int m_fd = -1;
};

class CEngineeringArchive;

// Opens the archive in folder for a run that writes versions, with its lock
// taken: a folder that is not an archive is refused before anything is
// written into it, and two runs that find no archive yet make it in turn.
bool OpenArchiveLocked(CEngineeringArchive& archive, CArchiveLock& lock, const std::string& folder,
                       int waitSeconds, std::string& error);

}  // namespace qt40::fleet
