#pragma once
// The lock of one archive: runs on this machine that write versions take
// turns, so each run's commit lands on the one before. The kernel drops the
// lock of a run that dies, so a killed run never blocks the next.

#include <string>

namespace qt40::fleet {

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

}  // namespace qt40::fleet
