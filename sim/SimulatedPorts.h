#pragma once
// The built-in "SIM/MU50" device as a port of its own: ports 9 (ISO 1745)
// and 18 (Modbus) and the name "SIM" lead to the in-process device. The
// drivers know nothing of it; every front end registers it at start.

#include <cstdint>

namespace mu50 {

inline constexpr uint32_t kSimIso1745Port = 9;
inline constexpr uint32_t kSimModbusPort = 18;
inline constexpr const char* kSimPortName = "SIM";

// Registers the in-process device as the provider of its ports; a second
// call does nothing.
void RegisterSimulatedPorts();

}  // namespace mu50
