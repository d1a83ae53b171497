#pragma once
// The built-in "SIM/MU50" device: one simulated MU50 inside the program,
// reached through pseudo-terminals that background threads serve, so that
// the drivers use the same link code as for a real port.

#include <string>

#include "sim/SimDevice.h"
#include "sim/ServeOptions.h"

namespace mu50 {

// The one in-process device. On first use it is set up from the environment
// variable QT40_SIM_OPTIONS (the options of mu50sim that set up the device
// and its line, e.g. "--blocks 10 --op-version 5 --password abc").
CSimDevice& InProcessDevice();

// The path of a pseudo-terminal whose other side serves the in-process
// device with ISO 1745 (modbus false) or Modbus; the server starts on first
// use and runs until the program ends. Empty when none can be made.
std::string OpenInProcessLine(bool modbus);

// The line options the in-process servers use (address, faults, pacing).
CServeOptions InProcessServeOptions();
// Replaces them; running servers stop and the next OpenInProcessLine starts
// them afresh (a new path, the request count of a fault from 1 again).
void SetInProcessServeOptions(const CServeOptions& options);

}  // namespace mu50
