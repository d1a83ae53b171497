#pragma once
// What the master set on the line the device is served on. A real device
// hears only garbage from a master at another speed or with other stop bits;
// on a pseudo-terminal the bytes arrive whatever the master set, so the
// device looks at the terminal's settings instead.

#include <string>

#include "sim/ServeOptions.h"

namespace mu50 {

// The master's settings as the line shows them.
struct CMasterLine {
  bool known = false;  // false: no terminal (a TCP connection) or a speed without a name
  int baud = 0;
  int stopBits = 1;
};

// Reads them from the device side of a pseudo-terminal (its settings are
// those of the other side) or from a serial device.
CMasterLine ReadMasterLine(int fd);

// Whether a device at baud with one stop bit (7E1 and 8E1 alike) would
// understand a master with these settings. A line that shows nothing is
// understood. Else reason says what differs, for the device's log.
bool UnderstandsMaster(const CMasterLine& master, int baud, std::string& reason);

// The check a server makes on every chunk of bytes it reads, when its
// options ask for it (matchLine); the reason goes to the log once a change.
class CMasterCheck {
public:
  CMasterCheck(int fd, const CServeOptions& options) : m_nFd(fd), m_options(options) {}
  bool Hears();

private:
  int m_nFd;
  const CServeOptions& m_options;
  std::string m_strLogged;
};

}  // namespace mu50
