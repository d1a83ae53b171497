#pragma once
// Where a device command takes the password of a protected device from:
// --password-file (a file, a pipe, or "-" for standard input), else
// QT40_PASSWORD, else the prompt on a terminal.

#include <optional>
#include <string>

namespace qt40::cli {

class CTerminalFrontEnd;

// The one line of the password file, without its line end (empty for an
// empty file); "-" reads standard input (without echo on a terminal).
// 0, or kExitFile after the message.
int ReadPasswordFile(const std::string& path, std::string& password, CTerminalFrontEnd& frontEnd);

// The password of --password-file, else of QT40_PASSWORD; none for an empty
// one (sent, it would use up one of the device's limited attempts).
// 0, or the exit status after the message.
int GivenPassword(const std::string& passwordFile, std::optional<std::string>& password,
                  CTerminalFrontEnd& frontEnd);

}  // namespace qt40::cli
