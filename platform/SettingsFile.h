#pragma once
// Where the per-user settings files lie, and one value read from such a file
// as it is on disk. Stateless, so that the line code reads the port map with
// it from any thread and any library; every write goes through a settings
// store (SettingsStore.h).

#include <memory>
#include <string>

class wxFileConfig;

namespace qt40 {

// The company key of the store, and the desktop program whose settings file
// the program, qt40 and the port map share.
inline constexpr const char* kCompanyKey = "Orvanto GmbH";
inline constexpr const char* kDesktopProgramName = "QT40_new";

// $XDG_CONFIG_HOME, else ~/.config (a relative XDG_CONFIG_HOME is invalid
// and ignored; without HOME the home of the user's account).
std::string ConfigFolder();

// The desktop program's settings file: ConfigFolder()/Orvanto GmbH/QT40_new.ini.
std::string ProgramSettingsFilePath();

// One value of a settings file as it is on disk now, read past any store's
// cache (another program may have written it); empty when the file or the
// value is missing. A damaged file reads as far as it makes sense.
std::string ReadSettingsFileValue(const std::string& path, const std::string& section, const std::string& entry);

// The whole file as a configuration, the same way; a missing or unreadable
// file is an empty one.
std::unique_ptr<wxFileConfig> ReadSettingsFile(const std::string& path);

}  // namespace qt40
