#pragma once
// A version of the engineering archive named as a project source:
// "archive:PORT/ADDRESS[@REV]" (the port as for --port or as the archive
// names its line; REV a commit as git names it, default the newest).

#include <string>

#include "cli/CoreNames.h"

namespace qt40::project {
class CMU50Project;
}

namespace qt40::cli {

class CTerminalFrontEnd;

bool IsArchiveSource(const std::string& source);

// Reads the version into project from the archive in folder (empty: the
// default folder). stripped gets whether it was kept without its password.
// 0, or the exit status after the message.
int LoadArchiveSource(const std::string& source, const std::string& folder, CMU50Project& project, bool& stripped,
                      CTerminalFrontEnd& frontEnd);

}  // namespace qt40::cli
