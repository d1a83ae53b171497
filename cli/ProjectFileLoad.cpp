#include "cli/ProjectFileLoad.h"

#include "cli/CliRuntime.h"
#include "cli/ExitStatus.h"
#include "cli/TerminalFrontEnd.h"
#include "project/MU50.h"
#include "project/ProjectFileIo.h"

namespace qt40::cli {

int LoadProjectForCommand(const std::string& path, CMU50& mu50, CTerminalFrontEnd& frontEnd) {
  int projectValid = 0;
  unsigned id = LoadProjectFile(path, mu50, projectValid);
  if (id != 0) {
    frontEnd.WriteLine(FileErrorText(id, path));
    return kExitFile;
  }
  if (!projectValid) {
    frontEnd.WriteLine(path + ": the file is empty and holds no project.");
    return kExitFile;
  }
  return kExitOk;
}

}  // namespace qt40::cli
