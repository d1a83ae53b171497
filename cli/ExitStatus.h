#pragma once
// Exit statuses of qt40: one value per kind of failure, so that scripts can
// tell a missing cable from a refused device or a wrong password.

#include "comm/Outcome.h"

namespace qt40::cli {

enum ExitStatus : int {
  kExitOk = 0,
  kExitDifferent = 1,     // diff: the engineerings differ; verify: the device does not hold the project
  kExitUsage = 2,         // unknown command, bad option or value
  kExitPort = 3,          // the port cannot be opened
  kExitCommunication = 4, // a request failed (no answer, NAK, driver error)
  kExitRefused = 5,       // the device refused the download or does not fit the project
  kExitCancelled = 6,     // no password was given for a protected device
  kExitPassword = 7,      // wrong password, or the device blocked further attempts
  kExitFile = 8,          // a project file cannot be read or written
};

// The exit status for the outcome of the channel or a device procedure, by its kind.
int ExitStatusOf(const comm::COutcome& outcome);

// The list of exit statuses for the help text.
const char* ExitStatusHelp();

}  // namespace qt40::cli
