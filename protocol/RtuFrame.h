#pragma once
// Modbus RTU framing shared by the driver and the simulated device: the
// CRC-16 and a frame reader fed bytes as they arrive. The reader knows each
// frame's length from its first bytes (function code, byte count), so it never
// reads past a frame and needs no timing to find the frame's end.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qt40 {

inline uint16_t RtuCrc(const uint8_t* bytes, size_t count) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

// Appends the CRC, low byte first as it goes on the line.
inline void AppendRtuCrc(std::vector<uint8_t>& frame) {
  const uint16_t crc = RtuCrc(frame.data(), frame.size());
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
}

inline constexpr uint8_t kRtuBlockText = 65;  // the device's own function for block texts

enum class ERtuSide { Request, Answer };

class CRtuFrameReader {
public:
  enum class EState { Collecting, Complete, BadCrc, BadFrame };

  explicit CRtuFrameReader(ERtuSide side) : m_eSide(side) { m_xFrame.reserve(264); }

  // Takes bytes up to the end of one frame; returns how many it took. Takes
  // nothing once the frame is complete or refused (Reset starts the next).
  size_t Feed(const uint8_t* bytes, size_t count) {
    size_t taken = 0;
    while (taken < count && m_eState == EState::Collecting) {
      m_xFrame.push_back(bytes[taken++]);
      Check();
    }
    return taken;
  }

  // The least number of bytes that may still belong to the current frame.
  size_t Needed() const {
    if (m_eState != EState::Collecting) return 0;
    const size_t length = Length();
    if (length == kUnknown) return MinimumKnown() - m_xFrame.size();
    return length - m_xFrame.size();
  }

  EState State() const { return m_eState; }
  bool Empty() const { return m_xFrame.empty(); }
  // The frame as received, CRC included.
  const std::vector<uint8_t>& Frame() const { return m_xFrame; }
  void Reset() {
    m_xFrame.clear();
    m_eState = EState::Collecting;
  }

private:
  static constexpr size_t kUnknown = 0;
  static constexpr size_t kRefused = static_cast<size_t>(-1);

  // How many bytes must be there before the length is known.
  size_t MinimumKnown() const {
    if (m_xFrame.size() < 2) return 2;
    const uint8_t function = m_xFrame[1];
    if (function == 16 || function == 15) return m_eSide == ERtuSide::Request ? 7 : 2;
    return 3;
  }

  // Whole length of the frame; kUnknown while too few bytes are there.
  size_t Length() const {
    if (m_xFrame.size() < 2) return kUnknown;
    const uint8_t function = m_xFrame[1];
    if (function & 0x80) return 5;  // exception: slave, function, code, CRC
    auto counted = [this](size_t countAt) {
      return m_xFrame.size() > countAt ? countAt + 1 + m_xFrame[countAt] + 2 : kUnknown;
    };
    if (function == kRtuBlockText) return counted(2);
    if (m_eSide == ERtuSide::Request) {
      switch (function) {
        case 1: case 2: case 3: case 4: case 5: case 6: return 8;
        case 15: case 16: return counted(6);
        default: return kRefused;
      }
    }
    switch (function) {
      case 1: case 2: case 3: case 4: return counted(2);
      case 5: case 6: case 15: case 16: return 8;
      default: return kRefused;
    }
  }

  void Check() {
    const size_t length = Length();
    if (length == kRefused) {
      m_eState = EState::BadFrame;
    } else if (length != kUnknown && m_xFrame.size() == length) {
      const uint16_t crc = RtuCrc(m_xFrame.data(), length - 2);
      const bool good = m_xFrame[length - 2] == (crc & 0xFF) && m_xFrame[length - 1] == (crc >> 8);
      m_eState = good ? EState::Complete : EState::BadCrc;
    }
  }

  ERtuSide m_eSide;
  EState m_eState = EState::Collecting;
  std::vector<uint8_t> m_xFrame;
};

// Reads one frame from a descriptor within timeoutMs. Never reads a byte past
// the frame. Returns the reader's state: Collecting when the time ran out.
inline CRtuFrameReader::EState ReadRtuFrame(int fd, CRtuFrameReader& reader, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  uint8_t chunk[264];
  while (reader.State() == CRtuFrameReader::EState::Collecting) {
    // Rounded up: the wait never ends before the deadline.
    const auto now = Clock::now();
    if (now >= deadline) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if (!(p.revents & POLLIN)) break;  // the line is gone
    size_t want = reader.Needed();
    if (want > sizeof chunk) want = sizeof chunk;
    const ssize_t got = ::read(fd, chunk, want);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    reader.Feed(chunk, static_cast<size_t>(got));
  }
  return reader.State();
}

}  // namespace qt40
