#pragma once
// The readable views of a project file: text for people, JSON for scripts.

#include <ostream>
#include <string>

class CMU50Project;

namespace qt40::cli {

struct CReportOptions {
  std::string strFile;          // shown as the file's name
  bool bRevealPassword = false; // the password itself, not only whether one is set
};

// The identity as the info view shows it (file column), the raw identity
// numbers, the password state and flag, and the seven lists.
void WriteProjectText(std::ostream& out, const CMU50Project& project, const CReportOptions& options);
void WriteProjectJson(std::ostream& out, const CMU50Project& project, const CReportOptions& options);

// The info view's device column for an identity read.
void WriteDeviceInfoText(std::ostream& out, const CMU50Project& device);

}  // namespace qt40::cli
