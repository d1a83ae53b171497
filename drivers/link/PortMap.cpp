#include "drivers/link/PortMap.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <unistd.h>

#include <wx/fileconf.h>
#include <wx/wfstream.h>

namespace qt40 {
namespace {

constexpr uint32_t kComPorts = 8;

std::mutex& PathMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<uint32_t, std::string>& PathOverrides() {
  static std::map<uint32_t, std::string> paths;
  return paths;
}

}  // namespace

std::string PortMapFilePath() {
  std::string folder;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    folder = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::string(home) + "/.config";
  } else {
    return {};
  }
  return folder + "/Orvanto GmbH/QT40_new.ini";
}

std::string ConfiguredComPath(uint32_t port) {
  std::string file = PortMapFilePath();
  if (file.empty() || access(file.c_str(), R_OK) != 0) return {};
  wxFileInputStream stream(wxString::FromUTF8(file));
  if (!stream.IsOk()) return {};
  wxFileConfig config(stream, wxConvUTF8);
  wxString value;
  wxString key = wxString::Format("/Ports/COM%u", port + 1);
  if (!config.Read(key, &value)) return {};
  value.Trim(true).Trim(false);
  return std::string(value.utf8_str());
}

std::optional<std::string> PortPathOverride(uint32_t port) {
  std::lock_guard lock(PathMutex());
  auto it = PathOverrides().find(port);
  if (it == PathOverrides().end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> ComPortDevicePath(uint32_t port) {
  if (port >= kComPorts) return std::nullopt;
  std::string path = ConfiguredComPath(port);
  if (path.empty()) path = "/dev/ttyS" + std::to_string(port);
  return path;
}

void SetPortPath(uint32_t port, const std::string& path) {
  std::lock_guard lock(PathMutex());
  if (path.empty())
    PathOverrides().erase(port);
  else
    PathOverrides()[port] = path;
}

}  // namespace qt40
