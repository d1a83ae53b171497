#pragma once
// Modbus RTU driver (libfldcom.so) over libmodbus.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Driver statuses besides 0. */
enum {
  FC_ERR_IO = 0x2001,          /* the line failed or is gone (a dropped connection) */
  FC_ERR_PORT = 0x2005,        /* the far end turned the line down (a busy line server) */
  FC_ERR_BUSY = 0x2002,        /* exception 6: device busy */
  FC_ERR_TIMEOUT = 0x2008,     /* no answer */
  FC_ERR_NAK = 0x2013,         /* exception 7: negative acknowledge */
  FC_ERR_CRC = 0x2014,         /* answer with a bad CRC */
  /* other 0x20xx: remaining libmodbus and exception errors */
};

/* port 0..7 = COM1..COM8, 18 = the built-in simulated device; parity 2 = even;
   stopBits 1. Returns a nonzero handle, 0 on failure. */
uint32_t FcOpenPort(uint32_t port, uint32_t baud, uint32_t parity, uint32_t dataBits,
                    uint32_t stopBits, uint32_t flag, int32_t timeoutMs);
/* The same for a port by name: "COM1".."COM8" of the port map, a name a
   port provider serves ("SIM", "tcp://HOST:PORT") or a device path. */
uint32_t FcOpenNamedPort(const char* port, uint32_t baud, uint32_t parity, uint32_t dataBits,
                         uint32_t stopBits, uint32_t flag, int32_t timeoutMs);
uint16_t FcClosePort(uint32_t handle);
/* Function 3: count registers from firstRegister into 2*count bytes, high byte first. */
uint16_t FcRead(uint32_t handle, uint32_t slave, uint32_t firstRegister, uint32_t count,
                uint8_t* bytes);
/* Function 16: count registers from 2*count bytes, high byte first. */
uint16_t FcWrite(uint32_t handle, uint32_t slave, uint32_t firstRegister, uint32_t count,
                 const uint8_t* bytes);
/* Function 65: a block text of requestWords words out, the answer's words back
   into answer (room for 256 bytes); *answerWords receives their count. */
uint16_t FcBlockReadWrite(uint32_t handle, uint32_t slave, uint32_t reserved1,
                          uint32_t reserved2, uint32_t reserved3, uint32_t requestWords,
                          const uint8_t* request, uint8_t* answer, uint8_t* answerWords);

#ifdef __cplusplus
}
#endif
