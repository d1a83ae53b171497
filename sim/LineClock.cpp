#include "sim/LineClock.h"

#include <sys/prctl.h>

#include <algorithm>
#include <thread>

#include "sim/LineIo.h"

namespace mu50 {

CLineClock::CLineClock(const CServeOptions& options, int bitsPerChar, double silenceChars)
    : m_bPaced(options.pace && options.baud > 0) {
  // The line's times are a few hundred microseconds a character: sleeps of
  // this thread end when asked, not up to 50 us later.
  if (m_bPaced) (void)prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
  const double charSeconds = options.baud > 0 ? static_cast<double>(bitsPerChar) / options.baud : 0.0;
  m_xChar = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(charSeconds));
  m_xSilence = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(charSeconds * silenceChars));
  m_xTurnaround = std::max<Clock::duration>(std::chrono::milliseconds(options.turnaroundMs), m_xSilence);
}

void CLineClock::Heard(size_t count) {
  if (!m_bPaced) return;
  const Clock::time_point now = Clock::now();
  // Bytes after the line went quiet start a new request; the master's bytes
  // reach the simulator at once, the wire would carry them one by one.
  if (now >= m_xHeardEnd) m_xHeardEnd = std::max(now, m_xLineFree);
  m_xHeardEnd += static_cast<Clock::duration::rep>(count) * m_xChar;
}

bool CLineClock::Answer(int fd, const std::string& bytes) {
  if (!m_bPaced) return WriteToLine(fd, bytes);
  // A receiver hands a burst over as a whole (a UART's FIFO, a USB adapter's
  // packet): the answer arrives when its last character has passed, and the
  // master wakes once for it, not once a byte.
  const Clock::time_point passed =
      m_xHeardEnd + m_xTurnaround + static_cast<Clock::duration::rep>(bytes.size()) * m_xChar;
  std::this_thread::sleep_until(passed);
  if (!WriteToLine(fd, bytes)) return false;
  m_xHeardEnd = passed;
  m_xLineFree = passed + m_xSilence;
  return true;
}

}  // namespace mu50
