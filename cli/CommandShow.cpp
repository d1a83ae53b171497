/*
 * Loads a project file, or a version of it from an archive, and prints it either as text or as a
 * JSON document. When the load fails, its exit status is returned unchanged.
 */
#include <iostream>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ProjectFileLoad.h"
#include "fleet/ProjectReport.h"
#include "project/MU50Project.h"

namespace qt40::cli {

int RunShowCommand(const CShowOptions& options, CTerminalFrontEnd& frontEnd) {
  CMU50Project project;
  if (int exit = LoadProjectForCommand(options.strFile, project, frontEnd, options.strArchive); exit != 0) return exit;
  CReportOptions report{options.strFile, options.bRevealPassword};
  if (options.bJson)
    WriteJsonDocument(std::cout, ProjectJson(project, report));
  else
    WriteProjectText(std::cout, project, report);
  return FinishStandardOutput(frontEnd, kExitOk);
}

}  // namespace qt40::cli
