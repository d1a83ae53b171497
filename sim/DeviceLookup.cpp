/*
 * Wraps one device in a lookup answering its configured address, or any address.
 */
#include "sim/DeviceLookup.h"

namespace mu50 {

CDeviceLookup SingleDevice(CSimDevice& device, const CServeOptions& options) {
  return [&device, &options](int address) -> CSimDevice* {
    return options.anyAddress || address == options.address ? &device : nullptr;
  };
}

}  // namespace mu50
