#pragma once
// The message of a project-file failure as every front end shows it.

#include <string>

namespace qt40::fleet {

// The message for a string id of the project file functions, %1 the path;
// for a denied access to what is no regular file, the reason on a line of
// its own.
std::string FileErrorText(unsigned id, const std::string& path);

}  // namespace qt40::fleet
