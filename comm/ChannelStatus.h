#pragma once
// The channel's statuses. 0 is success; the ISO 1745 driver's own codes pass
// through Open, Close and Request unchanged, the Modbus driver's only through
// MapModbusError. The values are those the device procedures and the user
// see, so they never change.

namespace qt40::comm {

enum EChannelStatus : int {
  COMM_OK = 0,
  COMM_ERR_NOT_WRITABLE = -1,     // a write to a value no register table holds, no block text
  COMM_ERR_BAD_VALUE = -2,        // the text after "=" is no number a register can take
  COMM_ERR_BUSY = -3,             // a driver call still running, an overlong block text, device busy
  COMM_ERR_BAD_REQUEST = -4,      // the command does not begin with code, block and index
  COMM_ERR_PORT = -6,             // the port could not be opened
  COMM_ERR_NO_CONNECTION = -7,    // no complete answer within the time-out
  COMM_ERR_NOT_READABLE = -10,    // a read no register table holds, or another driver failure
  COMM_ERR_CRC = -102,            // an answer with a bad check sum
  COMM_ERR_NAK = -105,            // the device refused the request
  COMM_ERR_LENGTH = -107,         // the answer does not fit the answer buffer, or answers another request
  COMM_ERR_READ_REFUSED = -108,   // the device refused a read
  COMM_ERR_NUL_IN_ANSWER = -109,  // an answer with a NUL byte inside its text: no device text
  COMM_ERR_STOPPED = -110,        // a stop was asked for: the request was not sent
};

}  // namespace qt40::comm
