// The exported functions of libisolnk.so: a table of open lines by handle.
#include "drivers/iso1745/isolnk.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "drivers/iso1745/IsoPort.h"
#include "drivers/link/LineProviders.h"
#include "drivers/link/NeverDestroyed.h"
#include "drivers/link/SerialPort.h"

namespace {

using qt40::CIsoPort;

struct COpenLine {
  std::string port;  // as it was named
  std::shared_ptr<CIsoPort> line;
};

struct CLineTable {
  std::mutex mutex;
  std::map<int16_t, COpenLine> lines;
};
std::mutex& TableMutex() { return qt40::NeverDestroyed<CLineTable>().mutex; }
std::map<int16_t, COpenLine>& Lines() { return qt40::NeverDestroyed<CLineTable>().lines; }

int16_t FreeHandle() {
  static int16_t next = 0;
  for (int tries = 0; tries < INT16_MAX; ++tries) {
    next = static_cast<int16_t>(next >= INT16_MAX - 1 ? 1 : next + 1);
    if (!Lines().count(next)) return next;
  }
  return -1;
}

}  // namespace

extern "C" {

int16_t IsoOpen(uint32_t port, uint32_t baud, uint32_t dataBits, uint32_t flag,
                uint32_t timeoutMs, int16_t* handle) {
  return IsoOpenNamed(qt40::PortNameOfNumber(port).c_str(), baud, dataBits, flag, timeoutMs, handle);
}

int16_t IsoOpenNamed(const char* port, uint32_t baud, uint32_t dataBits, uint32_t flag,
                     uint32_t timeoutMs, int16_t* handle) {
  qt40::ClearPortOpenError();
  if (!handle) return ISO_ERR_HANDLE;
  if (!port) return ISO_ERR_PORT;
  // Speeds from 1 to 4000000 bit/s are accepted; 0 or anything faster fails as ISO_ERR_PORT before
  // any line is opened.
  if (baud == 0 || baud > 4000000) return ISO_ERR_PORT;
  // Any dataBits other than 8 becomes 7, so a wrong value still opens the line instead of failing.
  const qt40::CLineSettings settings{qt40::LineProtocol::Iso1745, static_cast<int>(baud),
                                     dataBits == 8 ? 8 : 7, qt40::Parity::Even};
  std::unique_ptr<qt40::CLine> line;
  // The line is opened before the table lock is taken, so a slow opener does not hold up other
  // handles.
  if (qt40::OpenNamedLine(port, settings, line) != 0) return ISO_ERR_PORT;

  std::lock_guard lock(TableMutex());
  int16_t id = FreeHandle();
  if (id < 0) return ISO_ERR_PORT;
  Lines()[id] = COpenLine{port, std::make_shared<CIsoPort>(std::move(line), baud, flag, timeoutMs)};
  *handle = id;
  return 0;
}

int16_t IsoClose(uint32_t handle) {
  std::shared_ptr<CIsoPort> closing;
  {
    std::lock_guard lock(TableMutex());
    // Handles above INT16_MAX never exist; casting them would wrap (65537 would become 1), so they
    // are sent to end() instead.
    auto it = handle <= INT16_MAX ? Lines().find(static_cast<int16_t>(handle)) : Lines().end();
    if (it == Lines().end()) return ISO_ERR_HANDLE;
    // The port is moved out and released only after the lock is dropped, so closing the line never
    // runs under the table mutex; a transfer that already holds its own copy keeps the line open
    // until it returns.
    closing = std::move(it->second.line);
    Lines().erase(it);
  }
  return 0;
}

int16_t IsoTransfer(uint32_t handle, uint32_t bufferSize, char* answer, const char* request,
                    int16_t* answerLength) {
  std::shared_ptr<CIsoPort> line;
  {
    std::lock_guard lock(TableMutex());
    auto it = handle <= INT16_MAX ? Lines().find(static_cast<int16_t>(handle)) : Lines().end();
    if (it == Lines().end()) return ISO_ERR_HANDLE;
    // The shared copy lets the transfer run outside the lock without the entry being destroyed
    // underneath it.
    line = it->second.line;
  }
  // One caller per handle: the channel sends one request at a time.
  return line->Transfer(request, answer, bufferSize, answerLength);
}

int16_t IsoPortQuery(uint32_t port) { return IsoPortQueryNamed(qt40::PortNameOfNumber(port).c_str()); }

// The name is compared exactly as it was given when opened, so "com1" does not match a port opened
// as "COM1"; a port that is not open, or a null name, answers 1.
int16_t IsoPortQueryNamed(const char* port) {
  std::lock_guard lock(TableMutex());
  for (const auto& [id, open] : Lines()) {
    if (!port || open.port != port) continue;
    int current = open.line->Line().CurrentBaudrate();
    return current == 0 || current == static_cast<int>(open.line->Baudrate()) ? 1 : 0;
  }
  return 1;
}

}  // extern "C"
