#pragma once
// The readable views of a project file: text for people, JSON for scripts.

#include <ostream>
#include <string>

#include "fleet/JsonDocument.h"
#include "fleet/CoreNames.h"

namespace qt40::project {
class CMU50Project;
}
namespace qt40::project {
struct CInfoColumn;
}

namespace qt40::fleet {

struct CReportOptions {
  std::string strFile;          // shown as the file's name
  bool bRevealPassword = false; // the password itself, not only whether one is set
};

// The identity as the info view shows it (file column), the raw identity
// numbers, the password state and flag, and the seven lists.
void WriteProjectText(std::ostream& out, const CMU50Project& project, const CReportOptions& options);
// The same as a document (doc/json.md, "show").
CJson ProjectJson(const CMU50Project& project, const CReportOptions& options);

// The info view's device column for an identity read.
void WriteDeviceInfoText(std::ostream& out, const CMU50Project& device);

// The parts of a document that describe an identity: "info" (the display
// texts of the info view's column) and "identity" (the raw numbers), shared
// by every document that reports a device or a file.
CJson InfoJson(const CInfoColumn& column);
CJson IdentityJson(const CMU50Project& project);
// A device's identity read as every device document gives it: "info" (device
// column), "identity" and "passwordSet"; each null when device is null (the
// identity was not read).
void AddDeviceIdentityJson(CJson& document, const CMU50Project* device);

}  // namespace qt40::fleet
