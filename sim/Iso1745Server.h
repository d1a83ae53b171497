#pragma once
// The simulated device's ISO 1745 side: serves one CSimDevice on an open
// descriptor (a serial device or the device side of a pseudo-terminal).

#include "sim/DeviceLookup.h"
#include "sim/ServeOptions.h"
#include "sim/StopSignal.h"

namespace mu50 {

class CSimDevice;

// Sleeps until a byte or the stop comes; returns once stop is raised or the
// line is gone. The descriptor stays open (the caller owns it).
void ServeIso1745(CSimDevice& device, int fd, const CServeOptions& options,
                  const CStopSignal& stop);
// The same for the devices of a multi-drop line: each frame goes to the
// device its address names; frames for addresses without one go unanswered.
void ServeIso1745(const CDeviceLookup& devices, int fd, const CServeOptions& options,
                  const CStopSignal& stop);

}  // namespace mu50
