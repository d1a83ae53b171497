#pragma once
// Text requests of the channel carried out as Modbus register accesses
// through the Modbus driver, with answers composed in the forms the device
// procedures parse.

#include <cstdint>

#include "protocol/ModbusTables.h"

class CCommunication;

enum class EModbusDirection { Read, Write };

// Opens the Modbus port as the channel's Open does (port 9 becomes the
// simulated device's port 18 with flag 1); 0 or -6.
int OpenModbusPort(CCommunication& channel);

// request: "MU" + two address digits + command. answer must hold
// bufferSize + 1 characters (the answer and its terminating zero).
// Uses the channel's ModbusHandle (opening the port when none is held) and Busy.
int ModbusRequest(CCommunication& channel, const char* request, char* answer, int bufferSize,
                  int16_t* answerLength, int blockIndex);

// A nonzero driver status as a status of the channel.
int MapModbusError(uint16_t driverStatus, EModbusDirection direction);
