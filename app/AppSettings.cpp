/*
 * Copies four channel fields from the settings store into the channel, and copies the channel and
 * the language index back. WriteExitSettings sets all values in memory first, then writes them out
 * with one flush.
 */
#include "app/AppSettings.h"

#include <cstdint>

#include "comm/Communication.h"
#include "platform/SettingsStore.h"

namespace {

// The channel's fields are 16 bits wide: a stored value keeps its low 16 bits,
// taken as a signed number.
int16_t LowWord(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

// A missing entry yields defaultValue. A stored 65535 comes back as -1, and 70000 comes back as
// 4464 (70000 - 65536).
int16_t ReadField(const char* entry, int defaultValue) {
  return LowWord(qt40::SettingsStore().GetProfileInt(qt40::kSettingsSection, entry, defaultValue));
}

}  // namespace

void ReadCommunicationSettings(CCommunication& communication) {
  communication.ComPort = ReadField("ComPort", 0);
  communication.Baudrate = ReadField("Baudrate", 9600);
  communication.Address = ReadField("Address", 0);
  communication.ComType = ReadField("ComType", 0);
}

void SetExitSettings(const CCommunication& communication, int languageIndex) {
  qt40::CSettingsStore& store = qt40::SettingsStore();
  const char* section = qt40::kSettingsSection;
  store.SetProfileInt(section, "Language", languageIndex);
  store.SetProfileInt(section, "ComPort", communication.ComPort);
  store.SetProfileInt(section, "Baudrate", communication.Baudrate);
  store.SetProfileInt(section, "Address", communication.Address);
  store.SetProfileInt(section, "DownloadAddress", communication.DownloadAddress);
  store.SetProfileInt(section, "ComType", communication.ComType);
}

bool WriteExitSettings(const CCommunication& communication, int languageIndex) {
  SetExitSettings(communication, languageIndex);
  // The flush comes only after all six values are set, so the file receives them together or not
  // at all.
  return qt40::SettingsStore().Flush();
}
