#pragma once
// Recording stand-ins for the two driver libraries: the channel tests must see
// exactly what the channel hands to a driver, which no real driver reports.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qt40::comm {
class CCommunication;
}

struct CDriverCall {
  std::string function;
  std::vector<int64_t> args;   // every numeric argument, in order
  std::string text;            // port name (opens, port query), request text (ISO) or block text (Modbus)
  std::vector<uint8_t> bytes;  // bytes written by FcWrite
  int32_t busy = 0;            // the watched channel's Busy() during the call
  int reentered = 0;           // status of the request made from within this call (see reenter)
};

struct CFakeDrivers {
  std::vector<CDriverCall> calls;
  // ISO 1745
  std::deque<int16_t> isoOpenResults;  // next results of IsoOpenNamed (0 when empty)
  int16_t isoHandle = 3;
  int16_t isoQueryResult = 1;
  int16_t isoCloseResult = 0;
  int16_t isoTransferResult = 0;
  std::string isoAnswer;               // written into the buffer, also on failure
  // Modbus
  uint32_t fcHandle = 7;
  uint16_t fcCloseResult = 0;
  uint16_t fcResult = 0;               // of FcRead, FcWrite, FcBlockReadWrite
  std::vector<uint8_t> fcReadBytes;
  std::string blockAnswer;             // answer bytes of FcBlockReadWrite
  int blockWords = -1;                 // reported word count; -1: from blockAnswer
  // Looked at during every call: clear it before the channel goes, whose
  // destructor still calls the drivers.
  qt40::comm::CCommunication* watched = nullptr;
  // When set, the next driver call sends this command through the watched
  // channel from within the call, as a caller re-entering the channel would,
  // and records the status in its CDriverCall::reentered. Used once.
  std::string reenter;

  std::vector<std::string> Functions() const {
    std::vector<std::string> names;
    for (const CDriverCall& call : calls) names.push_back(call.function);
    return names;
  }
};

CFakeDrivers& Fake();
void ResetFake();

// Opens channel (for its ComType) over the fake so that it holds handle,
// then forgets the calls of that open: a test starts from a held port.
void OpenOverFake(qt40::comm::CCommunication& channel, int64_t handle);
