#pragma once
// The silence a multi-drop line keeps between exchanges, counted from the
// last byte that went over it: the end of the answer, or, when the device
// stayed silent for the whole time-out, the end of the request. A time-out
// has already left the line quiet for longer than any gap the devices need,
// so the next request follows it at once.

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace qt40::comm {

class CLineSilence {
public:
  using Clock = std::chrono::steady_clock;

  // The earliest moment the next request may go out.
  Clock::time_point NextRequestAt(Clock::duration gap) const { return m_xLastByte + gap; }

  // One exchange: the request handed to the driver at sent, the driver back
  // at returned. silent: no answer within timeOut. requestWire: what the
  // request's own characters take on the line.
  void Exchanged(Clock::time_point sent, Clock::time_point returned, bool silent, Clock::duration timeOut,
                 Clock::duration requestWire) {
    // Without an answer the last byte was the driver's own: its request,
    // which left no sooner than its wire time after it was handed over, or
    // whatever it sent last (a repeat, a NAK), after which it listened for
    // the whole time-out.
    m_xLastByte = silent ? std::max(sent, returned - timeOut) + requestWire : returned;
  }

private:
  Clock::time_point m_xLastByte{};
};

// The time characters take on the line: a start bit, the data bits, the
// parity bit and a stop bit each.
inline CLineSilence::Clock::duration CharacterTime(size_t characters, int dataBits, int baud) {
  if (baud <= 0) return {};
  const auto bits = static_cast<long long>(characters) * (dataBits + 3);
  return std::chrono::duration_cast<CLineSilence::Clock::duration>(
      std::chrono::microseconds(bits * 1000000 / baud));
}

}  // namespace qt40::comm
