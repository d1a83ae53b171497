// The answer reader, fed every input whole and split at every offset: the
// result may never depend on how the bytes arrive.
#include <gtest/gtest.h>

#include "drivers/link/IsoFrame.h"

namespace {

using qt40::CIsoFrameReader;
using Result = CIsoFrameReader::Result;

struct CUnit {
  Result result;
  std::string text;
  bool bccOk;
};

// Feeds the bytes to one reader in two slices, [0, split) and [split, end). Within a slice it
// loops, because Feed reports through used how many bytes it took, and a slice can hold more than
// one unit. Every result other than Incomplete is recorded together with the reader's text and
// check-byte status at that moment.
std::vector<CUnit> FeedInTwo(const std::string& bytes, size_t split, size_t maxText) {
  CIsoFrameReader reader(maxText);
  std::vector<CUnit> units;
  auto feed = [&](size_t from, size_t to) {
    while (from < to) {
      size_t used = 0;
      Result result =
          reader.Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + from, to - from, &used);
      from += used;
      if (result != Result::Incomplete) units.push_back({result, reader.Text(), reader.BccOk()});
    }
  };
  feed(0, split);
  feed(split, bytes.size());
  return units;
}

// Appends the given check byte unchanged, so a frame with a chosen BCC can be built without
// BuildIsoFrame.
std::string WithBcc(std::string frame, uint8_t bcc) { return frame + static_cast<char>(bcc); }

struct CCase {
  const char* name;
  std::string bytes;
  std::vector<CUnit> expected;
  // Defaults to 4096; the last case lowers it to 3 so that the text is cut.
  size_t maxText = 4096;
};

TEST(IsoFrameReader, SameResultAtEverySplitOffset) {
  std::string good = qt40::BuildIsoFrame("21=121");
  std::string bad = good;
  // Flipping the lowest bit of the last byte, the check byte, leaves the text intact but makes the
  // check fail.
  bad.back() = static_cast<char>(bad.back() ^ 1);
  // "A" ^ ETX = 0x42; "A\x01" makes the check byte 0x43; "\x01" alone gives
  // 0x02: a check byte equal to STX must still end the frame.
  std::string bccIsStx = WithBcc(std::string("\x02\x01\x03", 3), 0x02);
  std::string bccIsEtx = WithBcc(std::string("\x02\x03", 2), 0x03);

  const CCase cases[] = {
      {"plain frame", good, {{Result::Frame, "21=121", true}}},
      {"ack", "\x06", {{Result::Ack, "", false}}},
      {"nak", "\x15", {{Result::Nak, "", false}}},
      {"wrong check byte", bad, {{Result::Frame, "21=121", false}}},
      {"noise before the frame", "xy\x7f" + good, {{Result::Frame, "21=121", true}}},
      {"check byte equal to STX", bccIsStx, {{Result::Frame, "\x01", true}}},
      {"check byte equal to ETX (empty text)", bccIsEtx, {{Result::Frame, "", true}}},
      {"a new STX restarts the frame", "\x02" "21=" + good, {{Result::Frame, "21=121", true}}},
      {"two units in a row", good + "\x06", {{Result::Frame, "21=121", true}, {Result::Ack, "", false}}},
      {"text cut at the limit, check byte still whole", good, {{Result::Frame, "21=", true}}, 3},
  };
  for (const CCase& c : cases) {
    // split runs from 0 through size inclusive, so both extremes are tried: an empty first slice
    // and an empty second slice.
    for (size_t split = 0; split <= c.bytes.size(); ++split) {
      auto units = FeedInTwo(c.bytes, split, c.maxText);
      ASSERT_EQ(units.size(), c.expected.size()) << c.name << " split " << split;
      for (size_t i = 0; i < units.size(); ++i) {
        EXPECT_EQ(units[i].result, c.expected[i].result) << c.name << " split " << split;
        EXPECT_EQ(units[i].text, c.expected[i].text) << c.name << " split " << split;
        // bccOk is compared for frames only; the expected false for Ack and Nak is never checked.
        if (units[i].result == Result::Frame) {
          EXPECT_EQ(units[i].bccOk, c.expected[i].bccOk) << c.name << " split " << split;
        }
      }
    }
  }
}

TEST(IsoFrameReader, IncompleteFrameWaitsAndCutTextIsFlagged) {
  // A limit of 2 keeps only "B4" of the text. The frame still ends at its check byte, which
  // arrives in the second Feed, and Truncated reports the cut.
  CIsoFrameReader reader(2);
  std::string frame = qt40::BuildIsoFrame("B4,5,0=93");
  size_t used = 0;
  EXPECT_EQ(reader.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size() - 1, &used),
            Result::Incomplete);
  EXPECT_EQ(reader.Feed(reinterpret_cast<const uint8_t*>(frame.data()) + frame.size() - 1, 1, &used),
            Result::Frame);
  EXPECT_TRUE(reader.Truncated());
  EXPECT_TRUE(reader.BccOk());
  EXPECT_EQ(reader.Text(), "B4");
}

TEST(IsoFrameReader, BuildsTheCheckByteOverTextAndEtx) {
  // "MU0021,0,1": XOR of the text and ETX.
  std::string frame = qt40::BuildIsoFrame("MU0021,0,1");
  uint8_t bcc = 0;
  for (char c : std::string("MU0021,0,1\x03")) bcc ^= static_cast<uint8_t>(c);
  EXPECT_EQ(frame, std::string("\x02MU0021,0,1\x03") + static_cast<char>(bcc));
}

}  // namespace

// With keep set, Raw holds the bytes of the last unit from its first byte through the check byte,
// without the noise before it. The second Feed resumes right after the bytes that used reported.
TEST(IsoFrameReader, KeepsTheRawBytesOnlyWhenAskedTo) {
  const std::string good = qt40::BuildIsoFrame("21=121");
  const std::string bytes = "xy" + good + "\x06";
  for (bool keep : {true, false}) {
    CIsoFrameReader reader(4096, keep);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t used = 0;
    ASSERT_EQ(reader.Feed(data, bytes.size(), &used), Result::Frame) << keep;
    EXPECT_EQ(reader.Text(), "21=121");
    EXPECT_TRUE(reader.BccOk());
    EXPECT_EQ(reader.Raw(), keep ? good : "") << "noise before the frame is no part of it";
    ASSERT_EQ(reader.Feed(data + used, bytes.size() - used, &used), Result::Ack);
    EXPECT_EQ(reader.Raw(), keep ? "\x06" : "");
  }
}
