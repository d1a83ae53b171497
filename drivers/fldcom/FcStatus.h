#pragma once
// The driver's statuses for every failure libmodbus or the device reports,
// in one table (those the channel tells apart are in fldcom.h).

#include <cstdint>

namespace qt40 {

enum : uint16_t {
  FC_ERR_HANDLE = 0x2003,      // no open port under this handle
  FC_ERR_ARGUMENT = 0x2004,    // a register range or text the protocol cannot carry
  FC_ERR_ILLEGAL_FUNCTION = 0x2010,
  FC_ERR_ILLEGAL_ADDRESS = 0x2011,
  FC_ERR_ILLEGAL_VALUE = 0x2012,
  FC_ERR_DEVICE_FAILURE = 0x2015,
  FC_ERR_ACKNOWLEDGE = 0x2016,
  FC_ERR_MEMORY_PARITY = 0x2017,
  FC_ERR_GATEWAY_PATH = 0x2018,
  FC_ERR_GATEWAY_TARGET = 0x2019,
  FC_ERR_BAD_DATA = 0x201A,    // an answer that does not fit the request
  FC_ERR_BAD_EXCEPTION = 0x201B,
  FC_ERR_UNKNOWN_EXCEPTION = 0x201C,
  FC_ERR_TOO_MANY = 0x201D,
  FC_ERR_BAD_SLAVE = 0x201E,   // an answer from another slave
};

// A libmodbus errno (exceptions included) as a driver status.
uint16_t StatusOfModbusErrno(int error);
// An exception code of the device as a driver status.
uint16_t StatusOfException(uint8_t code);

}  // namespace qt40
