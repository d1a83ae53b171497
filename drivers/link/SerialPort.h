#pragma once
// One open serial line, closed when the object goes. Both drivers use it.
// Real ports are opened and set up by libserialport; a line it does not know
// (a pseudo-terminal has no entry in the system's port list) is set up with
// termios directly. Reading and writing are the same for both.

#include <cstddef>
#include <cstdint>
#include <string>

#include "drivers/link/Line.h"
#include "drivers/link/LowLatencyMode.h"
#include "drivers/link/Rs485Mode.h"

struct sp_port;

namespace qt40 {

class CSerialPort final : public CLine {
public:
  CSerialPort() = default;
  ~CSerialPort() override;
  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;
  CSerialPort(CSerialPort&& other) noexcept;
  CSerialPort& operator=(CSerialPort&& other) noexcept;

  // Opens the device at baud with dataBits, parity and stopBits (1 or 2), no
  // flow control, and asks for low-latency reception (a refusal is ignored)
  // and for RS-485 mode where rs485 is enabled (a refusal fails the open).
  // The line is this object's alone until it closes: a second open, here or
  // in another program, fails with EBUSY. Returns 0, else the errno of the
  // failure (also noted for LastPortErrorText).
  int Open(const std::string& path, int baud, int dataBits, Parity parity, int stopBits = 1,
           const CRs485Settings& rs485 = {});
  void Close();
  bool IsOpen() const { return m_nFd >= 0; }
  const std::string& Path() const override { return m_strPath; }
  int Fd() const override { return m_nFd; }

  bool Write(const uint8_t* bytes, size_t count) override;
  int Read(uint8_t* bytes, size_t capacity, int timeoutMs) override;
  void DiscardInput() override;
  int CurrentBaudrate() const override;

private:
  int OpenWithTermios(const std::string& path, int baud, int dataBits, Parity parity, int stopBits);
  // The driver modes of the line just set up; on a refusal of RS-485 the
  // line is closed again and the errno returned, with its reason noted.
  int EngageDriverModes(const CRs485Settings& rs485);

  sp_port* m_pPort = nullptr;  // set for a port libserialport opened
  int m_nFd = -1;
  int m_nLockFd = -1;  // holds the lock that keeps other programs of ours off the line
  std::string m_strPath;
  int m_nBaud = 0;
  CLowLatencyMode m_xLowLatency;  // both given back before the line closes
  CRs485Mode m_xRs485;
};

// Keeps the device at path for this process until Release or the end of the
// object: other programs cannot open it, while CSerialPort opens of it in
// this process go on as usual. A command that opens the line several times
// (identity read, then upload) reserves it first, so that no other program
// takes the line in between. Reserve returns 0 (also for a path that is no
// device), else the errno of the failure (EBUSY: another program holds it).
class CLineReservation {
public:
  CLineReservation() = default;
  ~CLineReservation();
  CLineReservation(const CLineReservation&) = delete;
  CLineReservation& operator=(const CLineReservation&) = delete;
  int Reserve(const std::string& path);
  void Release();

private:
  int m_nFd = -1;
  unsigned long m_nDevice = 0;
};

// The reason the last port this thread opened failed, for the user: for a permission
// error it names the group that grants access. Empty after a successful open
// or for failures without a useful hint.
std::string LastPortErrorText();
// Records why path failed to open (errno); the Modbus driver calls it too.
void NotePortOpenError(const std::string& path, int error);
// Records the reason for the user as it is, for lines that are no device.
void NotePortOpenText(std::string text);
// Forgets the reason of an earlier failure: every open starts with this, so a
// failure that returns before reaching the port shows no stale reason.
inline void ClearPortOpenError() { NotePortOpenError({}, 0); }

}  // namespace qt40
