/*
 * Maps libmodbus errno values and device exception codes to driver statuses through one table.
 * StatusOfException turns an exception code into libmodbus's errno for it and reuses the same
 * lookup, so both paths agree.
 */
#include "drivers/fldcom/FcStatus.h"

#include <modbus/modbus.h>

#include <cerrno>

#include "drivers/fldcom/fldcom.h"

namespace qt40 {
namespace {

struct CErrnoStatus {
  int error;
  uint16_t status;
};

constexpr CErrnoStatus kTable[] = {
    {EMBXILFUN, FC_ERR_ILLEGAL_FUNCTION},
    {EMBXILADD, FC_ERR_ILLEGAL_ADDRESS},
    {EMBXILVAL, FC_ERR_ILLEGAL_VALUE},
    {EMBXSFAIL, FC_ERR_DEVICE_FAILURE},
    {EMBXACK, FC_ERR_ACKNOWLEDGE},
    {EMBXSBUSY, FC_ERR_BUSY},
    {EMBXNACK, FC_ERR_NAK},
    {EMBXMEMPAR, FC_ERR_MEMORY_PARITY},
    {EMBXGPATH, FC_ERR_GATEWAY_PATH},
    {EMBXGTAR, FC_ERR_GATEWAY_TARGET},
    {EMBBADCRC, FC_ERR_CRC},
    {EMBBADDATA, FC_ERR_BAD_DATA},
    {EMBBADEXC, FC_ERR_BAD_EXCEPTION},
    {EMBUNKEXC, FC_ERR_UNKNOWN_EXCEPTION},
    {EMBMDATA, FC_ERR_TOO_MANY},
    {EMBBADSLAVE, FC_ERR_BAD_SLAVE},
    {ETIMEDOUT, FC_ERR_TIMEOUT},
    {EINVAL, FC_ERR_ARGUMENT},
};

}  // namespace

// A linear search; any errno absent from the table becomes FC_ERR_IO.
uint16_t StatusOfModbusErrno(int error) {
  for (const CErrnoStatus& entry : kTable)
    if (entry.error == error) return entry.status;
  return FC_ERR_IO;
}

uint16_t StatusOfException(uint8_t code) {
  // Zero, the code libmodbus marks as not defined, and codes at or beyond the end of its list
  // become FC_ERR_UNKNOWN_EXCEPTION.
  if (code == 0 || code >= MODBUS_EXCEPTION_MAX || code == MODBUS_EXCEPTION_NOT_DEFINED)
    return FC_ERR_UNKNOWN_EXCEPTION;
  return StatusOfModbusErrno(MODBUS_ENOBASE + code);
}

}  // namespace qt40
