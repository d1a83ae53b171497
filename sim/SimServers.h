#pragma once
// The two line protocols of the simulated device, each serving one CSimDevice
// on an open file descriptor (a serial device or the device side of a
// pseudo-terminal) until asked to stop.

#include <atomic>
#include <string>

namespace mu50 {

class CSimDevice;

// An injected fault: at the K-th request the device answers (1-based count of
// requests since serving began).
enum class FaultKind { None, NoAnswer, Nak, BadBcc, ModbusException };
struct CFault {
  FaultKind kind = FaultKind::None;
  int atRequest = 0;
  int exceptionCode = 6;  // for ModbusException
  // How far the fault reaches: NoAnswer, Nak and ModbusException hit the
  // requests K .. K+count-1; BadBcc corrupts the first count sendings of the
  // K-th request's answer (a NAK from the master asks for it again).
  int count = 1;
};

struct CServeOptions {
  int address = 0;       // the device's own address; frames for others are ignored
  bool anyAddress = false;  // answer every address (a device alone on its line)
  int baud = 9600;       // for pacing
  bool pace = false;     // hold each byte for its time on the wire
  bool log = false;      // each request and answer on standard error
  CFault fault;
};

// Both return when stop becomes true (checked at least every 50 ms) or the
// line is gone; the descriptor stays open (the caller owns it).
void ServeIso1745(CSimDevice& device, int fd, const CServeOptions& options,
                  const std::atomic<bool>& stop);
void ServeModbus(CSimDevice& device, int fd, const CServeOptions& options,
                 const std::atomic<bool>& stop);

}  // namespace mu50
