#pragma once
// The channel's Modbus path: text requests carried out as register accesses
// through the Modbus driver, with answers composed in the forms the device
// procedures parse.

#include <cstdint>
#include <string>

#include "comm/ChannelBackend.h"
#include "protocol/ModbusTables.h"

enum class EModbusDirection { Read, Write };

class CModbusMapping final : public CChannelBackend {
public:
  // handle and busy: the channel's ModbusHandle and Busy, kept up to date here.
  CModbusMapping(uint32_t& handle, int32_t& busy) : m_nHandle(handle), m_nBusy(busy) {}

  // Opens the Modbus port (port 9 becomes the simulated device's port 18
  // with flag 1); 0 or COMM_ERR_PORT.
  int Open(const CLinkSettings& link) override;
  int Close() override;
  // Opens the port first when none is held; uses Busy as the re-entrance guard.
  int Request(const CLinkSettings& link, const char* request, char* answer, int bufferSize,
              int16_t* answerLength, int blockIndex) override;
  void Release() override;

private:
  struct CParsedRequest;
  int Write(const CParsedRequest& parsed, char* answer, int bufferSize, int16_t* answerLength);
  int Read(const CParsedRequest& parsed, char* answer, int bufferSize, int16_t* answerLength);
  int TransferBlock(uint32_t slave, const char* command, uint8_t* area, uint8_t& words,
                    uint16_t& driverStatus);

  uint32_t& m_nHandle;
  int32_t& m_nBusy;
};

// A nonzero driver status as a status of the channel.
int MapModbusError(uint16_t driverStatus, EModbusDirection direction);

// How a stored text written over Modbus reads back: a device register holds
// a 16-bit integer (a value above 32767 reads as negative), a block
// parameter an IEEE single that the read spells with three decimals; block
// texts travel unchanged. A text the mapping cannot write is returned as it is.
std::string ModbusReadBackText(const std::string& text);
