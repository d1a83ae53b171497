#pragma once
// ISO 1745 framing, shared by the driver and the simulated device:
// STX text ETX BCC, where BCC is the XOR of every byte after STX up to and
// including ETX; single ACK and NAK bytes answer without a frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qt40 {

inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;

// XOR of the text's bytes and ETX.
uint8_t ComputeIsoBcc(std::string_view text);
// STX text ETX BCC.
std::string BuildIsoFrame(std::string_view text);

// Reads frames from bytes as they arrive, in pieces of any size. Bytes before
// an STX other than ACK and NAK are noise and skipped; an STX inside a text
// starts the frame anew; exactly one byte after ETX is the BCC, whatever its
// value. A text longer than the limit is cut (the BCC still covers all of it).
class CIsoFrameReader {
public:
  enum class Result { Incomplete, Frame, Ack, Nak };

  // keepRaw: keep the unit's bytes for Raw() (a trace); without it Raw() is
  // empty.
  explicit CIsoFrameReader(size_t maxText = 4096, bool keepRaw = true)
      : m_nMaxText(maxText), m_bKeepRaw(keepRaw) {}

  // Consumes bytes up to the end of the first complete unit (a frame, ACK or
  // NAK) and reports it; *used receives the number of bytes consumed.
  Result Feed(const uint8_t* bytes, size_t count, size_t* used);
  void Reset();

  // The last complete frame.
  const std::string& Text() const { return m_strText; }
  bool BccOk() const { return m_bBccOk; }
  bool Truncated() const { return m_bTruncated; }
  // Every byte of the unit so far, from its STX (or the ACK/NAK byte) on,
  // up to the limit plus the framing bytes, when kept.
  const std::string& Raw() const { return m_strRaw; }

private:
  enum class State { Idle, Text, Bcc };
  void StartFrame();
  void AddRaw(uint8_t byte);

  size_t m_nMaxText;
  bool m_bKeepRaw;
  State m_state = State::Idle;
  std::string m_strText;
  std::string m_strRaw;
  uint8_t m_nBcc = 0;
  bool m_bBccOk = false;
  bool m_bTruncated = false;
};

}  // namespace qt40
