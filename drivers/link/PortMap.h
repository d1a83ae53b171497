#pragma once
// Port numbers of the channel to what they reach: COM1..COM8 (0..7) to device
// paths, 9 (ISO 1745) and 18 (Modbus) to the built-in simulated device.

#include <cstdint>
#include <optional>
#include <string>

namespace qt40 {

struct CPortTarget {
  bool simulated = false;   // the built-in "SIM/MU50" device
  std::string devicePath;   // the serial device otherwise
};

// Settings section "Ports", values "COM1".."COM8" when present, else
// /dev/ttyS0../dev/ttyS7; a path set with SetPortPath wins. nullopt for a port
// number that reaches nothing.
std::optional<CPortTarget> ResolvePort(uint32_t port);

// Lets the command-line tool hand a device path for a port number
// (an empty path removes it).
void SetPortPath(uint32_t port, const std::string& path);

}  // namespace qt40
