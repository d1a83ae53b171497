/*
 * Builds a small sysfs-like tree under folder/sys for port listing code: directories for a USB
 * serial adapter behind ttyUSB0, a CDC-ACM board behind ttyACM0 and a built-in UART behind ttyS0,
 * attribute files with their ids, names and a latency timer, and symlinks that link each class/tty
 * entry to its device and each USB interface folder to its driver. Code that follows the "device"
 * and "driver" links of a tty then reaches these files as it would in the real tree. The root path
 * is returned for $QT40_SYSFS_ROOT.
 */
#include "tests/support/FakeSysfs.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace qt40test {

std::string MakeFakeSysfs(const CTempFolder& folder) {
  namespace fs = std::filesystem;
  const fs::path root = folder.File("sys");
  const fs::path ftdi = root / "devices/pci0000:00/usb1/1-1";
  const fs::path acm = root / "devices/pci0000:00/usb1/1-2";
  // create_directories makes every parent too, so the deepest paths are enough to create the
  // device folders above them.
  for (const fs::path& dir : {ftdi / "1-1:1.0/ttyUSB0", acm / "1-2:1.0", root / "devices/platform/serial8250/tty/ttyS0",
                              root / "bus/usb-serial/drivers/ftdi_sio", root / "bus/usb/drivers/cdc_acm",
                              root / "bus/usb-serial/devices/ttyUSB0", root / "class/tty/ttyUSB0",
                              root / "class/tty/ttyACM0", root / "class/tty/ttyS0"})
    fs::create_directories(dir);
  // Each text ends in a newline as sysfs attribute files do, so a reader must strip it before
  // comparing.
  for (const auto& [file, text] : std::vector<std::pair<fs::path, std::string>>{
           {ftdi / "idVendor", "0403\n"}, {ftdi / "idProduct", "6001\n"}, {ftdi / "manufacturer", "FTDI\n"},
           {ftdi / "product", "FT232R USB UART\n"}, {ftdi / "serial", "A9XK2ZQ1\n"},
           {acm / "idVendor", "2341\n"}, {acm / "idProduct", "0043\n"},
           {root / "bus/usb-serial/devices/ttyUSB0/latency_timer", "16\n"}})
    WriteText(file.string(), text);
  // Every link target is a path inside this same tree, so resolving it never leaves the fake root.
  fs::create_directory_symlink(ftdi / "1-1:1.0/ttyUSB0", root / "class/tty/ttyUSB0/device");
  fs::create_directory_symlink(root / "bus/usb-serial/drivers/ftdi_sio", ftdi / "1-1:1.0/ttyUSB0/driver");
  fs::create_directory_symlink(acm / "1-2:1.0", root / "class/tty/ttyACM0/device");
  fs::create_directory_symlink(root / "bus/usb/drivers/cdc_acm", acm / "1-2:1.0/driver");
  fs::create_directory_symlink(root / "devices/platform/serial8250", root / "class/tty/ttyS0/device");
  return root.string();
}

}  // namespace qt40test
