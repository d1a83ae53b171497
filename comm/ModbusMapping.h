#pragma once
// The channel's Modbus path: text requests carried out as register accesses
// through the Modbus driver, with answers composed in the forms the device
// procedures parse.

#include <cstdint>
#include <string>

#include "comm/ChannelBackend.h"
#include "protocol/ModbusTables.h"

namespace qt40::comm {

enum class EModbusDirection { Read, Write };

class CModbusMapping final : public CChannelBackend {
public:
  CModbusMapping() = default;
  ~CModbusMapping() override;
  CModbusMapping(const CModbusMapping&) = delete;
  CModbusMapping& operator=(const CModbusMapping&) = delete;

  // Opens the Modbus port; 0 or COMM_ERR_PORT.
  int Open(const CLinkSettings& link) override;
  int Close() override;
  // Opens the port first when none is held (COMM_ERR_PORT when that fails);
  // a request that arrives while a driver call runs is turned away.
  int Request(const CLinkSettings& link, const char* request, char* answer, int bufferSize,
              int16_t* answerLength, int blockIndex) override;
  bool IsOpen() const override { return m_nHandle != 0; }
  bool Busy() const override { return m_nBusy != 0; }

private:
  struct CParsedRequest;
  int Write(const CParsedRequest& parsed, char* answer, int bufferSize, int16_t* answerLength);
  int Read(const CParsedRequest& parsed, char* answer, int bufferSize, int16_t* answerLength);
  int TransferBlock(uint32_t slave, const char* command, uint8_t* area, uint8_t& words,
                    uint16_t& driverStatus);

  uint32_t m_nHandle = 0;  // the driver's handle; 0 when none is held
  int32_t m_nBusy = 0;     // nonzero while a driver call runs
};

// A nonzero driver status as a status of the channel.
int MapModbusError(uint16_t driverStatus, EModbusDirection direction);

// How a stored text written over Modbus reads back: a device register holds
// a 16-bit integer (a value above 32767 reads as negative), a block
// parameter an IEEE single that the read spells with three decimals; block
// texts travel unchanged. A text the mapping cannot write is returned as it is.
std::string ModbusReadBackText(const std::string& text);

}  // namespace qt40::comm
