/*
 * Maps the kind of a channel or procedure outcome to the tool's exit status and supplies the
 * exit-status list for the help text. Several kinds share one status: Refused and Incompatible
 * both give 5, Password and Blocked both give 7, and Cancelled and Stopped both give 6. The help
 * text lists the statuses 0 to 8 and has to be kept in step with the enum by hand.
 */
#include "cli/ExitStatus.h"

namespace qt40::cli {

int ExitStatusOf(const comm::COutcome& outcome) {
  using comm::EOutcome;
  switch (outcome.Kind()) {
    case EOutcome::Ok: return kExitOk;
    case EOutcome::Port: return kExitPort;
    case EOutcome::Communication: return kExitCommunication;
    case EOutcome::Refused:
    case EOutcome::Incompatible: return kExitRefused;
    case EOutcome::Cancelled: return kExitCancelled;
    case EOutcome::Password:
    case EOutcome::Blocked: return kExitPassword;
    case EOutcome::File: return kExitFile;
    // Ended on the user's word before the end, as a login without password.
    case EOutcome::Stopped: return kExitCancelled;
  }
  // Reached only for a kind the switch does not list, which is reported as a communication
  // failure.
  return kExitCommunication;
}

const char* ExitStatusHelp() {
  // The numbers here repeat the values of ExitStatus; changing one means changing both.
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
