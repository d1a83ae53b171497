/*
 * Converts between the port list's index and the port's name, and moves the communication fields
 * between the settings store and a CCommunication. Reading cuts each stored value to a signed
 * 16-bit field. Writing first sets the values in the store's memory; WriteExitSettings then
 * flushes them to the file.
 */
#include "app/core/AppSettings.h"

#include <strings.h>

#include "comm/Communication.h"
#include "drivers/link/PortMap.h"
#include "platform/SettingsStore.h"

using qt40::comm::CCommunication;

namespace {

constexpr const char* kSimulatedPortName = "SIM";

// The channel's fields are 16 bits wide: a stored value keeps its low 16 bits,
// taken as a signed number.
int16_t LowWord(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

// A stored 65535 keeps 0xFFFF and reads as -1; 70000 keeps 0x1170 and reads as 4464.
int16_t ReadField(const char* entry, int defaultValue) {
  return LowWord(qt40::SettingsStore().GetProfileInt(qt40::kSettingsSection, entry, defaultValue));
}

}  // namespace

std::string PortNameOfListIndex(int index) {
  return index == kSimulatedPortIndex ? kSimulatedPortName : qt40::ComPortName(index);
}

int PortListIndexOfName(const std::string& port) {
  // The comparison ignores case, so "sim" and "Sim" also give 9.
  if (strcasecmp(port.c_str(), kSimulatedPortName) == 0) return kSimulatedPortIndex;
  // A name that ComIndexOfName does not recognise gives -1.
  return qt40::ComIndexOfName(port).value_or(-1);
}

void ReadCommunicationSettings(CCommunication& communication) {
  // The stored index is cut to 16 bits before it becomes a name.
  communication.Port = PortNameOfListIndex(ReadField("ComPort", 0));
  communication.Baudrate = ReadField("Baudrate", 9600);
  communication.Address = ReadField("Address", 0);
  communication.ComType = ReadField("ComType", 0);
}

void SetExitSettings(int comPortIndex, const CCommunication& communication, int16_t downloadAddress,
                     int languageIndex) {
  qt40::CSettingsStore& store = qt40::SettingsStore();
  const char* section = qt40::kSettingsSection;
  store.SetProfileInt(section, "Language", languageIndex);
  store.SetProfileInt(section, "ComPort", comPortIndex);
  store.SetProfileInt(section, "Baudrate", communication.Baudrate);
  store.SetProfileInt(section, "Address", communication.Address);
  store.SetProfileInt(section, "DownloadAddress", downloadAddress);
  store.SetProfileInt(section, "ComType", communication.ComType);
}

bool WriteExitSettings(int comPortIndex, const CCommunication& communication, int16_t downloadAddress,
                       int languageIndex) {
  SetExitSettings(comPortIndex, communication, downloadAddress, languageIndex);
  // The values stay set in memory even when the flush fails.
  return qt40::SettingsStore().Flush();
}
