/*
 * Finds a serial port's USB details in sysfs. The device path is reduced to its kernel tty name,
 * and that tty's device link is followed under the sysfs root. From there the walk climbs to the
 * nearest folder holding idVendor and reads the identity attributes there, while the latency timer
 * comes from the usb-serial bus folder. UsbSerialSummary and LatencyTimerHint turn the result into
 * text for people.
 */
#include "drivers/link/UsbSerialInfo.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qt40 {
namespace {

namespace fs = std::filesystem;

// The first line of a sysfs attribute, without the blanks around it; empty
// when there is no such file.
std::string Attribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  // Only spaces, tabs and carriage returns are trimmed: "  0403" gives "0403", and a line of
  // blanks alone gives empty.
  const size_t begin = line.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  return line.substr(begin, line.find_last_not_of(" \t\r") - begin + 1);
}

std::optional<int> NumberAttribute(const fs::path& file) {
  const std::string text = Attribute(file);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "16 ms" stops the parse at the space and gives nullopt, as
  // does an empty or missing file.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The name of the kernel's tty behind path: "ttyUSB0" for /dev/ttyUSB0 and
// for a by-id link to it.
std::string TtyName(const std::string& path) {
  std::error_code error;
  // A path that cannot be resolved (not there, or a bare name) falls back to its own last
  // component.
  fs::path real = fs::canonical(path, error);
  return (error ? fs::path(path) : real).filename().string();
}

}  // namespace

std::string SysfsRoot() {
  const char* root = std::getenv("QT40_SYSFS_ROOT");
  return root && *root ? root : "/sys";
}

std::optional<CUsbSerialInfo> ReadUsbSerialInfo(const std::string& path) {
  const std::string name = TtyName(path);
  // A path ending in a slash has an empty filename, and "." or ".." would aim the lookup at the
  // tty class folder or above instead of at one tty.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  std::error_code error;
  // The root is made canonical so the upward walk can compare against the canonical device path.
  const fs::path root = fs::canonical(SysfsRoot(), error);
  if (error) return std::nullopt;
  const fs::path device = fs::canonical(root / "class" / "tty" / name / "device", error);
  if (error) return std::nullopt;
  // The USB device is the nearest folder above the port with a vendor id
  // (the port hangs below one of its interfaces).
  fs::path usb;
  // The walk ends at the sysfs root or at the filesystem root, whose path has no relative part, so
  // it cannot climb forever.
  for (fs::path at = device; at != root && at.has_relative_path(); at = at.parent_path()) {
    if (fs::exists(at / "idVendor", error)) {
      usb = at;
      break;
    }
  }
  if (usb.empty()) return std::nullopt;

  CUsbSerialInfo info;
  // A missing driver link only leaves driver empty; the rest is still read.
  if (fs::path driver = fs::canonical(device / "driver", error); !error) info.driver = driver.filename().string();
  info.vendorId = Attribute(usb / "idVendor");
  info.productId = Attribute(usb / "idProduct");
  info.manufacturer = Attribute(usb / "manufacturer");
  info.product = Attribute(usb / "product");
  info.serial = Attribute(usb / "serial");
  const fs::path timer = root / "bus" / "usb-serial" / "devices" / name / "latency_timer";
  info.latencyTimerMs = NumberAttribute(timer);
  // The file is recorded only when its content parsed as a number, so the hint never names a file
  // that gave nothing.
  if (info.latencyTimerMs) info.latencyTimerFile = timer.string();
  return info;
}

std::string UsbSerialSummary(const CUsbSerialInfo& info) {
  // Without a driver the text begins "USB 0403:6001"; with one, "ftdi_sio, USB 0403:6001".
  std::string text = info.driver.empty() ? std::string("USB") : info.driver + ", USB";
  text += " " + info.vendorId + ":" + info.productId;
  for (const std::string* part : {&info.manufacturer, &info.product})
    if (!part->empty()) text += " " + *part;
  if (!info.serial.empty()) text += " serial " + info.serial;
  if (info.latencyTimerMs) text += ", latency timer " + std::to_string(*info.latencyTimerMs) + " ms";
  return text;
}

std::string LatencyTimerHint(const CUsbSerialInfo& info) {
  if (!SlowLatencyTimer(info)) return {};
  const std::string ms = std::to_string(*info.latencyTimerMs);
  return "The adapter holds every answer back up to " + ms +
         " ms. While a transfer uses the port, its driver is asked for low-latency mode; where it does "
         "not grant that, set the timer to 1 ms as root: echo 1 > " + info.latencyTimerFile;
}

}  // namespace qt40
