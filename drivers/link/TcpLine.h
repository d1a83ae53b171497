#pragma once
// A line that ends in a serial device server (or a computer running a
// serial-to-network service) reached over raw TCP: the server holds speed and
// framing, the connection carries the same bytes as the serial line. Named
// "tcp://HOST:PORT" wherever a port path is given.

#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "drivers/link/Line.h"
#include "drivers/link/LineProviders.h"

namespace qt40 {

inline constexpr const char* kTcpLinePrefix = "tcp://";

class CTcpLine final : public CLine {
public:
  CTcpLine() = default;
  ~CTcpLine() override;
  CTcpLine(const CTcpLine&) = delete;
  CTcpLine& operator=(const CTcpLine&) = delete;

  // Connects to "tcp://HOST:PORT" (HOST a name, an IPv4 address or an IPv6
  // address in brackets) within connectTimeoutMs. Returns 0, else an errno;
  // the reason for the user is noted for LastPortErrorText.
  int Open(const std::string& name, int baud, int connectTimeoutMs = 5000);
  void Close();

  const std::string& Path() const override { return m_strName; }
  int Fd() const override { return m_nFd; }
  bool Write(const uint8_t* bytes, size_t count) override;
  // -1 also when the server closed the connection.
  int Read(uint8_t* bytes, size_t capacity, int timeoutMs) override;
  void DiscardInput() override;
  // The speed the server was asked for is the server's business: the speed
  // the line was opened with.
  int CurrentBaudrate() const override { return m_nBaud; }
  // A server that closed the connection after nothing but a line of text
  // (ser2net's "Port already in use") or without a word.
  std::string Refusal(int waitMs) override;

private:
  // The bytes the connection has brought, whoever read them.
  uint64_t BytesReceived() const;
  // Keeps the first bytes that came in, for Refusal.
  void Heard(const uint8_t* bytes, size_t count);

  int m_nFd = -1;
  std::string m_strName;
  std::string m_strWhere;  // HOST:PORT, for messages
  int m_nBaud = 0;
  std::string m_strHeard;  // the first bytes read or dropped here
  uint64_t m_nHeard = 0;   // all bytes read or dropped here
  bool m_bClosedByServer = false;  // the connection ended (closed or reset)
  bool m_bFinished = false;        // the server closed it in order
};

// Whether name begins with "tcp://" (any case): a line server's address,
// well formed or not.
inline bool IsTcpLineName(const std::string& name) {
  return strncasecmp(name.c_str(), kTcpLinePrefix, std::strlen(kTcpLinePrefix)) == 0;
}

// Splits "tcp://HOST:PORT" into host and port; false when it is not such a
// name or the port is not 1..65535.
bool ParseTcpLineName(const std::string& name, std::string& host, std::string& port);

// The provider of every "tcp://" name; the registry serves it from the start.
CLineProvider TcpLineProvider();

}  // namespace qt40
