#pragma once
// COM1..COM8 to the devices they stand for: the section "Ports" of the
// program's settings file as it is on disk (read on every use, from any
// thread), else /dev/ttyS0../dev/ttyS7. Names with a
// provider of their own (the simulated device, line servers) are the line
// providers' business.

#include <cstdint>
#include <optional>
#include <string>

namespace qt40 {

// "COM<index+1>".
std::string ComPortName(int index);

// The index of a COM name: "COM1" (any case) gives 0, "COM12" 11, "COM0"
// -1; nullopt for a name that is not "COM" and a number.
std::optional<int> ComIndexOfName(const std::string& name);

// COM1..COM8 (0..7): settings section "Ports", values "COM1".."COM8" when
// present, else /dev/ttyS0../dev/ttyS7; nullopt for any other index.
std::optional<std::string> ComPortDevicePath(int index);

// The file of the one port map that the program and the command-line tool
// share: the desktop program's settings file, which the settings store
// writes.
std::string PortMapFilePath();

// The value "COMn" of section "Ports" for COM1..COM8 (0..7), trimmed; empty
// when unset.
std::string ConfiguredComPath(uint32_t port);

// The value "COMnRS485" of section "Ports" for COM1..COM8 (0..7), trimmed;
// empty when unset (see Rs485Settings.h).
std::string ConfiguredComRs485(uint32_t port);

// The first of COM1..COM8 (0..7) whose device is path; nullopt for none.
std::optional<int> ComIndexOfDevicePath(const std::string& path);

}  // namespace qt40
