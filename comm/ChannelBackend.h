#pragma once
// What the channel needs of a protocol: open, close and one request. The
// channel picks one backend per open (ISO 1745 or the Modbus mapping) and
// hands it the settings it needs with each call, so no backend reads the
// channel itself.

#include <cstdint>

// The channel's settings fields, as one call sees them.
struct CLinkSettings {
  int16_t ComPort = 0;
  int16_t Baudrate = 9600;
  uint16_t DataBits = 7;
  uint16_t DriverFlag = 1;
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
  // Closes whatever the backend still holds; for the channel's destructor.
  virtual void Release() = 0;
};

// 16-bit settings travel to the drivers as 32-bit values without sign.
inline uint32_t WidenSetting(int16_t value) { return static_cast<uint16_t>(value); }
inline uint32_t WidenSetting(uint16_t value) { return value; }
