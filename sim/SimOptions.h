#pragma once
// The text options that set up a simulated device and its line, shared by
// mu50sim and the in-process device (QT40_SIM_OPTIONS).

#include <optional>
#include <string>
#include <vector>

#include "sim/ServeOptions.h"

namespace CLI {
class App;
}

namespace mu50 {

class CSimDevice;

// The options, added to a command line and applied after it was parsed.
class CSimOptionSet {
public:
  void AddTo(CLI::App& app);
  // Sets the device and the line options from what was given; false with a
  // reason when a value is not usable.
  bool Apply(CSimDevice& device, CServeOptions& options, std::string& error) const;
  // The same for one device of a multi-drop line, made to differ from its
  // neighbours: hardware number and "23,0,1" moved by its address, its own
  // engineering (10 + address % 10 blocks unless --blocks is given) and its
  // own password.
  bool ApplyForAddress(CSimDevice& device, CServeOptions& options, int address,
                       const std::string& password, std::string& error) const;

private:
  std::optional<int> m_address, m_baud, m_blocks, m_turnaround;
  std::optional<int> m_opVersion, m_swNumber, m_swVersion, m_hwVariant, m_hwNumber;
  std::optional<int> m_ident21, m_ident23, m_ident27;
  std::optional<std::string> m_password;
  std::optional<int> m_passwordState, m_passwordMode, m_attempts;
  bool m_bPace = false;
  bool m_bLog = false;
  std::optional<std::string> m_fault;
};

// "KIND@K" or "KIND@KxN" with KIND no-answer, nak, bad-bcc, stale, exception,
// exception:CODE or drop (N: how far the fault reaches, see CFault).
bool ParseFault(const std::string& text, CFault& fault, std::string& error);

// One device of a multi-drop line and its password (empty: none).
struct CLineDevice {
  int address = 0;
  std::string password;
};

// "3,7:secret,12": addresses 0..99 (Modbus 1..99), each once, in any order,
// each with an optional ":PASSWORD" of at most 16 characters (no comma).
bool ParseDeviceList(const std::string& text, bool modbus, std::vector<CLineDevice>& devices,
                     std::string& error);

// Parses args (without a program name) with the options above and applies them.
bool ConfigureFromArgs(CSimDevice& device, CServeOptions& options,
                       const std::vector<std::string>& args, std::string& error);

}  // namespace mu50
