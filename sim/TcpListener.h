#pragma once
// The listening side of a simulated device served over raw TCP, as a serial
// device server would offer its line: one connection at a time.

#include <string>

#include "sim/StopSignal.h"

namespace mu50 {

class CTcpListener {
public:
  CTcpListener() = default;
  ~CTcpListener();
  CTcpListener(const CTcpListener&) = delete;
  CTcpListener& operator=(const CTcpListener&) = delete;

  // Listens on "[HOST:]PORT" (HOST 127.0.0.1 when left out; PORT 0: any free
  // one); false with a reason.
  bool Listen(const std::string& where, std::string& error);
  // The address a line opens: "tcp://HOST:PORT".
  const std::string& Address() const { return m_strAddress; }
  // Waits for the next connection; its descriptor (the caller closes it), -1
  // once stop is raised.
  int Accept(const CStopSignal& stop);

private:
  int m_nFd = -1;
  std::string m_strAddress;
};

}  // namespace mu50
