/*
 * Puts one open serial line's driver into RS-485 mode and later writes its earlier mode back.
 * Engage reads the current mode and sets the wanted one through SerialIoctl. It remembers fd and
 * the old mode only when both calls succeeded. Release runs from the destructor, before each
 * Engage and on move assignment, and writes that old mode back whole.
 */
#include "drivers/link/Rs485Mode.h"

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <utility>

#include "drivers/link/SerialIoctl.h"

namespace qt40 {

CRs485Mode::CRs485Mode(CRs485Mode&& other) noexcept
    : m_nFd(std::exchange(other.m_nFd, -1)), m_xPrevious(other.m_xPrevious) {}

CRs485Mode& CRs485Mode::operator=(CRs485Mode&& other) noexcept {
  if (this != &other) {
    Release();
    m_nFd = std::exchange(other.m_nFd, -1);
    m_xPrevious = other.m_xPrevious;
  }
  return *this;
}

int CRs485Mode::Engage(int fd, const std::string& path, const CRs485Settings& settings, std::string& reason) {
  Release();
  if (!settings.enabled) return 0;
  // A driver that cannot report its mode has none to give back.
  serial_rs485 previous {};
  const bool known = SerialIoctl(fd, TIOCGRS485, &previous) == 0;
  serial_rs485 wanted {};
  wanted.flags = SER_RS485_ENABLED | (settings.rtsOnSend ? SER_RS485_RTS_ON_SEND : SER_RS485_RTS_AFTER_SEND);
  wanted.delay_rts_before_send = static_cast<__u32>(settings.delayBeforeMs);
  wanted.delay_rts_after_send = static_cast<__u32>(settings.delayAfterMs);
  if (SerialIoctl(fd, TIOCSRS485, &wanted) != 0) {
    // A failed call that left errno at 0 is reported as EIO, so the caller never takes 0 for
    // success.
    const int error = errno != 0 ? errno : EIO;
    reason = path + " cannot be switched to RS-485 (" + Rs485ModeName(settings.rtsOnSend) + "): ";
    if (error == ENOTTY || error == EOPNOTSUPP) reason += "its driver has no RS-485 mode";
    else if (error == EINVAL) reason += "its driver does not take these settings";
    else reason += std::strerror(error);
    reason += " (TIOCSRS485: " + std::string(std::strerror(error)) + ").";
    return error;
  }
  // When the old mode could not be read, the line stays in RS-485 after Release.
  if (known) {
    m_nFd = fd;
    m_xPrevious = previous;
  }
  return 0;
}

void CRs485Mode::Release() {
  if (m_nFd < 0) return;
  const int fd = std::exchange(m_nFd, -1);
  (void)SerialIoctl(fd, TIOCSRS485, &m_xPrevious);
}

}  // namespace qt40
