#pragma once
// A simulated device served on a new pseudo-terminal by a background thread,
// for as long as the object lives: the in-process device uses it, and so may
// tests that want a device with its own options (faults, address).

#include <string>
#include <thread>

#include "sim/PseudoTerminal.h"
#include "sim/ServeOptions.h"
#include "sim/StopSignal.h"

namespace mu50 {

class CSimDevice;

class CServedLine {
public:
  // Serves device with ISO 1745 (modbus false) or Modbus; Running() tells
  // whether the line could be made (error says why not).
  CServedLine(CSimDevice& device, const CServeOptions& options, bool modbus, std::string& error);
  ~CServedLine();
  CServedLine(const CServedLine&) = delete;
  CServedLine& operator=(const CServedLine&) = delete;

  bool Running() const { return m_thread.joinable(); }
  // The path a driver opens.
  const std::string& Path() const { return m_pty.Path(); }

private:
  CServeOptions m_options;
  CPseudoTerminal m_pty;
  CStopSignal m_stop;  // wakes the serving thread, which sleeps until a byte comes
  std::thread m_thread;
};

}  // namespace mu50
