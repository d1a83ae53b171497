#pragma once
// Which simulated device answers an address on a served line: one device
// alone on its line, or several on one multi-drop line.

#include <functional>

#include "sim/ServeOptions.h"

namespace mu50 {

class CSimDevice;

// The device at an address, or nullptr: nobody answers that address, as on
// a real RS-485 line.
using CDeviceLookup = std::function<CSimDevice*(int address)>;

// One device answering options.address, or every address with anyAddress.
// options must outlive the lookup.
CDeviceLookup SingleDevice(CSimDevice& device, const CServeOptions& options);

}  // namespace mu50
