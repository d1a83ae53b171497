/*
 * Defines the driver entry points with C linkage, so a channel under test calls these functions.
 * Each call is appended through Record to one global CFakeDrivers and answered from the results a
 * test placed there beforehand. Record also samples the watched channel's Busy() and, once, sends
 * the queued reenter command through that channel from inside the call. Fake exposes the record,
 * ResetFake restores every default (including watched = nullptr), and OpenOverFake opens a channel
 * onto a chosen handle, then forgets that open's calls.
 */
#include "tests/comm/FakeDrivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "comm/Communication.h"
#include "drivers/fldcom/fldcom.h"
#include "drivers/iso1745/isolnk.h"

using namespace qt40::comm;

namespace {
// The one record that every function below reads and writes.
CFakeDrivers g_fake;

// Returns a reference to the element just pushed, so callers can fill text or bytes afterwards; it
// stays valid only until the next push_back into calls.
CDriverCall& Record(const char* function, std::vector<int64_t> args) {
  CDriverCall call;
  call.function = function;
  call.args = std::move(args);
  if (g_fake.watched) {
    call.busy = g_fake.watched->Busy() ? 1 : 0;
    if (!g_fake.reenter.empty()) {
      // exchange empties reenter before the nested request, so driver calls made by that request
      // do not re-enter again.
      const std::string command = std::exchange(g_fake.reenter, {});
      std::string answer;
      // Only the nested request's status is kept; its answer text is discarded.
      call.reentered = g_fake.watched->Request(command.c_str(), answer, -1).Status();
    }
  }
  // Calls made by a nested request were pushed already, so they come before the call that
  // triggered them.
  g_fake.calls.push_back(std::move(call));
  return g_fake.calls.back();
}
}  // namespace

CFakeDrivers& Fake() { return g_fake; }
void ResetFake() { g_fake = CFakeDrivers(); }

void OpenOverFake(CCommunication& channel, int64_t handle) {
  // A nonzero ComType means the Modbus functions (Fc*) open the port, zero the ISO 1745 ones
  // (Iso*); the handle is narrowed to that driver's type.
  if (channel.ComType != 0)
    g_fake.fcHandle = static_cast<uint32_t>(handle);
  else
    g_fake.isoHandle = static_cast<int16_t>(handle);
  const COutcome opened = channel.Open();
  EXPECT_TRUE(opened.Ok()) << opened.Status();
  // Clearing here makes a test's first recorded call its own request, not the open.
  g_fake.calls.clear();
}

extern "C" {

int16_t IsoOpenNamed(const char* port, uint32_t baud, uint32_t dataBits, uint32_t flag, uint32_t timeoutMs,
                     int16_t* handle) {
  Record("IsoOpenNamed", {baud, dataBits, flag, timeoutMs}).text = port;
  int16_t result = 0;
  // Queued results are used one per open; once the queue is empty, every open returns 0.
  if (!g_fake.isoOpenResults.empty()) {
    result = g_fake.isoOpenResults.front();
    g_fake.isoOpenResults.pop_front();
  }
  // The handle is written only when the result is 0.
  if (result == 0) *handle = g_fake.isoHandle;
  return result;
}

int16_t IsoClose(uint32_t handle) {
  Record("IsoClose", {handle});
  return g_fake.isoCloseResult;
}

int16_t IsoTransfer(uint32_t handle, uint32_t bufferSize, char* answer, const char* request,
                    int16_t* answerLength) {
  Record("IsoTransfer", {handle, bufferSize}).text = request;
  // At most bufferSize - 1 bytes are copied, so the terminating zero fits; bufferSize 8 with a
  // 20-byte answer copies 7 and sets answer[7] to 0.
  const size_t n = std::min<size_t>(g_fake.isoAnswer.size(), bufferSize - 1);
  std::memcpy(answer, g_fake.isoAnswer.data(), n);
  answer[n] = 0;
  *answerLength = static_cast<int16_t>(n);
  // The buffer is filled before the result is returned, so a failing transfer still hands back
  // isoAnswer.
  return g_fake.isoTransferResult;
}

int16_t IsoPortQueryNamed(const char* port) {
  Record("IsoPortQueryNamed", {}).text = port;
  return g_fake.isoQueryResult;
}

uint32_t FcOpenNamedPort(const char* port, uint32_t baud, uint32_t parity, uint32_t dataBits,
                         uint32_t stopBits, uint32_t flag, int32_t timeoutMs) {
  Record("FcOpenNamedPort", {baud, parity, dataBits, stopBits, flag, timeoutMs}).text = port;
  return g_fake.fcHandle;
}

uint16_t FcClosePort(uint32_t handle) {
  Record("FcClosePort", {handle});
  return g_fake.fcCloseResult;
}

uint16_t FcRead(uint32_t handle, uint32_t slave, uint32_t first, uint32_t count, uint8_t* bytes) {
  Record("FcRead", {handle, slave, first, count});
  // Two bytes per register. They are copied only on success and never more than fcReadBytes holds,
  // so a short fcReadBytes leaves the rest of the buffer as it was.
  if (g_fake.fcResult == 0)
    std::memcpy(bytes, g_fake.fcReadBytes.data(), std::min<size_t>(2 * count, g_fake.fcReadBytes.size()));
  return g_fake.fcResult;
}

uint16_t FcWrite(uint32_t handle, uint32_t slave, uint32_t first, uint32_t count,
                 const uint8_t* bytes) {
  // Records the 2 * count bytes the channel supplied for count registers.
  Record("FcWrite", {handle, slave, first, count}).bytes.assign(bytes, bytes + 2 * count);
  return g_fake.fcResult;
}

uint16_t FcBlockReadWrite(uint32_t handle, uint32_t slave, uint32_t r1, uint32_t r2, uint32_t r3,
                          uint32_t requestWords, const uint8_t* request, uint8_t* answer,
                          uint8_t* answerWords) {
  // The request is kept as 2 * requestWords bytes of text, so a test sees any padding the channel
  // added to reach whole words.
  Record("FcBlockReadWrite", {handle, slave, r1, r2, r3, requestWords})
      .text.assign(reinterpret_cast<const char*>(request), 2 * requestWords);
  if (g_fake.fcResult != 0) return g_fake.fcResult;
  // At most 256 answer bytes are copied. With blockWords of -1, the reported count is the answer
  // length rounded up to words (9 bytes give 5). Any other value is reported as given, so a test
  // can claim more words than were copied.
  std::memcpy(answer, g_fake.blockAnswer.data(), std::min<size_t>(256, g_fake.blockAnswer.size()));
  *answerWords = static_cast<uint8_t>(g_fake.blockWords >= 0 ? g_fake.blockWords
                                                             : (g_fake.blockAnswer.size() + 1) / 2);
  return 0;
}

}  // extern "C"
