#pragma once
// The archive's folder when none is named: $XDG_DATA_HOME/qt40/archive
// (~/.local/share/qt40/archive).

#include <string>

namespace qt40::fleet {

std::string DefaultArchiveFolder();

}  // namespace qt40::fleet
