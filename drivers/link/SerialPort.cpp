#include "drivers/link/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <libserialport.h>
#include <mutex>
#include <set>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "drivers/link/NeverDestroyed.h"
#include "drivers/link/PortPermission.h"

namespace qt40 {
namespace {

// Per thread: a port opened on a thread of its own reports its own reason.
std::string& ErrorText() {
  thread_local std::string text;
  return text;
}

sp_parity ToSpParity(Parity parity) {
  switch (parity) {
    case Parity::None: return SP_PARITY_NONE;
    case Parity::Odd: return SP_PARITY_ODD;
    case Parity::Even: break;
  }
  return SP_PARITY_EVEN;
}

int LastSpErrno() {
  int error = sp_last_error_code();
  return error != 0 ? error : EIO;
}

speed_t ToSpeed(int baud) {
  switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
  }
}

int FromSpeed(speed_t speed) {
  switch (speed) {
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
  }
}

// The process that holds a lock on the device at path, from /proc/locks
// (lines "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"); 0 when unknown.
long LockHolder(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  FILE* locks = std::fopen("/proc/locks", "re");
  if (!locks) return 0;
  long holder = 0;
  char line[256];
  while (holder == 0 && std::fgets(line, sizeof line, locks)) {
    long pid = 0;
    unsigned devMajor = 0, devMinor = 0;
    unsigned long inode = 0;
    if (std::sscanf(line, "%*[^:]: %*s %*s %*s %ld %x:%x:%lu", &pid, &devMajor, &devMinor, &inode) == 4 &&
        devMajor == major(info.st_dev) && devMinor == minor(info.st_dev) && inode == info.st_ino && pid > 0)
      holder = pid;
  }
  std::fclose(locks);
  return holder;
}

// Both outlive every static reservation of the program that uses them.
std::mutex& ReservedMutex() { return NeverDestroyed<std::mutex>(); }

// Devices (by device number) a CLineReservation of this process holds.
std::set<dev_t>& Reserved() { return NeverDestroyed<std::set<dev_t>>(); }

// An open of a line this process has reserved: the reservation holds the lock.
constexpr int kReservedHere = -2;

// Claims the line at path before anything touches its settings: a lock that
// every program of ours respects, whatever its user. The descriptor that
// holds it (kReservedHere when a reservation of this process does), else -1
// with errno set (EBUSY when another program holds it).
int LockLine(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  {
    std::lock_guard lock(ReservedMutex());
    if (::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && Reserved().count(info.st_rdev) != 0) {
      ::close(fd);
      return kReservedHere;
    }
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

std::string LastPortErrorText() {
  return ErrorText();
}

void NotePortOpenError(const std::string& path, int error) {
  std::string text;
  if (error == EACCES || error == EPERM) {
    text = PermissionHint(path);
  } else if (error == EBUSY) {
    text = path + " is in use by another program";
    if (long holder = LockHolder(path)) text += " (process " + std::to_string(holder) + ")";
    text += ".";
  }
  ErrorText() = std::move(text);
}

void NotePortOpenText(std::string text) {
  ErrorText() = std::move(text);
}

CLineReservation::~CLineReservation() { Release(); }

int CLineReservation::Reserve(const std::string& path) {
  Release();
  const int fd = LockLine(path);
  if (fd == kReservedHere) return 0;
  if (fd < 0) return errno;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
    ::close(fd);
    return 0;  // not a device: nothing a reservation would keep
  }
  std::lock_guard lock(ReservedMutex());
  Reserved().insert(info.st_rdev);
  m_nFd = fd;
  m_nDevice = info.st_rdev;
  return 0;
}

void CLineReservation::Release() {
  if (m_nFd < 0) return;
  {
    std::lock_guard lock(ReservedMutex());
    Reserved().erase(m_nDevice);
  }
  ::close(m_nFd);
  m_nFd = -1;
}

CSerialPort::~CSerialPort() { Close(); }

CSerialPort::CSerialPort(CSerialPort&& other) noexcept
    : m_pPort(std::exchange(other.m_pPort, nullptr)),
      m_nFd(std::exchange(other.m_nFd, -1)),
      m_nLockFd(std::exchange(other.m_nLockFd, -1)),
      m_strPath(std::move(other.m_strPath)),
      m_nBaud(other.m_nBaud),
      m_xLowLatency(std::move(other.m_xLowLatency)),
      m_xRs485(std::move(other.m_xRs485)) {}

CSerialPort& CSerialPort::operator=(CSerialPort&& other) noexcept {
  if (this != &other) {
    Close();
    m_pPort = std::exchange(other.m_pPort, nullptr);
    m_nFd = std::exchange(other.m_nFd, -1);
    m_nLockFd = std::exchange(other.m_nLockFd, -1);
    m_strPath = std::move(other.m_strPath);
    m_nBaud = other.m_nBaud;
    m_xLowLatency = std::move(other.m_xLowLatency);
    m_xRs485 = std::move(other.m_xRs485);
  }
  return *this;
}

int CSerialPort::Open(const std::string& path, int baud, int dataBits, Parity parity, int stopBits,
                      const CRs485Settings& rs485) {
  Close();
  // Fail early on what cannot be opened at all, with the reason the system
  // gives (libserialport does not tell a missing device from a forbidden one).
  if (::access(path.c_str(), R_OK | W_OK) != 0) {
    int error = errno;
    NotePortOpenError(path, error);
    return error;
  }
  m_nLockFd = LockLine(path);
  if (m_nLockFd == -1) {
    int error = errno;
    NotePortOpenError(path, error);
    return error;
  }
  sp_port* port = nullptr;
  if (sp_get_port_by_name(path.c_str(), &port) != SP_OK) {
    int error = OpenWithTermios(path, baud, dataBits, parity, stopBits);
    if (error != 0) {
      Close();
      NotePortOpenError(path, error);
      return error;
    }
    (void)ioctl(m_nFd, TIOCEXCL);
    return EngageDriverModes(rs485);
  }
  if (sp_open(port, SP_MODE_READ_WRITE) != SP_OK) {
    int error = LastSpErrno();
    sp_free_port(port);
    Close();
    NotePortOpenError(path, error);
    return error;
  }
  bool configured = sp_set_baudrate(port, baud) == SP_OK && sp_set_bits(port, dataBits) == SP_OK &&
                    sp_set_parity(port, ToSpParity(parity)) == SP_OK &&
                    sp_set_stopbits(port, stopBits == 2 ? 2 : 1) == SP_OK &&
                    sp_set_flowcontrol(port, SP_FLOWCONTROL_NONE) == SP_OK;
  int fd = -1;
  if (!configured || sp_get_port_handle(port, &fd) != SP_OK || fd < 0) {
    int error = LastSpErrno();
    sp_close(port);
    sp_free_port(port);
    Close();
    NotePortOpenError(path, error);
    return error;
  }
  // Programs that ignore the lock cannot open the device while this is open.
  (void)ioctl(fd, TIOCEXCL);
  m_pPort = port;
  m_nFd = fd;
  m_strPath = path;
  m_nBaud = baud;
  sp_flush(port, SP_BUF_BOTH);
  return EngageDriverModes(rs485);
}

int CSerialPort::EngageDriverModes(const CRs485Settings& rs485) {
  m_xLowLatency.Engage(m_nFd);
  std::string reason;
  if (int error = m_xRs485.Engage(m_nFd, m_strPath, rs485, reason); error != 0) {
    Close();
    NotePortOpenText(reason);
    return error;
  }
  NotePortOpenError(m_strPath, 0);
  return 0;
}

int CSerialPort::OpenWithTermios(const std::string& path, int baud, int dataBits, Parity parity,
                                 int stopBits) {
  speed_t speed = ToSpeed(baud);
  if (speed == 0) return EINVAL;
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  termios settings {};
  if (!isatty(fd) || tcgetattr(fd, &settings) != 0) {
    ::close(fd);
    return ENOTTY;
  }
  // A pseudo-terminal carries whole bytes: the kernel keeps it at 8 bits
  // without parity and refuses to be told otherwise.
  struct stat info {};
  bool pseudo = fstat(fd, &info) == 0 && major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
  cfmakeraw(&settings);
  settings.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
  settings.c_cflag |= (dataBits == 8 || pseudo ? CS8 : CS7) | CLOCAL | CREAD | (stopBits == 2 ? CSTOPB : 0);
  if (parity != Parity::None && !pseudo)
    settings.c_cflag |= PARENB | (parity == Parity::Odd ? PARODD : 0);
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, speed);
  cfsetospeed(&settings, speed);
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    int error = errno;
    ::close(fd);
    return error;
  }
  tcflush(fd, TCIOFLUSH);
  m_nFd = fd;
  m_strPath = path;
  m_nBaud = baud;
  return 0;
}

void CSerialPort::Close() {
  // A pseudo-terminal outlives this open (its other end keeps it): leave it
  // open to the next program.
  if (m_nFd >= 0) (void)ioctl(m_nFd, TIOCNXCL);
  m_xRs485.Release();
  m_xLowLatency.Release();
  if (m_pPort) {
    sp_close(m_pPort);
    sp_free_port(m_pPort);
  } else if (m_nFd >= 0) {
    ::close(m_nFd);
  }
  if (m_nLockFd >= 0) ::close(m_nLockFd);
  m_pPort = nullptr;
  m_nFd = -1;
  m_nLockFd = -1;
}

bool CSerialPort::Write(const uint8_t* bytes, size_t count) {
  if (m_nFd < 0) return false;
  using Clock = std::chrono::steady_clock;
  // Allow twice the time the bytes take on the wire, at least a second: a
  // line that takes nothing for that long is stuck.
  size_t wireMs = m_nBaud > 0 ? count * 11 * 1000 / static_cast<size_t>(m_nBaud) : 0;
  auto deadline = Clock::now() + std::chrono::milliseconds(std::max<size_t>(1000, 2 * wireMs));
  while (count > 0) {
    ssize_t put = ::write(m_nFd, bytes, count);
    if (put > 0) {
      bytes += put;
      count -= static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{m_nFd, POLLOUT, 0};
    ::poll(&entry, 1, static_cast<int>(left.count()));
  }
  return true;
}

int CSerialPort::Read(uint8_t* bytes, size_t capacity, int timeoutMs) {
  if (m_nFd < 0) return -1;
  if (capacity == 0) return 0;
  pollfd entry{m_nFd, POLLIN, 0};
  int ready = ::poll(&entry, 1, std::max(timeoutMs, 0));
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  if (entry.revents & (POLLERR | POLLNVAL)) return -1;
  ssize_t got = ::read(m_nFd, bytes, capacity);
  if (got > 0) return static_cast<int>(got);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  return -1;
}

void CSerialPort::DiscardInput() {
  // Nothing waiting is the rule: a look costs less than a flush.
  int waiting = 1;
  if (m_nFd >= 0 && (ioctl(m_nFd, FIONREAD, &waiting) != 0 || waiting > 0)) tcflush(m_nFd, TCIFLUSH);
}

int CSerialPort::CurrentBaudrate() const {
  termios settings {};
  if (m_nFd < 0 || tcgetattr(m_nFd, &settings) != 0) return 0;
  return FromSpeed(cfgetospeed(&settings));
}

}  // namespace qt40
