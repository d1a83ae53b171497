#pragma once
// ISO 1745 link driver (libisolnk.so). Every argument travels as a 32-bit
// value; every result is a 16-bit status, 0 = success.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Status codes besides 0.
enum {
  ISO_ERR_PORT = -6,        /* port could not be opened */
  ISO_ERR_TIMEOUT = -7,     /* no complete answer within the time-out */
  ISO_ERR_HANDLE = -9,      /* no open port under this handle */
  ISO_ERR_BCC = -104,       /* three answers in a row with a wrong check byte */
  ISO_ERR_NAK = -105,       /* the device refused the request */
  ISO_ERR_IO = -106,        /* the line failed while sending or receiving */
  ISO_ERR_LENGTH = -107,    /* the answer does not fit the caller's buffer */
};

/* Opens port (0..7 = COM1..COM8, 9 = the built-in simulated device) at the
   speed in bit/s with 7 or 8 data bits, even parity, one stop bit. flag 0:
   nothing is ever repeated on the link. timeoutMs: the time an answer may take.
   Fills *handle. */
int16_t IsoOpen(uint32_t port, uint32_t baud, uint32_t dataBits, uint32_t flag,
                uint32_t timeoutMs, int16_t* handle);
/* The same for a port by name: "COM1".."COM8" of the port map, a name a
   port provider serves ("SIM", "tcp://HOST:PORT") or a device path. */
int16_t IsoOpenNamed(const char* port, uint32_t baud, uint32_t dataBits, uint32_t flag,
                     uint32_t timeoutMs, int16_t* handle);
int16_t IsoClose(uint32_t handle);
/* Sends request (zero-terminated) in a frame and waits for the answer: a
   framed text, ACK (the answer is then that one character) or NAK (-105).
   The answer is zero-terminated in answer[0..bufferSize-1]; one that does not
   fit is never cut but fails with -107 and leaves the answer empty. */
int16_t IsoTransfer(uint32_t handle, uint32_t bufferSize, char* answer,
                    const char* request, int16_t* answerLength);
/* Nonzero when the port runs at the speed it was opened with; zero asks the
   caller to fall back to 9600 bit/s. */
int16_t IsoPortQuery(uint32_t port);
int16_t IsoPortQueryNamed(const char* port);

#ifdef __cplusplus
}
#endif
