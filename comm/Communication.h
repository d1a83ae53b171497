#pragma once
// The channel: a front end's path to the devices of one line, over the ISO
// 1745 driver or, through the Modbus mapping, the Modbus driver. Each front
// end owns its channels (the desktop program one, qt40 one per command and
// per line); a procedure gets the channel it talks over when it is made.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "comm/ChannelBackend.h"
#include "comm/ChannelStatus.h"
#include "comm/LineSilence.h"
#include "comm/Outcome.h"

namespace qt40::comm {

class CCommunication {
public:
  CCommunication();
  virtual ~CCommunication();
  CCommunication(const CCommunication&) = delete;
  CCommunication& operator=(const CCommunication&) = delete;

  // Settings, written by the front end (start-up, the parameters dialog, the
  // options of a command) before a procedure runs.
  std::string Port = "COM1";  // as the user named it (CLinkSettings::Port)
  int16_t Address = 0;
  int16_t Baudrate = 9600;
  uint16_t DataBits = 7;
  int16_t TimeOut = 2000;
  int16_t ComType = 0;  // 0 = ISO 1745, 1 = Modbus
  // Milliseconds of silence kept on the line between the last byte of one
  // exchange (its answer, or its request when the device stayed silent for
  // the whole time-out) and the next request; 0 sends at once. A multi-drop
  // line needs it: a device may miss a request that follows the previous
  // exchange too closely.
  int16_t RequestGap = 0;

  std::string LastRequest;
  std::string LastAnswer;

  COutcome Open();
  // The open before a password exchange: the link repeats nothing, so a
  // password never reaches the device twice.
  COutcome OpenWithoutRepeats();
  COutcome Close();
  // command: without the "MU" prefix and the address. blockIndex: the
  // position of the addressed function block for the Modbus mapping, -1 for none.
  COutcome Request(const char* command, std::string& answer, int blockIndex);
  void GetErrorText(std::string& text, int status) const;
  void ShowError(int status) const;
  void ShowError(const COutcome& outcome) const { ShowError(outcome.Status()); }

  // A stop of the transfer under way: every open and request from now on is
  // not carried out and ends as EOutcome::Stopped (the exchange in progress
  // completes), so the procedure ends at its next step and lets go of the port. Safe from any
  // thread; lasts until ClearStop.
  void RequestStop() { m_bStop.store(true, std::memory_order_relaxed); }
  void ClearStop() { m_bStop.store(false, std::memory_order_relaxed); }
  bool StopRequested() const { return m_bStop.load(std::memory_order_relaxed); }

  // Whether the backend in use holds an open port.
  bool IsOpen() const;
  // Whether a Modbus driver call is under way.
  bool Busy() const;
  // The settings a backend gets for one call.
  CLinkSettings LinkSettings(uint16_t driverFlag = 1) const;

private:
  COutcome OpenWithFlag(uint16_t driverFlag);
  // The backend Open chose; without an Open, the one ComType names. Forgotten
  // once Close has let go of the port, so the next command chooses afresh.
  CChannelBackend& Backend();

  std::unique_ptr<CChannelBackend> m_pIso1745;
  std::unique_ptr<CChannelBackend> m_pModbus;
  CChannelBackend* m_pBackend = nullptr;
  std::string m_strSent;  // the request as sent; kept so that its room is reused
  CLineSilence m_xSilence;  // for RequestGap
  std::atomic<bool> m_bStop{false};
};

}  // namespace qt40::comm
