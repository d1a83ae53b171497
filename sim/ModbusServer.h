#pragma once
// The simulated device's Modbus RTU side: serves one CSimDevice on an open
// descriptor (a serial device or the device side of a pseudo-terminal).

#include <atomic>

#include "sim/DeviceLookup.h"
#include "sim/ServeOptions.h"

namespace mu50 {

class CSimDevice;

// Returns when stop becomes true (checked at least every 50 ms) or the line
// is gone; the descriptor stays open (the caller owns it).
void ServeModbus(CSimDevice& device, int fd, const CServeOptions& options,
                 const std::atomic<bool>& stop);
// The same for the devices of a multi-drop line: each frame goes to the
// device of its slave address; frames for other slaves go unanswered.
void ServeModbus(const CDeviceLookup& devices, int fd, const CServeOptions& options,
                 const std::atomic<bool>& stop);

}  // namespace mu50
