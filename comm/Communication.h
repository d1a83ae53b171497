#pragma once
// The channel: the program's only path to the device, over the ISO 1745
// driver or, through the Modbus mapping, the Modbus driver.

#include <cstdint>
#include <string>

class CCommunication {
public:
  CCommunication() = default;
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
};

// The one channel of the program.
extern CCommunication theCommunication;
