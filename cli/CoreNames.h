#pragma once
// The core's names as the tool's own: every command talks to a channel and
// runs the device procedures.

namespace qt40::comm {}
namespace qt40::project {}

namespace qt40::cli {
using namespace qt40::comm;
using namespace qt40::project;
}  // namespace qt40::cli
