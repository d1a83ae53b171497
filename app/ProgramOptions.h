#pragma once
// The options the desktop program answers on the terminal before any window
// or display is needed: --version and --help. Anything else that looks like
// an option is a usage error; the only argument is an optional project file.

#include <iosfwd>
#include <string>

namespace qt40 {

// The program goes on to its windows.
constexpr int kProgramContinues = -1;

// The exit status when an option was answered (0) or is wrong (2); else
// kProgramContinues.
int AnswerProgramOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// "3.0.100": the first three numbers of the version block of a program file,
// the block the about box shows; empty when the file carries none.
std::string ProgramVersionNumber(const std::string& programFilePath);

}  // namespace qt40
