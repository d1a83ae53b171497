/*
 * Maps COM names to device paths through section "Ports" of the program's settings file, read
 * afresh on every call. ComIndexOfName and ComPortName convert between names and zero-based
 * indexes. ComPortDevicePath falls back to /dev/ttyS<index> when the trimmed value is empty.
 */
#include "drivers/link/PortMap.h"

#include <strings.h>

#include <charconv>
#include <climits>
#include <cstdlib>

#include "drivers/link/Rs485Settings.h"
#include "platform/SettingsFile.h"

namespace qt40 {
namespace {

constexpr int kComPorts = 8;

}  // namespace

std::string ComPortName(int index) { return "COM" + std::to_string(index + 1); }

std::optional<int> ComIndexOfName(const std::string& name) {
  if (name.size() < 4 || strncasecmp(name.c_str(), "COM", 3) != 0) return std::nullopt;
  const char* first = name.data() + 3;
  const char* last = name.data() + name.size();
  long long number = 0;
  auto [end, ec] = std::from_chars(first, last, number);
  // The lower bound keeps number - 1 within int. "COM0" passes and gives -1; "COM+1" fails because
  // from_chars takes no plus sign, and "COM 1" fails on the space.
  if (ec != std::errc() || end != last || number < INT_MIN + 1 || number > INT_MAX) return std::nullopt;
  return static_cast<int>(number - 1);
}

std::string PortMapFilePath() { return ProgramSettingsFilePath(); }

namespace {

std::string PortsValue(const std::string& key) {
  std::string value = ReadSettingsFileValue(PortMapFilePath(), "Ports", key);
  const size_t begin = value.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  // Only spaces and tabs are trimmed, at both ends: " /dev/ttyUSB0\t" gives "/dev/ttyUSB0".
  return value.substr(begin, value.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

std::string ConfiguredComPath(uint32_t port) { return PortsValue(ComPortName(static_cast<int>(port))); }

std::string ConfiguredComRs485(uint32_t port) { return PortsValue(ComRs485Key(static_cast<int>(port))); }

std::optional<int> ComIndexOfDevicePath(const std::string& path) {
  for (int index = 0; index < kComPorts; ++index)
    if (ComPortDevicePath(index) == path) return index;
  return std::nullopt;
}

std::optional<std::string> ComPortDevicePath(int index) {
  if (index < 0 || index >= kComPorts) return std::nullopt;
  std::string path = ConfiguredComPath(static_cast<uint32_t>(index));
  if (path.empty()) path = "/dev/ttyS" + std::to_string(index);
  return path;
}

}  // namespace qt40
