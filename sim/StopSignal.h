#pragma once
// The request that a serving loop end: a flag, and a descriptor that becomes
// readable once the flag is set, so that a loop asleep in poll() until its
// line has bytes wakes at once instead of looking at the flag now and then.

#include <atomic>

namespace mu50 {

class CStopSignal {
public:
  CStopSignal();
  ~CStopSignal();
  CStopSignal(const CStopSignal&) = delete;
  CStopSignal& operator=(const CStopSignal&) = delete;

  // Sets the flag and wakes every waiter; safe in a signal handler.
  void Raise();
  bool Raised() const { return m_bRaised.load(); }
  // Readable once raised; -1 when none could be made (waiters then see the
  // flag only when their wait ends).
  int Fd() const { return m_nFd; }

private:
  std::atomic<bool> m_bRaised{false};
  int m_nFd = -1;
};

}  // namespace mu50
