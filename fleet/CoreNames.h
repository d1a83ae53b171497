#pragma once
// The core's names as the fleet's own: every line talks to a channel and
// runs the device procedures.

namespace qt40::comm {}
namespace qt40::project {}

namespace qt40::fleet {
using namespace qt40::comm;
using namespace qt40::project;
}  // namespace qt40::fleet
