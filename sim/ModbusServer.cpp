// Placeholder until the Modbus side of the simulated device is written.
#include "sim/SimServers.h"

#include <chrono>
#include <thread>

namespace mu50 {
void ServeModbus(CSimDevice&, int, const CServeOptions&, const std::atomic<bool>& stop) {
  while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
}  // namespace mu50
