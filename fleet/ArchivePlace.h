#pragma once
// Where a device sits in the engineering archive: a folder per line and, in
// it, one per address. The line is named by the port the user gave, or by
// its /dev/serial/by-id/ name where one reaches the same device, so that a
// device keeps its place when the adapter gets another ttyUSB number.

#include <string>

namespace qt40::fleet {

// The line's name in the archive, as a part of a path ("ttyUSB0",
// "usb-FTDI_FT232R_A1B2-if00-port0", "tcp-host-4001").
std::string ArchiveLineName(const std::string& port);

// "LINE/ADDRESS".
std::string ArchivePlace(const std::string& port, int address);

// The files of a place.
std::string EngineeringPath(const std::string& place);
std::string IdentityPath(const std::string& place);

}  // namespace qt40::fleet
