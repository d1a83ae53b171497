#pragma once
// A sysfs tree in a temporary folder, laid out as the kernel lays it out, for
// the port lists that read USB adapters from it ($QT40_SYSFS_ROOT).

#include <string>

#include "tests/support/TempFolder.h"

namespace qt40test {

// Below folder/sys: ttyUSB0, an FTDI adapter (ftdi_sio, 0403:6001 "FTDI"
// "FT232R USB UART", serial A9XK2ZQ1) with a latency timer of 16 ms;
// ttyACM0, a CDC-ACM board (cdc_acm, 2341:0043) that tells nothing more and
// has no timer; ttyS0, a built-in UART. Returns the tree's root.
std::string MakeFakeSysfs(const CTempFolder& folder);

}  // namespace qt40test
