// The RTU frame reader: every kind of frame, split at every offset, never
// reading past a frame's end.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "protocol/RtuFrame.h"

namespace {

using qt40::CRtuFrameReader;
using qt40::ERtuSide;
using Bytes = std::vector<uint8_t>;

// Takes the frame by value and returns it with its RTU CRC appended, so the case table can list
// frames without checksums.
Bytes WithCrc(Bytes frame) {
  qt40::AppendRtuCrc(frame);
  return frame;
}

// The side matters because one function code can have a request and an answer of different shapes,
// and the reader must be told which one to expect.
struct CFrameCase {
  const char* name;
  ERtuSide side;
  Bytes frame;
};

// Covers read, write, single-write and block frames on both sides, an empty block request, and
// exception frames; the last case shows that a function code with the high bit set completes as a
// short exception frame even on the request side.
std::vector<CFrameCase> Frames() {
  return {
      {"read request", ERtuSide::Request, WithCrc({1, 3, 0x00, 0x16, 0x00, 0x01})},
      {"write request", ERtuSide::Request, WithCrc({1, 16, 0x83, 0x7E, 0x00, 0x02, 4, 0x41, 0x48, 0, 0})},
      {"single write request", ERtuSide::Request, WithCrc({7, 6, 0x00, 0x05, 0x00, 0x01})},
      {"block request", ERtuSide::Request, WithCrc({1, 65, 6, 'B', '4', ',', '5', ',', '0'})},
      {"empty block request", ERtuSide::Request, WithCrc({1, 65, 0})},
      {"read answer", ERtuSide::Answer, WithCrc({1, 3, 4, 0x41, 0x48, 0x00, 0x00})},
      {"write answer", ERtuSide::Answer, WithCrc({1, 16, 0x00, 0x05, 0x00, 0x01})},
      {"block answer", ERtuSide::Answer, WithCrc({1, 65, 4, 'B', '4', '=', '1'})},
      {"exception answer", ERtuSide::Answer, WithCrc({1, 65 | 0x80, 7})},
      {"exception to a request", ERtuSide::Request, WithCrc({1, 0x83, 2})},
  };
}

TEST(RtuFrameReader, CompletesEveryFrameAtEverySplitOffset) {
  for (const CFrameCase& c : Frames()) {
    SCOPED_TRACE(c.name);
    Bytes input = c.frame;
    input.push_back(0xAA);  // the next frame's first byte stays on the line
    // Split 0 feeds nothing first, and a split equal to the frame size feeds the whole frame
    // first; in every case the second Feed must stop at the frame's end, which taken equal to the
    // frame size proves.
    for (size_t split = 0; split <= c.frame.size(); ++split) {
      CRtuFrameReader reader(c.side);
      size_t taken = reader.Feed(input.data(), split);
      taken += reader.Feed(input.data() + taken, input.size() - taken);
      EXPECT_EQ(reader.State(), CRtuFrameReader::EState::Complete) << split;
      EXPECT_EQ(taken, c.frame.size()) << split;
      EXPECT_EQ(reader.Frame(), c.frame) << split;
      EXPECT_EQ(reader.Needed(), 0u);
    }
  }
}

// Feeding exactly Needed() bytes at a time must reach the frame's end without Needed() ever
// pointing past the last byte or dropping to zero while the reader is still collecting.
TEST(RtuFrameReader, AskingForNeededBytesNeverOverreads) {
  for (const CFrameCase& c : Frames()) {
    SCOPED_TRACE(c.name);
    CRtuFrameReader reader(c.side);
    size_t at = 0;
    while (reader.State() == CRtuFrameReader::EState::Collecting) {
      const size_t want = reader.Needed();
      ASSERT_GT(want, 0u);
      ASSERT_LE(at + want, c.frame.size());
      EXPECT_EQ(reader.Feed(c.frame.data() + at, want), want);
      at += want;
    }
    EXPECT_EQ(at, c.frame.size());
    EXPECT_EQ(reader.State(), CRtuFrameReader::EState::Complete);
  }
}

TEST(RtuFrameReader, RefusesDamagedAndUnknownFrames) {
  for (const CFrameCase& c : Frames()) {
    Bytes damaged = c.frame;
    // Flipping the lowest bit of the first CRC byte damages only the checksum, so the length still
    // parses and the reader must report BadCrc rather than BadFrame.
    damaged[damaged.size() - 2] ^= 0x01;
    CRtuFrameReader reader(c.side);
    reader.Feed(damaged.data(), damaged.size());
    EXPECT_EQ(reader.State(), CRtuFrameReader::EState::BadCrc) << c.name;
    // Reset has to return the reader to a fresh state, since the intact frame fed right after it
    // must complete.
    reader.Reset();
    reader.Feed(c.frame.data(), c.frame.size());
    EXPECT_EQ(reader.State(), CRtuFrameReader::EState::Complete) << c.name;
  }
  // 0x2B is not among the function codes the reader knows, so it takes only the address and
  // function bytes, 2 in all, and stops at BadFrame.
  const Bytes unknown = {1, 0x2B, 0x0E, 0x01, 0x00};
  CRtuFrameReader reader(ERtuSide::Answer);
  EXPECT_EQ(reader.Feed(unknown.data(), unknown.size()), 2u);
  EXPECT_EQ(reader.State(), CRtuFrameReader::EState::BadFrame);
}

// Four of the seven bytes arrive first, so the 30 ms read must give up while still Collecting; the
// same reader then finishes the frame and must leave the trailing X in the pipe, where it is read
// back.
TEST(RtuFrameReader, ReadingFromALineStopsAtTheTimeOut) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const Bytes frame = WithCrc({1, 65, 2, 'O', 'K'});
  // Only part of the frame arrives.
  ASSERT_EQ(write(fds[1], frame.data(), 4), 4);
  CRtuFrameReader reader(ERtuSide::Answer);
  EXPECT_EQ(qt40::ReadRtuFrame(fds[0], reader, 30), CRtuFrameReader::EState::Collecting);
  ASSERT_EQ(write(fds[1], frame.data() + 4, frame.size() - 4), static_cast<ssize_t>(frame.size() - 4));
  ASSERT_EQ(write(fds[1], "X", 1), 1);
  EXPECT_EQ(qt40::ReadRtuFrame(fds[0], reader, 1000), CRtuFrameReader::EState::Complete);
  EXPECT_EQ(reader.Frame(), frame);
  char rest = 0;
  EXPECT_EQ(read(fds[0], &rest, 1), 1);
  EXPECT_EQ(rest, 'X');
  close(fds[0]);
  close(fds[1]);
}

// Modbus RTU sends the CRC low byte first, so the low byte of the checksum sits at offset 6.
TEST(RtuFrameReader, CrcOfAKnownFrame) {
  // Read holding register 0x0000, one register, slave 1: CRC 84 0A.
  const Bytes frame = WithCrc({1, 3, 0, 0, 0, 1});
  EXPECT_EQ(frame[6], 0x84);
  EXPECT_EQ(frame[7], 0x0A);
}

}  // namespace
