/*
 * Serves a device on a new pseudo-terminal from a background thread, using ISO 1745 or Modbus. The
 * destructor raises the stop signal and joins that thread before the pseudo-terminal it reads is
 * destroyed.
 */
#include "sim/ServedLine.h"

#include "sim/Iso1745Server.h"
#include "sim/ModbusServer.h"

namespace mu50 {

CServedLine::CServedLine(CSimDevice& device, const CServeOptions& options, bool modbus,
                         std::string& error)
    : m_options(options) {
  if (!m_pty.Create(error)) return;
  m_thread = std::thread([this, &device, modbus] {
    if (modbus)
      ServeModbus(device, m_pty.DeviceFd(), m_options, m_stop);
    else
      ServeIso1745(device, m_pty.DeviceFd(), m_options, m_stop);
  });
}

CServedLine::~CServedLine() {
  m_stop.Raise();
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace mu50
