#pragma once
// The whole command-line tool behind main(): options, front end, dispatch.

namespace qt40::cli {

// Returns the exit status (cli/ExitStatus.h).
int RunCli(int argc, char** argv);

}  // namespace qt40::cli
