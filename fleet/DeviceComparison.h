#pragma once
// The comparison of one device found on a line with a project file: its
// engineering is uploaded into memory and held against the project as
// verify does, without a terminal. The lines of a fleet compare on threads
// of their own, each over its own channel.

#include <cstdint>
#include <string>

#include "fleet/CoreNames.h"
#include "fleet/DeviceScan.h"
#include "fleet/VerifyCompare.h"

namespace qt40::comm {
class CCommunication;
}

namespace qt40::fleet {

enum class EComparison {
  Equal,      // the device holds the project's engineering
  Different,  // it does not (the differences say how)
  Protected,  // password protected, and the project carries no password
  Failed,     // the device could not be read
};

struct CDeviceComparison {
  EComparison result = EComparison::Failed;
  // For Different: "--- <file>", "+++ device at <port>, address <n>", then
  // the differences as verify prints them.
  std::string differences;
  std::string message;  // what the procedures showed, one line
};

struct CComparedProject {
  const CMU50Project* project = nullptr;
  std::string name;  // as the differences name it
  CVerifyRules rules;  // bModbus is taken from the device's protocol
};

// Uploads the device at port over channel (at the answer time-out
// timeOut, keeping the silence gapMs) and compares it with the project.
// The project's own password is offered at the login: a device that
// refuses it differs in its password.
CDeviceComparison CompareFoundDevice(CCommunication& channel, const std::string& port, const CFoundDevice& device,
                                     const CComparedProject& file, int16_t timeOut, int gapMs);

}  // namespace qt40::fleet
