/*
 * Resolves built files from QT40_BIN_DIR when it is set and not empty, else from the current
 * folder.
 */
#include "tests/support/BinDir.h"

#include <cstdlib>
#include <filesystem>

namespace qt40test {

std::string BinDir() {
  const char* dir = std::getenv("QT40_BIN_DIR");
  return dir && *dir ? dir : std::filesystem::current_path().string();
}

// Joins with '/', so the name is taken relative to the bin folder, as in "<bin>/mu50sim".
std::string BinFile(const std::string& name) { return BinDir() + "/" + name; }

}  // namespace qt40test
