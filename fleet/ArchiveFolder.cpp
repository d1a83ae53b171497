/*
 * Picks the archive folder: an absolute $XDG_DATA_HOME first, else under $HOME, else under the
 * current directory.
 */
#include "fleet/ArchiveFolder.h"

#include <cstdlib>

namespace qt40::fleet {

std::string DefaultArchiveFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::string(data) + "/qt40/archive";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/qt40/archive";
}

}  // namespace qt40::fleet
