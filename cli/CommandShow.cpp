#include <iostream>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ProjectFileLoad.h"
#include "cli/ProjectReport.h"
#include "project/MU50.h"

namespace qt40::cli {

int RunShowCommand(const CShowOptions& options, CTerminalFrontEnd& frontEnd) {
  CMU50 mu50;
  if (int exit = LoadProjectForCommand(options.strFile, mu50, frontEnd); exit != 0) return exit;
  CReportOptions report{options.strFile, options.bRevealPassword};
  if (options.bJson)
    WriteJsonDocument(std::cout, ProjectJson(mu50.m_fileProject, report));
  else
    WriteProjectText(std::cout, mu50.m_fileProject, report);
  return FinishStandardOutput(frontEnd, kExitOk);
}

}  // namespace qt40::cli
