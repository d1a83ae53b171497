#include "cli/ExitStatus.h"

#include "comm/ChannelStatus.h"
#include "project/ProcedureStatus.h"

namespace qt40::cli {

int ExitStatusFromProcedure(int status, bool wrongPasswordGiven) {
  switch (status) {
    case PROC_OK: return kExitOk;
    case COMM_ERR_PORT: return kExitPort;
    case PROC_REFUSED: return kExitRefused;
    case PROC_LOGIN_CANCELLED: return wrongPasswordGiven ? kExitPassword : kExitCancelled;
    case PROC_PASSWORDS_BLOCKED: return kExitPassword;
    default: return kExitCommunication;
  }
}

const char* ExitStatusHelp() {
  return "Exit status:\n"
         "  0  success (diff: the engineerings are equal; verify: the device holds the project)\n"
         "  1  diff: the engineerings differ; verify, download --verify: the device does not hold the project\n"
         "  2  usage error (command, option or value)\n"
         "  3  port not available\n"
         "  4  communication failed\n"
         "  5  refused by the device, or the project does not fit the device\n"
         "  6  cancelled: no password given for a protected device\n"
         "  7  wrong password, or too many attempts\n"
         "  8  file error (cannot read or write a project file, or it exists)\n";
}

}  // namespace qt40::cli
