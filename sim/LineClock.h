#pragma once
// The time a paced line takes, in both directions: a request is on the wire
// from when its first byte could start (the line free, the silence after the
// last answer kept) until its last character has passed; the answer's first
// byte follows the device's turnaround after that, and each of its bytes is
// handed over when its character has passed. Characters take their framing's
// bits (7E1: 10, 8E1: 11, 8N1: 10) at the line's speed.

#include <chrono>
#include <cstddef>
#include <string>

#include "sim/ServeOptions.h"

namespace mu50 {

class CLineClock {
public:
  // silenceChars: the quiet time that ends a frame (Modbus RTU: 3.5
  // characters), kept after every answer and before every answer.
  CLineClock(const CServeOptions& options, int bitsPerChar, double silenceChars);

  // count bytes of a request arrived just now.
  void Heard(size_t count);
  // Sends bytes as the answer to what was heard; false when the line is gone.
  // Unpaced, they go at once.
  bool Answer(int fd, const std::string& bytes);

private:
  using Clock = std::chrono::steady_clock;
  bool m_bPaced;
  Clock::duration m_xChar;
  Clock::duration m_xSilence;
  Clock::duration m_xTurnaround;
  Clock::time_point m_xHeardEnd{};  // when the last character heard has passed
  Clock::time_point m_xLineFree{};  // when the next request may start
};

}  // namespace mu50
