#include "drivers/iso1745/IsoPort.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include "drivers/iso1745/isolnk.h"
#include "drivers/link/FrameTrace.h"
#include "drivers/link/IsoFrame.h"
#include "drivers/link/SerialPort.h"

namespace qt40 {
namespace {

// Bad answers a transfer takes in all before it gives up.
constexpr int kMaxBadAnswers = 3;
// The longest answer text read; anything longer fails as too long.
constexpr size_t kMaxAnswerText = 4096;

// A cut answer would pass for the device's own text (and an upload would keep
// it), so an answer that does not fit is refused whole.
bool StoreAnswer(const std::string& text, char* answer, size_t bufferSize, int16_t* answerLength) {
  const bool fits = answer && text.size() < bufferSize;
  const size_t n = fits ? text.size() : 0;
  if (answer && bufferSize > 0) {
    std::memcpy(answer, text.data(), n);
    answer[n] = '\0';
  }
  if (answerLength) *answerLength = static_cast<int16_t>(std::min<size_t>(n, INT16_MAX));
  return fits;
}

}  // namespace

CIsoPort::CIsoPort(std::unique_ptr<CLine> line, uint32_t baud, uint32_t flag, uint32_t timeoutMs)
    : m_pLine(std::move(line)),
      m_nBaud(baud),
      m_bRepeat(flag != 0),
      m_nTimeoutMs(static_cast<int>(std::min<uint32_t>(timeoutMs, 600000))) {}

bool CIsoPort::Send(const std::string& bytes) {
  TraceFrame(FrameDirection::Sent, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return m_pLine->Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

int16_t CIsoPort::LineFailed() {
  if (m_bAnswered) return ISO_ERR_IO;
  // Turned down before it carried anything (a busy line server): the port
  // is not available, for the reason the line gives.
  std::string reason = m_pLine->Refusal(m_nTimeoutMs);
  if (reason.empty()) return ISO_ERR_IO;
  NotePortOpenText(std::move(reason));
  return ISO_ERR_PORT;
}

int16_t CIsoPort::Transfer(const char* request, char* answer, size_t bufferSize,
                           int16_t* answerLength) {
  using Clock = std::chrono::steady_clock;
  StoreAnswer({}, answer, bufferSize, answerLength);
  // Whatever arrived late for an earlier request does not answer this one.
  m_pLine->DiscardInput();
  if (!Send(BuildIsoFrame(request ? request : ""))) return LineFailed();

  // The raw bytes are kept only for a trace listener.
  const bool traced = FrameTraceOn();
  CIsoFrameReader reader(kMaxAnswerText, traced);
  int badAnswers = 0;
  auto deadline = Clock::now() + std::chrono::milliseconds(m_nTimeoutMs);
  uint8_t chunk[256];
  for (;;) {
    // Rounded up: a read never ends before the deadline, so an answer in
    // the time-out's last millisecond is still heard.
    const auto now = Clock::now();
    if (now >= deadline) return ISO_ERR_TIMEOUT;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    int got = m_pLine->Read(chunk, sizeof chunk, static_cast<int>(left.count()));
    if (got < 0) return LineFailed();
    size_t offset = 0;
    while (offset < static_cast<size_t>(got)) {
      size_t used = 0;
      auto result = reader.Feed(chunk + offset, static_cast<size_t>(got) - offset, &used);
      offset += used;
      if (result == CIsoFrameReader::Result::Incomplete) continue;
      if (traced) {
        const std::string& raw = reader.Raw();
        TraceFrame(FrameDirection::Received, reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
      }
      m_bAnswered = true;
      switch (result) {
        case CIsoFrameReader::Result::Ack:
          return StoreAnswer(std::string(1, static_cast<char>(kAck)), answer, bufferSize, answerLength)
                     ? 0
                     : ISO_ERR_LENGTH;
        case CIsoFrameReader::Result::Nak:
          return ISO_ERR_NAK;
        case CIsoFrameReader::Result::Frame:
          if (reader.BccOk()) {
            if (reader.Truncated()) return ISO_ERR_LENGTH;
            return StoreAnswer(reader.Text(), answer, bufferSize, answerLength) ? 0 : ISO_ERR_LENGTH;
          }
          // A damaged answer is asked for again, unless the link may not
          // repeat anything (the password exchange).
          if (!m_bRepeat || ++badAnswers >= kMaxBadAnswers) return ISO_ERR_BCC;
          reader.Reset();
          m_pLine->DiscardInput();
          offset = static_cast<size_t>(got);
          if (!Send(std::string(1, static_cast<char>(kNak)))) return ISO_ERR_IO;
          deadline = Clock::now() + std::chrono::milliseconds(m_nTimeoutMs);
          break;
        case CIsoFrameReader::Result::Incomplete:
          break;
      }
    }
  }
}

}  // namespace qt40
