#pragma once
// Reading a project file for a command, with the message of the desktop
// program when that fails.

#include <string>

class CMU50;

namespace qt40::cli {

class CTerminalFrontEnd;

// 0, or kExitFile after the message: the file cannot be read, is not a
// project file, or holds no project (0 bytes).
int LoadProjectForCommand(const std::string& path, CMU50& mu50, CTerminalFrontEnd& frontEnd);

}  // namespace qt40::cli
