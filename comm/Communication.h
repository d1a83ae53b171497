#pragma once
// The channel: the program's only path to the device, over the ISO 1745
// driver or, through the Modbus mapping, the Modbus driver.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "comm/ChannelBackend.h"
#include "comm/ChannelStatus.h"
#include "comm/LineSilence.h"

class CCommunication {
public:
  CCommunication();
  virtual ~CCommunication();
  CCommunication(const CCommunication&) = delete;
  CCommunication& operator=(const CCommunication&) = delete;

  // Settings fields, written directly by start-up, the parameters dialog and
  // the procedures.
  int16_t ComPort = 0;
  int16_t Address = 0;
  int16_t Baudrate = 9600;
  uint16_t DataBits = 7;
  uint16_t DriverFlag = 1;
  int16_t TimeOut = 2000;
  int16_t DownloadAddress = 0;
  int16_t ComType = 0;  // 0 = ISO 1745, 1 = Modbus
  // Milliseconds of silence kept on the line between the last byte of one
  // exchange (its answer, or its request when the device stayed silent for
  // the whole time-out) and the next request; 0 sends at once. A multi-drop
  // line needs it: a device may miss a request that follows the previous
  // exchange too closely.
  int16_t RequestGap = 0;

  std::string LastRequest;
  std::string LastAnswer;
  int16_t IsoHandle = -1;
  uint32_t ModbusHandle = 0;
  int32_t Busy = 0;

  int Open();
  int Close();
  // command: without the "MU" prefix and the address. blockIndex: the
  // position of the addressed function block for the Modbus mapping, -1 for none.
  int Request(const char* command, std::string& answer, int blockIndex);
  void GetErrorText(std::string& text, int status) const;
  void ShowError(int status) const;

  // The settings fields a backend needs for one call.
  CLinkSettings LinkSettings() const;

private:
  // The backend Open chose; without an Open, the one ComType names. Forgotten
  // once Close has let go of the port, so the next command chooses afresh.
  CChannelBackend& Backend();

  std::unique_ptr<CChannelBackend> m_pIso1745;
  std::unique_ptr<CChannelBackend> m_pModbus;
  CChannelBackend* m_pBackend = nullptr;
  std::string m_strSent;  // the request as sent; kept so that its room is reused
  CLineSilence m_xSilence;  // for RequestGap
};

// The one channel of the program.
extern CCommunication theCommunication;
