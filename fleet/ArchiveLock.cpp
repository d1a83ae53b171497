/*
 * Guards an engineering archive folder with an exclusive flock on its lock file, so that two runs
 * never hold it together. OpenArchiveLocked decides whether the folder is new, an archive, or
 * neither, and opens the archive fully only after Take holds the lock. The lock lasts while the
 * CArchiveLock keeps its descriptor open.
 */
#include "fleet/ArchiveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "fleet/EngineeringArchive.h"

namespace qt40::fleet {

CArchiveLock::~CArchiveLock() {
  if (m_fd >= 0) close(m_fd);
}

bool CArchiveLock::Take(const std::string& folder, int waitSeconds, std::string& error) {
  const std::string path = (std::filesystem::path(folder) / kArchiveLockFile).string();
  // O_CREAT makes the lock file where it is missing; the descriptor stays in m_fd until the
  // destructor closes it, which also drops the flock.
  m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (m_fd < 0) {
    error = "the archive " + folder + " cannot be locked: " + std::strerror(errno) + ".";
    return false;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  // The lock is polled every 50 ms instead of blocking so the wait can end. With waitSeconds 0
  // there is a single attempt: it fails, the deadline has already passed, and the busy message
  // follows.
  while (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error = "the archive " + folder + " cannot be locked: " + std::strerror(errno) + ".";
      return false;
    }
    if (std::chrono::steady_clock::now() >= until) {
      error = "the archive " + folder + " is locked by another run of qt40 (waited " +
              std::to_string(waitSeconds) + " s); try again when it has finished.";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool OpenArchiveLocked(CEngineeringArchive& archive, CArchiveLock& lock, const std::string& folder,
                       int waitSeconds, std::string& error) {
  std::error_code ec;
  const bool fresh = !std::filesystem::exists(folder, ec) || std::filesystem::is_empty(folder, ec);
  // A lock file of ours: an archive, or one that a killed run began to make.
  const bool begun = std::filesystem::exists(std::filesystem::path(folder) / kArchiveLockFile, ec);
  // A folder that is neither new nor holds a lock file must pass archive.Open before Take would
  // create a lock file in it.
  if (fresh) {
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      error = "the archive " + folder + " cannot be made: " + ec.message();
      return false;
    }
  } else if (!begun && !archive.Open(folder, error, false)) {
    return false;
  }
  return lock.Take(folder, waitSeconds, error) && archive.Open(folder, error);
}

}  // namespace qt40::fleet
