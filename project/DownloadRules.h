#pragma once
// Which texts of a project the download leaves out for a device: the
// device's own address and speed unless the user asked to transmit them, and
// what a device below operating version 5 does not take. The download and
// the check of what a device holds after it judge by this one rule.

#include <string>

namespace qt40::project {

// Whether a text of the system list is held back from a device of that
// operating version and hardware variant; transmitAddress: the check box
// "Transmit address and transm.speed".
bool IsHeldBackText(const std::string& text, int opVersion, int hwVariant, bool transmitAddress);

}  // namespace qt40::project
