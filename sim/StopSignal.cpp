#include "sim/StopSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace mu50 {

CStopSignal::CStopSignal() : m_nFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CStopSignal::~CStopSignal() {
  if (m_nFd >= 0) ::close(m_nFd);
}

void CStopSignal::Raise() {
  m_bRaised.store(true);
  if (m_nFd < 0) return;
  // Never read back: the descriptor stays readable for every later wait.
  const uint64_t one = 1;
  (void)!::write(m_nFd, &one, sizeof one);
}

}  // namespace mu50
