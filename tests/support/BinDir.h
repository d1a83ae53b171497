#pragma once
// Where the built programs, libraries and resource modules are.

#include <string>

namespace qt40test {

// The bin folder of the build (QT40_BIN_DIR, set by CTest), else the
// current folder, which is where CTest runs every suite.
std::string BinDir();
// A file of the bin folder, e.g. BinFile("QT40L2g.so").
std::string BinFile(const std::string& name);

}  // namespace qt40test
