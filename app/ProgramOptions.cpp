/*
 * Answers the command line in a single pass before any window exists: the first --version or
 * --help prints and gives status 0, while an unknown option or a second file prints usage to err
 * and gives status 2. "--" ends option parsing, so later arguments starting with '-' count as
 * files. The version number comes from the version block of the program's own file, read through
 * the resource module reader.
 */
#include "app/ProgramOptions.h"

#include <memory>
#include <optional>
#include <ostream>

#include "platform/ProgramPath.h"
#include "platform/ResourceModule.h"

namespace qt40 {
namespace {

constexpr int kExitUsage = 2;

void PrintUsage(std::ostream& stream) {
  stream << "Usage: QT40_new [PROJECT.bdg]\n"
            "       QT40_new --help | --version\n"
            "\n"
            "Opens the desktop program for MU50 devices, with the project file when one\n"
            "is given.\n"
            "\n"
            "  -h, --help   show this text and exit\n"
            "  --version    show the program's version and exit\n";
}

}  // namespace

std::string ProgramVersionNumber(const std::string& programFilePath) {
  std::unique_ptr<CResourceModule> module = CResourceModule::ReadFile(programFilePath);
  // When the file can't be read or has no version block, the --version line prints "QT40_new "
  // with nothing after it.
  if (!module) return {};
  std::optional<CFixedFileInfo> info = module->VersionInfo();
  if (!info) return {};
  return std::to_string(info->fileVersion[0]) + "." + std::to_string(info->fileVersion[1]) + "." +
         std::to_string(info->fileVersion[2]);
}

int AnswerProgramOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  int files = 0;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // After "--", an argument such as "-x" is counted as a project file.
    if (!optionsEnd && arg == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && arg == "--version") {
      out << "QT40_new " << ProgramVersionNumber(ProgramFilePath()) << "\n";
      return 0;
    } else if (!optionsEnd && (arg == "--help" || arg == "-h")) {
      PrintUsage(out);
      return 0;
    } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      err << "QT40_new: unknown option '" << arg << "'\n";
      PrintUsage(err);
      return kExitUsage;
    } else if (++files > 1) {
      err << "QT40_new: only one project file can be opened\n";
      PrintUsage(err);
      return kExitUsage;
    }
  }
  return kProgramContinues;
}

}  // namespace qt40
