#pragma once
// One open ISO 1745 line of the driver: sends a request frame and reads the
// device's answer, with the repeat rules of the link.

#include <cstddef>
#include <cstdint>
#include <string>

#include "drivers/link/SerialPort.h"

namespace qt40 {

class CIsoPort {
public:
  // flag 0: nothing is ever repeated on the link.
  CIsoPort(CSerialPort port, uint32_t baud, uint32_t flag, uint32_t timeoutMs);

  // Sends request and waits for its answer; returns an ISO_* status (0 on
  // success). The answer is zero-terminated in answer[0..bufferSize-1],
  // cut to fit; *answerLength receives the length stored.
  int16_t Transfer(const char* request, char* answer, size_t bufferSize, int16_t* answerLength);

  uint32_t Baudrate() const { return m_nBaud; }
  const CSerialPort& Port() const { return m_port; }

private:
  bool Send(const std::string& bytes);

  CSerialPort m_port;
  uint32_t m_nBaud;
  bool m_bRepeat;
  int m_nTimeoutMs;
};

}  // namespace qt40
