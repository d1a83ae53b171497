#pragma once
// Where the program file lives: everything the program loads (resource
// modules, driver and selection libraries, help and label files) is looked up
// beside it.

#include <string>

namespace qt40 {

// Full path of the running program file (/proc/self/exe), or the override set
// with SetProgramFilePath. Empty when it cannot be determined.
std::string ProgramFilePath();

// ProgramFilePath() up to and including its last '/'; empty when there is none.
std::string ProgramDirectory();

// Makes the program file path a given one (tests, the command-line tool);
// an empty path restores the real one.
void SetProgramFilePath(const std::string& path);

// The file name of a path without folder and without its extension
// ("/opt/qt40/QT40_new" -> "QT40_new", "/x/a.b.exe" -> "a.b").
std::string BaseNameWithoutExtension(const std::string& path);

}  // namespace qt40
