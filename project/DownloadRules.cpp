/*
 * Decides by the prefix of a system-list text whether a download leaves it out, given the device's
 * operating version, hardware variant and the transmit-address choice.
 */
#include "project/DownloadRules.h"

namespace qt40::project {

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool IsHeldBackText(const std::string& text, int opVersion, int hwVariant, bool transmitAddress) {
  const bool oldDevice = opVersion < 5;
  if (StartsWith(text, "B2,0,85=")) return oldDevice;
  // Held back without transmitAddress, and even with it when hwVariant is above 999.
  if (StartsWith(text, "72")) return !transmitAddress || hwVariant > 999;
  if (StartsWith(text, "73")) return !transmitAddress;
  if (StartsWith(text, "76") || StartsWith(text, "77") || StartsWith(text, "78")) return oldDevice;
  return false;
}

}  // namespace qt40::project
