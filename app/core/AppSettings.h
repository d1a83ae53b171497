#pragma once
// The communication values the program keeps in section "Settings" of the
// settings store: read at start-up, written back by the orderly exit. The
// store keeps the port as its index in the port list of the parameters
// dialog; the channel carries it by name.

#include <cstdint>
#include <string>

namespace qt40::comm {
class CCommunication;
}

// The port list's index of "SIM/MU50", the built-in simulated device.
inline constexpr int kSimulatedPortIndex = 9;

// The port a stored index stands for: 0..7 "COM1".."COM8", 9 "SIM"; any
// other index "COM<index+1>", which reaches no device and no list entry.
std::string PortNameOfListIndex(int index);
// The index the store keeps for a port: "COM<n>" n-1, "SIM" 9; -1 for a
// name that is no entry of the list (a device path, a line server).
int PortListIndexOfName(const std::string& port);

// "ComPort" (0), "Baudrate" (9600), "Address" (0), "ComType" (0), in this
// order, each cut to its low 16 bits. "DownloadAddress" is not read: every
// run starts with the flag clear.
void ReadCommunicationSettings(qt40::comm::CCommunication& communication);

// "Language", "ComPort" (comPortIndex), "Baudrate", "Address",
// "DownloadAddress", "ComType", in this order, each widened with its sign,
// set in the store's memory.
void SetExitSettings(int comPortIndex, const qt40::comm::CCommunication& communication, int16_t downloadAddress,
                     int languageIndex);
// The same, written to the settings file at once, as one: false when that
// failed (the file is then as it was; the store's LastFlushCause tells why).
bool WriteExitSettings(int comPortIndex, const qt40::comm::CCommunication& communication, int16_t downloadAddress,
                       int languageIndex);
