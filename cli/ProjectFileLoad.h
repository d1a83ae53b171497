#pragma once
// Reading a project file for a command, with the message of the desktop
// program when that fails.

#include <string>
#include "cli/CoreNames.h"

namespace qt40::comm {
class CCommunication;
}
namespace qt40::project {
class CMU50;
class CMU50Project;
}

namespace qt40::cli {

class CTerminalFrontEnd;
struct CLinkOptions;

// The name of a project for messages and output: "standard input" for "-".
std::string ShownProjectName(const std::string& path);

// 0, or kExitFile after the message: the file cannot be read, is not a
// project file, or holds no project (0 bytes). "-" reads standard input
// (kExitUsage when it is a terminal). "archive:PORT/ADDRESS[@REV]" reads a
// version of the archive in archiveFolder (empty: the default one)
// (cli/ArchiveSource.h); forDownload refuses one kept without its password,
// which would clear the device's.
int LoadProjectForCommand(const std::string& path, CMU50Project& project, CTerminalFrontEnd& frontEnd,
                          const std::string& archiveFolder = {}, bool forDownload = false);

// The channel set by the link options, then the project read: 0, or the
// exit status after the message.
int PrepareProjectTransfer(const CLinkOptions& link, CCommunication& channel, const std::string& path, CMU50& mu50,
                           CTerminalFrontEnd& frontEnd, const std::string& archiveFolder = {},
                           bool forDownload = false);

}  // namespace qt40::cli
