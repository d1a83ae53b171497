#pragma once
// The line the calling thread works on, put before the direction of each
// frame a trace shows, so that the frames of lines served at the same time
// can be told apart.

#include <string>

namespace qt40::fleet {

// empty: none.
void SetThreadTraceLabel(std::string label);
const std::string& ThreadTraceLabel();

}  // namespace qt40::fleet
