#pragma once
// What the channel needs of a protocol: open, close and one request. The
// channel picks one backend per open (ISO 1745 or the Modbus mapping) and
// hands it the settings of the call; each backend keeps its own handle and
// re-entrance guard.

#include <cstdint>
#include <string>

namespace qt40::comm {

// The channel's settings, as one call sees them.
struct CLinkSettings {
  // As the user named it: "COM1".."COM8" of the port map, "SIM", a device
  // path or "tcp://HOST:PORT".
  std::string Port;
  int16_t Address = 0;
  int16_t Baudrate = 9600;
  uint16_t DataBits = 7;
  uint16_t DriverFlag = 1;  // 0: the link never repeats anything (the password exchange)
  int16_t TimeOut = 2000;
};

class CChannelBackend {
public:
  virtual ~CChannelBackend() = default;

  // 0 or a status of the channel (EChannelStatus) or of the driver.
  virtual int Open(const CLinkSettings& link) = 0;
  virtual int Close() = 0;
  // request: "MU" + two address digits + command. answer holds bufferSize + 1
  // characters: the answer text and its terminating zero.
  virtual int Request(const CLinkSettings& link, const char* request, char* answer, int bufferSize,
                      int16_t* answerLength, int blockIndex) = 0;
  // Whether the backend holds an open port.
  virtual bool IsOpen() const = 0;
  // Whether a driver call of this backend is under way (the Modbus mapping's
  // re-entrance guard; the ISO 1745 side has none).
  virtual bool Busy() const { return false; }
};

// 16-bit settings travel to the drivers as 32-bit values without sign.
inline uint32_t WidenSetting(int16_t value) { return static_cast<uint16_t>(value); }
inline uint32_t WidenSetting(uint16_t value) { return value; }

}  // namespace qt40::comm
