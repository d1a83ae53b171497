/*
 * Finds the per-user configuration folder and reads settings files straight from disk into a
 * wxFileConfig, with no caching. ConfigFolder is the base that ProgramSettingsFilePath builds on.
 * ReadSettingsFileValue loads the file anew through ReadSettingsFile on every call, so any thread
 * may use these functions without sharing state.
 */
#include "platform/SettingsFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "platform/SafeFile.h"

namespace qt40 {

std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative value is invalid and ignored.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to the account's home from the password database, and to
  // /tmp when that lookup fails.
  if (!home || !home[0]) {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw ? pw->pw_dir : "/tmp";
  }
  // For example, HOME=/home/u gives /home/u/.config.
  return std::string(home) + "/.config";
}

std::string ProgramSettingsFilePath() {
  return ConfigFolder() + "/" + kCompanyKey + "/" + kDesktopProgramName + ".ini";
}

std::unique_ptr<wxFileConfig> ReadSettingsFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  // Whatever ends up in bytes is parsed; an empty buffer gives a configuration with no entries.
  ReadWholeFile(path, bytes);
  // A damaged file is read as far as it makes sense; its complaints are not
  // the user's business.
  wxLogNull quiet;
  wxMemoryInputStream input(bytes.data(), bytes.size());
  auto config = std::make_unique<wxFileConfig>(input, wxConvAuto());
  // Values containing $ are returned as written rather than having environment variables expanded.
  config->SetExpandEnvVars(false);
  return config;
}

std::string ReadSettingsFileValue(const std::string& path, const std::string& section, const std::string& entry) {
  std::unique_ptr<wxFileConfig> config = ReadSettingsFile(path);
  wxLogNull quiet;
  wxString text;
  // The key is absolute, e.g. "/Settings/Port", so the config's current path does not matter; a
  // missing entry gives an empty string.
  if (!config->Read(wxString::FromUTF8("/" + section + "/" + entry), &text)) return {};
  return std::string(text.utf8_str());
}

}  // namespace qt40
