#include "platform/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>

namespace qt40 {
namespace {

// Closes the descriptor when the scope ends unless released.
class CFd {
public:
  explicit CFd(int fd) : m_fd(fd) {}
  ~CFd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CFd(const CFd&) = delete;
  CFd& operator=(const CFd&) = delete;
  int Get() const { return m_fd; }
  // Closes now, so that a failing close can be told.
  int Close() {
    int fd = m_fd;
    m_fd = -1;
    return ::close(fd);
  }

private:
  int m_fd;
};

// Removes the temporary file when the scope ends unless it was renamed.
class CTempName {
public:
  explicit CTempName(std::string name) : m_strName(std::move(name)) {}
  ~CTempName() {
    if (!m_strName.empty()) ::unlink(m_strName.c_str());
  }
  CTempName(const CTempName&) = delete;
  CTempName& operator=(const CTempName&) = delete;
  void Keep() { m_strName.clear(); }

private:
  std::string m_strName;
};

FileCause LastCause() { return CauseFromErrno(errno); }

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// As many links as the system follows in one path.
constexpr int kMostLinkHops = 40;

// A symbolic link is followed, so that the file it names is replaced and the
// link stays; also a link whose file is not there yet, as editors do. Empty
// for a link that leads nowhere (a loop).
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) return resolved;
  // A dangling link: its chain followed by hand to the name it ends in.
  std::string current = path;
  for (int hop = 0; hop < kMostLinkHops; ++hop) {
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
    if (n <= 0) return {};
    target[n] = 0;
    if (target[0] == '/') {
      current = target;
    } else {
      const size_t slash = current.rfind('/');
      current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
    }
  }
  return {};  // a loop of links
}

// Removes temporaries of a save of the same target (".NAME.XXXXXX") that a
// killed save left behind. A save holds its temporary locked while it
// writes, so one that can be locked belongs to no living save.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    CFd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, name.c_str(), 0);
  }
  ::closedir(dir);
}

// Puts temp in the place of target. Without replace an existing target
// stays, checked by the step that creates the name, not before it.
int MoveIntoPlace(const std::string& temp, const std::string& target, bool replace) {
  if (replace) return ::rename(temp.c_str(), target.c_str());
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // File systems without that flag: a hard link also fails on an existing name.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(temp.c_str(), target.c_str()) != 0) return -1;
  ::unlink(temp.c_str());
  return 0;
}

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

FileCause CauseFromErrno(int err) {
  switch (err) {
    case 0: return FileCause::None;
    case ENOENT: return FileCause::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return FileCause::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileCause::DiskFull;
    case ENAMETOOLONG:
    case ENOTDIR:
    case ELOOP: return FileCause::BadPath;
    case EMFILE:
    case ENFILE: return FileCause::TooManyOpen;
    case EIO: return FileCause::HardIO;
    case ESPIPE: return FileCause::BadSeek;
    case EBUSY: return FileCause::SharingViolation;
    case ENOLCK: return FileCause::LockViolation;
    default: return FileCause::Generic;
  }
}

FileCause ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes,
                        const std::function<bool(std::span<const uint8_t>)>& acceptStart) {
  bytes.clear();
  // Without blocking: a FIFO with no writer would hold the open for ever.
  CFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) return LastCause();
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return LastCause();
  // A folder, a FIFO, a device: nothing of that is a file of ours, and some
  // of it never ends or blocks the reader.
  if (!S_ISREG(st.st_mode)) return FileCause::NotRegular;
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  if (S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) > maxBytes) return FileCause::TooLarge;
  try {
    if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    return FileCause::TooLarge;
  }
  return ReadWholeStream(fd.Get(), bytes, maxBytes, acceptStart);
}

FileCause ReadWholeStream(int fd, std::vector<uint8_t>& bytes, size_t maxBytes,
                          const std::function<bool(std::span<const uint8_t>)>& acceptStart) {
  bytes.clear();
  const auto tooLarge = [&bytes] {
    std::vector<uint8_t>().swap(bytes);
    return FileCause::TooLarge;
  };
  try {
    uint8_t buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        FileCause cause = LastCause();
        bytes.clear();
        return cause;
      }
      if (n == 0) break;
      // A file that grows while it is read, or a device without an end.
      if (static_cast<size_t>(n) > maxBytes - bytes.size()) return tooLarge();
      const bool first = bytes.empty();
      bytes.insert(bytes.end(), buffer, buffer + n);
      if (first && acceptStart && !acceptStart(bytes)) {
        std::vector<uint8_t>().swap(bytes);
        return FileCause::InvalidFile;
      }
    }
  } catch (const std::bad_alloc&) {
    return tooLarge();
  }
  return FileCause::None;
}

FileCause WriteFileSafely(const std::string& path, const void* data, size_t size, bool replace) {
  if (path.empty()) return FileCause::BadPath;
  const std::string target = ResolveTarget(path);
  if (target.empty()) return FileCause::NotRegular;
  size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return FileCause::BadPath;

  // The replacement keeps the mode of the file it replaces.
  mode_t mode = NewFileMode();
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    // A device, a FIFO or a folder is never replaced by a file.
    if (!S_ISREG(st.st_mode)) return FileCause::NotRegular;
    if (!replace) return FileCause::Exists;
    mode = st.st_mode & 07777;
  }

  const std::string prefix = "." + name + ".";
  RemoveStaleTemporaries(folder, prefix);
  std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + prefix +
                     "XXXXXX";
  CFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.Get() < 0) return LastCause();
  CTempName guard(temp);
  // Tells a later save that this temporary is still being written.
  ::flock(fd.Get(), LOCK_EX | LOCK_NB);

  if (::fchmod(fd.Get(), mode) != 0) return LastCause();
  if (!WriteAll(fd.Get(), static_cast<const uint8_t*>(data), size)) return LastCause();
  if (::fsync(fd.Get()) != 0) return LastCause();
  if (fd.Close() != 0) return LastCause();
  if (MoveIntoPlace(temp, target, replace) != 0) return errno == EEXIST ? FileCause::Exists : LastCause();
  guard.Keep();

  // Makes the rename itself durable; some file systems cannot sync a folder,
  // and the new content is in place either way.
  CFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());
  return FileCause::None;
}

}  // namespace qt40
