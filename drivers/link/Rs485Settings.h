#pragma once
// How a serial line drives an RS-485 transceiver that has no automatic
// direction control: the driver raises RTS while it sends (or after), with
// delays around sending. A setting of a port: kept in the port map as
// "COM<n>RS485=rts-on-send,BEFORE,AFTER" beside "COM<n>=path", or given for
// one run of qt40 or mu50sim.

#include <optional>
#include <string>

namespace qt40 {

// The longest delay before or after sending, in ms (the kernel's limit).
inline constexpr int kMaxRs485DelayMs = 100;

struct CRs485Settings {
  bool enabled = false;
  bool rtsOnSend = true;  // RTS high while sending; false: high after sending
  int delayBeforeMs = 0;  // RTS set this long before the first bit
  int delayAfterMs = 0;   // and kept this long after the last
  bool operator==(const CRs485Settings&) const = default;
};

// "rts-on-send" or "rts-after-send"; false for anything else.
bool ParseRs485Mode(const std::string& text, bool& rtsOnSend);
const char* Rs485ModeName(bool rtsOnSend);

// "BEFORE,AFTER" in ms, each 0 to kMaxRs485DelayMs; false with the reason.
bool ParseRs485Delays(const std::string& text, int& before, int& after, std::string& error);

// The port map's value: empty or "off" (not enabled), else
// "MODE[,BEFORE,AFTER]"; nullopt for anything else.
std::optional<CRs485Settings> ParseRs485Value(const std::string& value);
// The value that ParseRs485Value reads back as settings: "off" when not enabled.
std::string Rs485Value(const CRs485Settings& settings);

// The key of a COM entry's setting: "COM1RS485" for index 0.
std::string ComRs485Key(int index);

// The setting of every serial device this process opens, whatever the port
// map says (qt40's --rs485); nullopt: each port's own.
void SetRs485Override(std::optional<CRs485Settings> settings);
std::optional<CRs485Settings> Rs485Override();

}  // namespace qt40
