/*
 * Builds outgoing frames and parses incoming bytes with a three-state machine: Idle, then Text,
 * then Bcc. Feed returns after each complete unit and leaves the remaining bytes for the caller to
 * feed again.
 */
#include "drivers/link/IsoFrame.h"

namespace qt40 {

uint8_t ComputeIsoBcc(std::string_view text) {
  uint8_t bcc = 0;
  for (char c : text) bcc ^= static_cast<uint8_t>(c);
  // The text is "A" (0x41): 0x41 ^ 0x03 gives a BCC of 0x42.
  return bcc ^ kEtx;
}

std::string BuildIsoFrame(std::string_view text) {
  std::string frame;
  frame.reserve(text.size() + 3);
  frame += static_cast<char>(kStx);
  frame += text;
  frame += static_cast<char>(kEtx);
  frame += static_cast<char>(ComputeIsoBcc(text));
  return frame;
}

void CIsoFrameReader::Reset() {
  m_state = State::Idle;
  m_strText.clear();
  m_strRaw.clear();
  m_nBcc = 0;
  m_bBccOk = false;
  m_bTruncated = false;
}

void CIsoFrameReader::StartFrame() {
  Reset();
  // Going through Reset means an STX arriving inside a text drops the partial frame and its
  // running BCC.
  m_state = State::Text;
  AddRaw(kStx);
}

void CIsoFrameReader::AddRaw(uint8_t byte) {
  // The cap allows for STX, ETX and BCC around a full-length text.
  if (m_bKeepRaw && m_strRaw.size() < m_nMaxText + 3) m_strRaw += static_cast<char>(byte);
}

CIsoFrameReader::Result CIsoFrameReader::Feed(const uint8_t* bytes, size_t count, size_t* used) {
  size_t i = 0;
  Result result = Result::Incomplete;
  while (i < count && result == Result::Incomplete) {
    uint8_t byte = bytes[i++];
    switch (m_state) {
      case State::Idle:
        if (byte == kStx) {
          StartFrame();
        } else if (byte == kAck || byte == kNak) {
          // The earlier frame's text is cleared, so Text() is empty after an ACK or NAK.
          Reset();
          AddRaw(byte);
          result = byte == kAck ? Result::Ack : Result::Nak;
        }
        break;
      case State::Text:
        if (byte == kStx) {
          StartFrame();
        } else if (byte == kEtx) {
          m_nBcc ^= byte;
          AddRaw(byte);
          m_state = State::Bcc;
        } else {
          m_nBcc ^= byte;
          AddRaw(byte);
          // Bytes past the limit are still XORed into the BCC above. With maxText 4096, a
          // 4100-byte text keeps 4096 bytes, sets Truncated, and can still check as BccOk.
          if (m_strText.size() < m_nMaxText)
            m_strText += static_cast<char>(byte);
          else
            m_bTruncated = true;
        }
        break;
      case State::Bcc:
        AddRaw(byte);
        m_bBccOk = byte == m_nBcc;
        m_state = State::Idle;
        // Frame is reported even when the check byte is wrong; the caller must test BccOk.
        result = Result::Frame;
        break;
    }
  }
  if (used) *used = i;
  return result;
}

}  // namespace qt40
