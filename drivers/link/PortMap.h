#pragma once
// Port numbers of the channel to device paths: COM1..COM8 (0..7) from the
// settings, and any port to a path the command-line tool hands over. Ports
// with a provider of their own (the simulated device) are the line
// providers' business.

#include <cstdint>
#include <optional>
#include <string>

namespace qt40 {

// The path handed over with SetPortPath for port, if any.
std::optional<std::string> PortPathOverride(uint32_t port);

// COM1..COM8: settings section "Ports", values "COM1".."COM8" when present,
// else /dev/ttyS0../dev/ttyS7; nullopt for any other port number.
std::optional<std::string> ComPortDevicePath(uint32_t port);

// The desktop program's settings file, which holds the one port map that
// the program and the command-line tool share:
// "$XDG_CONFIG_HOME/Orvanto GmbH/QT40_new.ini", ~/.config when the variable
// is unset or relative (the XDG rules make a relative value invalid); empty
// without either.
std::string PortMapFilePath();

// The value "COMn" of section "Ports" for COM1..COM8 (0..7), trimmed; empty
// when unset.
std::string ConfiguredComPath(uint32_t port);

// Lets the command-line tool hand a device path for a port number
// (an empty path removes it).
void SetPortPath(uint32_t port, const std::string& path);

}  // namespace qt40
