#pragma once
// The core's names as the tool's own: every command talks to a channel,
// runs the device procedures and works on lines through the fleet.

namespace qt40::comm {}
namespace qt40::project {}
namespace qt40::fleet {}

namespace qt40::cli {
using namespace qt40::comm;
using namespace qt40::project;
using namespace qt40::fleet;
}  // namespace qt40::cli
