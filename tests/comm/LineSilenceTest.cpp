// When the channel lets the next request go: the silence counts from the
// last byte on the line, so a time-out adds no wait and an answer keeps the
// whole gap.

#include <gtest/gtest.h>

#include "comm/LineSilence.h"

using namespace qt40::comm;

namespace {

using namespace std::chrono_literals;
using Clock = CLineSilence::Clock;

TEST(LineSilence, CountsFromTheLastByteOnTheLine) {
  const Clock::time_point sent = Clock::time_point{} + 10s;
  struct {
    const char* what;
    Clock::duration took;  // from handing the request over to the driver's return
    bool silent;
    Clock::duration timeOut, requestWire;
    Clock::duration nextAfterReturn;  // the next request's earliest moment, from the return
  } cases[] = {
      {"an answer (or a refusal) keeps the whole gap", 20ms, false, 100ms, 2ms, 5ms},
      {"a time-out leaves the line quiet long enough", 100ms, true, 100ms, 2ms, -93ms},
      {"a driver that rounds its time-out down", 99ms, true, 100ms, 2ms, -92ms},
      {"a repeat late in the exchange", 130ms, true, 100ms, 2ms, -93ms},
      {"a request still on the line when the wait began", 10ms, true, 10ms, 8ms, 3ms},
      {"a request longer than the time-out", 10ms, true, 10ms, 64ms, 59ms},
      {"a driver back at once: its request is still on the line", 0ms, true, 100ms, 14ms, 19ms},
  };
  for (const auto& c : cases) {
    CLineSilence silence;
    const Clock::time_point returned = sent + c.took;
    silence.Exchanged(sent, returned, c.silent, c.timeOut, c.requestWire);
    EXPECT_EQ(silence.NextRequestAt(5ms) - returned, c.nextAfterReturn) << c.what;
  }
}

TEST(LineSilence, CharacterTimeCountsStartParityAndStopBits) {
  EXPECT_EQ(CharacterTime(96, 7, 9600), 100ms) << "ISO 1745, 7E1: 10 bits a character";
  EXPECT_EQ(CharacterTime(8, 8, 19200), 4583us) << "a Modbus read request, 8E1";
  EXPECT_EQ(CharacterTime(10, 8, 0), Clock::duration{}) << "an unknown speed";
}

}  // namespace
