#pragma once
// What a device must hold after a download of a project: the texts the
// download sends, as the device reads them back, and the password settings
// when the project carries a password. What the download leaves out (the
// device's address and speed unless transmitted, the texts a device below
// operating version 5 does not take) is compared on neither side; the
// identity and what only the file keeps (the same-password flag, the
// reserved data) are not compared either.

#include <ostream>

#include "fleet/JsonDocument.h"
#include "fleet/CoreNames.h"

namespace qt40::project {
class CMU50Project;
}

namespace qt40::fleet {

struct CVerifyRules {
  bool bTransmitAddress = false;  // address and speed were (or would be) sent
  bool bModbus = false;           // read back over Modbus: registers spell values their own way
  bool bRevealPassword = false;   // show both passwords when they differ
};

// Writes the differences as diff does ("- " the project, "+ " the device);
// true when there are any. device: identity and engineering as an upload read
// them (the password is the one the device accepted).
bool WriteVerifyDiff(std::ostream& out, const CMU50Project& file, const CMU50Project& device,
                     const CVerifyRules& rules);

// The same differences in the shape of diff --json (a the project, b the
// device), without its format and file names.
CJson VerifyDiffJson(const CMU50Project& file, const CMU50Project& device, const CVerifyRules& rules);

}  // namespace qt40::fleet
