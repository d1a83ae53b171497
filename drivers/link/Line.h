#pragma once
// One open line to a device, whatever carries it: the drivers send and read
// bytes through this and never ask what is behind it (a serial device, a
// pseudo-terminal of the simulated device, ...). Closed when the object goes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qt40 {

enum class Parity { None, Odd, Even };

class CLine {
public:
  virtual ~CLine() = default;

  // What the line was opened as, for messages.
  virtual const std::string& Path() const = 0;
  // The descriptor, for callers that poll or hand it to libmodbus; -1 when closed.
  virtual int Fd() const = 0;
  // Writes every byte and waits until they have left; false on failure.
  virtual bool Write(const uint8_t* bytes, size_t count) = 0;
  // Waits at most timeoutMs for bytes; returns their count (up to capacity),
  // 0 when none came, -1 when the line failed.
  virtual int Read(uint8_t* bytes, size_t capacity, int timeoutMs) = 0;
  // Drops whatever has been received and not read.
  virtual void DiscardInput() = 0;
  // The speed the line runs at now, 0 when unknown.
  virtual int CurrentBaudrate() const = 0;
  // Why the far end turned the line down before it carried anything (the
  // words of a line server whose line another user holds), for the message
  // of a port that is not available; empty when it did not. Drivers ask
  // after an exchange failed on a line that has not answered yet; a far end
  // that is still saying something is given up to waitMs to finish.
  virtual std::string Refusal(int /*waitMs*/) { return {}; }
};

}  // namespace qt40
