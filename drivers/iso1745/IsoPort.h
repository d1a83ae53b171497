#pragma once
// One open ISO 1745 line of the driver: sends a request frame and reads the
// device's answer, with the repeat rules of the link.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "drivers/link/Line.h"

namespace qt40 {

class CIsoPort {
public:
  // flag 0: nothing is ever repeated on the link.
  CIsoPort(std::unique_ptr<CLine> line, uint32_t baud, uint32_t flag, uint32_t timeoutMs);

  // Sends request and waits for its answer; returns an ISO_* status (0 on
  // success). The answer is zero-terminated in answer[0..bufferSize-1]; one
  // that does not fit is refused whole (ISO_ERR_LENGTH, empty answer), since a
  // cut answer would pass for the device's own. *answerLength receives the
  // length stored.
  int16_t Transfer(const char* request, char* answer, size_t bufferSize, int16_t* answerLength);

  uint32_t Baudrate() const { return m_nBaud; }
  const CLine& Line() const { return *m_pLine; }

private:
  bool Send(const std::string& bytes);
  // The status of a line that failed: ISO_ERR_PORT, with the reason noted,
  // when the far end turned it down before any answer; else ISO_ERR_IO.
  int16_t LineFailed();

  std::unique_ptr<CLine> m_pLine;
  uint32_t m_nBaud;
  bool m_bRepeat;
  int m_nTimeoutMs;
  bool m_bAnswered = false;  // the line has carried an answer
};

}  // namespace qt40
