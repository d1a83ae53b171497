#pragma once
// The driver's low-latency mode for one open serial line, given back when
// the object goes. USB adapters otherwise hold received bytes back until
// their latency timer runs out (16 ms on several), which adds that much to
// every answer. A driver that refuses (a pseudo-terminal, a driver without
// the mode, a user without the right) leaves the line as it is.

namespace qt40 {

class CLowLatencyMode {
public:
  CLowLatencyMode() = default;
  ~CLowLatencyMode() { Release(); }
  CLowLatencyMode(const CLowLatencyMode&) = delete;
  CLowLatencyMode& operator=(const CLowLatencyMode&) = delete;
  CLowLatencyMode(CLowLatencyMode&& other) noexcept;
  CLowLatencyMode& operator=(CLowLatencyMode&& other) noexcept;

  // Asks the driver of fd for low latency (TIOCGSERIAL, then TIOCSSERIAL with
  // ASYNC_LOW_LATENCY added). True when the line now runs in that mode.
  bool Engage(int fd);
  // Gives the driver its earlier flags back, when Engage changed them; fd
  // must still be open.
  void Release();

private:
  int m_nFd = -1;        // set while the driver's flags must be given back
  int m_nPreviousFlags = 0;
};

}  // namespace qt40
