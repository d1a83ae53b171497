// Linked into the test binaries that talk to "SIM/MU50" without starting a
// front end: they register the simulated device's ports at start, as the
// program and qt40 do.
#include "sim/SimulatedPorts.h"

namespace {

const bool kSimulatedPortsRegistered = (mu50::RegisterSimulatedPorts(), true);

}  // namespace
