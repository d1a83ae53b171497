/*
 * Loads two project files in order and compares them, writing either a JSON diff document or a
 * header followed by text differences; the exit status tells equal from different.
 */
#include <iostream>
#include <sstream>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "fleet/ProjectDiff.h"
#include "cli/ProjectFileLoad.h"
#include "project/MU50.h"

namespace qt40::cli {

int RunDiffCommand(const CDiffCommandOptions& options, CTerminalFrontEnd& frontEnd) {
  CMU50Project a;
  CMU50Project b;
  if (int exit = LoadProjectForCommand(options.strFileA, a, frontEnd); exit != 0) return exit;
  if (int exit = LoadProjectForCommand(options.strFileB, b, frontEnd); exit != 0) return exit;
  if (options.bJson) {
    const CDiffOptions diffOptions{options.bRevealPassword};
    CJson document =
        ProjectDiffJson(options.strFileA, options.strFileB, a, b, diffOptions);
    // Equality is read from the document's "equal" field before the document is written out.
    const bool equal = document["equal"].get<bool>();
    WriteJsonDocument(std::cout, document);
    return FinishStandardOutput(frontEnd, equal ? kExitOk : kExitDifferent);
  }
  std::ostringstream differences;
  bool differ = WriteProjectDiff(differences, a, b,
                                 CDiffOptions{options.bRevealPassword});
  // Headers are printed only when the projects differ, so equal files print nothing.
  if (differ) std::cout << "--- " << options.strFileA << "\n+++ " << options.strFileB << '\n' << differences.str();
  return FinishStandardOutput(frontEnd, differ ? kExitDifferent : kExitOk);
}

}  // namespace qt40::cli
