#pragma once
// The driver's RS-485 mode for one open serial line, as its settings ask,
// and the driver's earlier mode given back when the object goes.

#include <linux/serial.h>
#include <string>

#include "drivers/link/Rs485Settings.h"

namespace qt40 {

class CRs485Mode {
public:
  CRs485Mode() = default;
  ~CRs485Mode() { Release(); }
  CRs485Mode(const CRs485Mode&) = delete;
  CRs485Mode& operator=(const CRs485Mode&) = delete;
  CRs485Mode(CRs485Mode&& other) noexcept;
  CRs485Mode& operator=(CRs485Mode&& other) noexcept;

  // Sets the driver of fd (the device at path) to RS-485 as settings say
  // (TIOCGRS485 for the mode to give back, then TIOCSRS485). Settings that
  // are not enabled leave the driver as it is. 0, else the errno of the
  // refusal with the reason for the user in reason.
  int Engage(int fd, const std::string& path, const CRs485Settings& settings, std::string& reason);
  // Gives the driver its earlier mode back; fd must still be open.
  void Release();

private:
  int m_nFd = -1;  // set while the driver's mode must be given back
  serial_rs485 m_xPrevious {};
};

}  // namespace qt40
