/*
 * Switches one open serial line's driver to low latency and later puts back only that flag. Engage
 * remembers the fd and old flags only when it changed something; Release runs from the destructor,
 * before each Engage and on move assignment.
 */
#include "drivers/link/LowLatencyMode.h"

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <utility>

#include "drivers/link/SerialIoctl.h"

namespace qt40 {

CLowLatencyMode::CLowLatencyMode(CLowLatencyMode&& other) noexcept
    : m_nFd(std::exchange(other.m_nFd, -1)), m_nPreviousFlags(other.m_nPreviousFlags) {}

CLowLatencyMode& CLowLatencyMode::operator=(CLowLatencyMode&& other) noexcept {
  if (this != &other) {
    Release();
    m_nFd = std::exchange(other.m_nFd, -1);
    m_nPreviousFlags = other.m_nPreviousFlags;
  }
  return *this;
}

bool CLowLatencyMode::Engage(int fd) {
  Release();
  if (fd < 0) return false;
  serial_struct serial {};
  if (SerialIoctl(fd, TIOCGSERIAL, &serial) != 0) return false;
  // Nothing is remembered here, so Release leaves on a mode that was on before Engage.
  if (serial.flags & ASYNC_LOW_LATENCY) return true;  // already so: nothing to give back
  const int previous = serial.flags;
  serial.flags |= ASYNC_LOW_LATENCY;
  if (SerialIoctl(fd, TIOCSSERIAL, &serial) != 0) return false;
  m_nFd = fd;
  m_nPreviousFlags = previous;
  return true;
}

void CLowLatencyMode::Release() {
  if (m_nFd < 0) return;
  const int fd = std::exchange(m_nFd, -1);
  // Read again: only the one flag is ours to give back.
  serial_struct serial {};
  if (SerialIoctl(fd, TIOCGSERIAL, &serial) != 0) return;
  // Clears the flag and then restores its old bit; every other flag keeps its current value.
  serial.flags = (serial.flags & ~ASYNC_LOW_LATENCY) | (m_nPreviousFlags & ASYNC_LOW_LATENCY);
  (void)SerialIoctl(fd, TIOCSSERIAL, &serial);
}

}  // namespace qt40
