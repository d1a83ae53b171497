#pragma once
// What a user without permission for a serial device can do about it.

#include <string>

namespace qt40 {

// The message for a device that could not be opened for lack of permission:
// the group whose members may use it, or that only its owner may (root,
// usually). Reads the device's owner, group and mode.
std::string PermissionHint(const std::string& path);

}  // namespace qt40
