// The Modbus RTU driver: registers through libmodbus (functions 3 and 16),
// block texts through the device's own function 65, which libmodbus can send
// but not receive, so its answer is read here with the RTU frame reader.
//
// Stale input is dropped through the line, not libmodbus: its flush knows
// only serial devices, and a line may be a connection to a device server.
//
// libmodbus reports its frames only by printing them, so the frame trace gets
// the frames of functions 3 and 16 rebuilt from the request and the answer
// libmodbus handed back (an exception answer as the exception frame); the
// frames of function 65 are traced as they go and come.

#include "drivers/fldcom/fldcom.h"

#include <modbus/modbus.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/fldcom/FcStatus.h"
#include "protocol/RtuFrame.h"
#include "drivers/link/FrameTrace.h"
#include "drivers/link/LineProviders.h"
#include "drivers/link/NeverDestroyed.h"
#include "drivers/link/SerialPort.h"

namespace {

using qt40::FrameDirection;

constexpr int kDefaultTimeoutMs = 500;
constexpr uint32_t kMaxReadRegisters = MODBUS_MAX_READ_REGISTERS;
constexpr uint32_t kMaxWriteRegisters = MODBUS_MAX_WRITE_REGISTERS;
constexpr size_t kBlockAnswerArea = 256;

// The line belongs to its CLine: libmodbus only borrows the descriptor, so
// the context is freed without letting libmodbus close it.
struct CContextDeleter {
  void operator()(modbus_t* context) const {
    modbus_set_socket(context, -1);
    modbus_free(context);
  }
};
using ContextPtr = std::unique_ptr<modbus_t, CContextDeleter>;

struct CFcPort {
  std::unique_ptr<qt40::CLine> m_pLine;
  ContextPtr m_xContext;  // after the line: gone before it
  int m_nTimeoutMs = kDefaultTimeoutMs;
  std::mutex m_xMutex;  // one exchange on the line at a time
  // Whether the last exchange ended with a whole answer. Only an exchange
  // that failed (a time-out whose answer may still come, a damaged frame)
  // or a fresh line can leave bytes behind; dropping them costs a call on
  // the line, so a clean line goes without it.
  bool m_bClean = false;
  // Whether the device has answered on this line (an exception counts).
  bool m_bEverAnswered = false;
};

// One exchange on a port whose lock is held: drops what an earlier failure
// left on the line, and counts as failed unless it is marked as answered.
class CExchange {
public:
  explicit CExchange(CFcPort& port) : m_rPort(port) {
    if (!m_rPort.m_bClean) m_rPort.m_pLine->DiscardInput();
  }
  ~CExchange() { m_rPort.m_bClean = m_bAnswered; }
  CExchange(const CExchange&) = delete;
  CExchange& operator=(const CExchange&) = delete;
  void Answered() { m_bAnswered = m_rPort.m_bEverAnswered = true; }

private:
  CFcPort& m_rPort;
  bool m_bAnswered = false;
};

// Whether the line was turned down before it carried anything (a line
// server whose line another user holds); notes the reason for the message.
// waitMs: how long a server still sending its words is given to close.
bool TurnedDown(CFcPort& port, int waitMs = 0) {
  if (port.m_bEverAnswered) return false;
  std::string reason = port.m_pLine->Refusal(waitMs);
  if (reason.empty()) return false;
  qt40::NotePortOpenText(std::move(reason));
  return true;
}

// The status of a failed exchange: an exception is the device's answer; any
// other failure on a line that never answered may be a refusal of the line.
uint16_t Failed(CFcPort& port, uint16_t status) {
  switch (status) {
    case FC_ERR_IO: case FC_ERR_TIMEOUT: case FC_ERR_CRC: case qt40::FC_ERR_BAD_DATA:
    case qt40::FC_ERR_TOO_MANY: case qt40::FC_ERR_BAD_SLAVE:
      return TurnedDown(port, port.m_nTimeoutMs) ? static_cast<uint16_t>(FC_ERR_PORT) : status;
    default:
      port.m_bEverAnswered = true;
      return status;
  }
}

struct CPortTable {
  std::mutex mutex;
  std::map<uint32_t, std::shared_ptr<CFcPort>> ports;
  uint32_t nextHandle = 1;
};
CPortTable& Table() { return qt40::NeverDestroyed<CPortTable>(); }

std::shared_ptr<CFcPort> FindPort(uint32_t handle) {
  std::lock_guard lock(Table().mutex);
  auto it = Table().ports.find(handle);
  return it == Table().ports.end() ? nullptr : it->second;
}

qt40::Parity ParityOf(uint32_t parity) {
  switch (parity) {
    case 0: return qt40::Parity::None;
    case 1: return qt40::Parity::Odd;
    default: return qt40::Parity::Even;
  }
}

char ParityLetter(qt40::Parity parity) {
  switch (parity) {
    case qt40::Parity::None: return 'N';
    case qt40::Parity::Odd: return 'O';
    case qt40::Parity::Even: break;
  }
  return 'E';
}

// Callers build the frame only while a listener is set (FrameTraceOn).
void Trace(FrameDirection direction, std::vector<uint8_t> frame) {
  qt40::AppendRtuCrc(frame);
  qt40::TraceFrame(direction, frame.data(), frame.size());
}

void TraceException(uint32_t slave, uint8_t function, int error) {
  if (qt40::FrameTraceOn() && error > MODBUS_ENOBASE && error < MODBUS_ENOBASE + MODBUS_EXCEPTION_MAX)
    Trace(FrameDirection::Received, {static_cast<uint8_t>(slave), static_cast<uint8_t>(function | 0x80),
                                     static_cast<uint8_t>(error - MODBUS_ENOBASE)});
}

std::vector<uint8_t> RegisterHeader(uint32_t slave, uint8_t function, uint32_t first, uint32_t count) {
  return {static_cast<uint8_t>(slave), function, static_cast<uint8_t>(first >> 8),
          static_cast<uint8_t>(first), static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
}

bool BadRange(uint32_t slave, uint32_t first, uint32_t count, uint32_t most) {
  return slave > 247 || count == 0 || count > most || first > 0xFFFF || first + count > 0x10000;
}

// Sends one block-text frame: through libmodbus where the frame fits its
// limit, else straight onto the line.
bool SendBlockFrame(modbus_t* context, const std::vector<uint8_t>& raw) {
  if (raw.size() <= MODBUS_MAX_PDU_LENGTH + 1)
    return modbus_send_raw_request(context, raw.data(), static_cast<int>(raw.size())) > 0;
  std::vector<uint8_t> frame = raw;
  qt40::AppendRtuCrc(frame);
  const int fd = modbus_get_socket(context);
  size_t done = 0;
  while (done < frame.size()) {
    const ssize_t n = ::write(fd, frame.data() + done, frame.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

extern "C" {

uint32_t FcOpenPort(uint32_t port, uint32_t baud, uint32_t parity, uint32_t dataBits,
                    uint32_t stopBits, uint32_t flag, int32_t timeoutMs) {
  return FcOpenNamedPort(qt40::PortNameOfNumber(port).c_str(), baud, parity, dataBits, stopBits, flag, timeoutMs);
}

uint32_t FcOpenNamedPort(const char* port, uint32_t baud, uint32_t parity, uint32_t dataBits,
                         uint32_t stopBits, uint32_t /*flag: nothing is ever repeated on this link*/,
                         int32_t timeoutMs) {
  qt40::ClearPortOpenError();
  if (!port) return 0;
  const qt40::CLineSettings settings{qt40::LineProtocol::Modbus, static_cast<int>(baud),
                                     dataBits >= 5 && dataBits <= 8 ? static_cast<int>(dataBits) : 8,
                                     ParityOf(parity), stopBits == 2 ? 2 : 1};
  auto port_ = std::make_shared<CFcPort>();
  if (qt40::OpenNamedLine(port, settings, port_->m_pLine) != 0) return 0;

  // libmodbus carries the frames on the line opened here: its RTU context
  // takes the descriptor as it is and is never asked to open or close it.
  ContextPtr context(modbus_new_rtu(port_->m_pLine->Path().c_str(), settings.baud,
                                    ParityLetter(settings.parity), settings.dataBits, settings.stopBits));
  if (!context) return 0;
  modbus_set_socket(context.get(), port_->m_pLine->Fd());
  port_->m_nTimeoutMs = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
  modbus_set_response_timeout(context.get(), static_cast<uint32_t>(port_->m_nTimeoutMs / 1000),
                              static_cast<uint32_t>(port_->m_nTimeoutMs % 1000) * 1000);
  port_->m_xContext = std::move(context);

  std::lock_guard lock(Table().mutex);
  uint32_t handle = Table().nextHandle++;
  if (handle == 0) handle = Table().nextHandle++;
  Table().ports[handle] = std::move(port_);
  return handle;
}

uint16_t FcClosePort(uint32_t handle) {
  std::shared_ptr<CFcPort> port;
  {
    std::lock_guard lock(Table().mutex);
    auto it = Table().ports.find(handle);
    if (it == Table().ports.end()) return qt40::FC_ERR_HANDLE;
    port = std::move(it->second);
    Table().ports.erase(it);
  }
  std::lock_guard lock(port->m_xMutex);
  port->m_xContext.reset();
  port->m_pLine.reset();
  return 0;
}

uint16_t FcRead(uint32_t handle, uint32_t slave, uint32_t firstRegister, uint32_t count,
                uint8_t* bytes) {
  const std::shared_ptr<CFcPort> port = FindPort(handle);
  if (!port) return qt40::FC_ERR_HANDLE;
  if (!bytes || BadRange(slave, firstRegister, count, kMaxReadRegisters)) return qt40::FC_ERR_ARGUMENT;
  std::lock_guard lock(port->m_xMutex);
  modbus_t* context = port->m_xContext.get();
  modbus_set_slave(context, static_cast<int>(slave));
  CExchange exchange(*port);
  if (TurnedDown(*port)) return FC_ERR_PORT;

  const bool traced = qt40::FrameTraceOn();
  if (traced) Trace(FrameDirection::Sent, RegisterHeader(slave, MODBUS_FC_READ_HOLDING_REGISTERS, firstRegister, count));
  uint16_t registers[MODBUS_MAX_READ_REGISTERS] = {};
  const int got = modbus_read_registers(context, static_cast<int>(firstRegister),
                                        static_cast<int>(count), registers);
  if (got != static_cast<int>(count)) {
    const int error = got < 0 ? errno : EMBMDATA;
    TraceException(slave, MODBUS_FC_READ_HOLDING_REGISTERS, error);
    return Failed(*port, qt40::StatusOfModbusErrno(error));
  }
  for (uint32_t i = 0; i < count; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(registers[i] >> 8);
    bytes[2 * i + 1] = static_cast<uint8_t>(registers[i]);
  }
  if (traced) {
    std::vector<uint8_t> answer = {static_cast<uint8_t>(slave), MODBUS_FC_READ_HOLDING_REGISTERS,
                                   static_cast<uint8_t>(2 * count)};
    answer.insert(answer.end(), bytes, bytes + 2 * count);
    Trace(FrameDirection::Received, std::move(answer));
  }
  exchange.Answered();
  return 0;
}

uint16_t FcWrite(uint32_t handle, uint32_t slave, uint32_t firstRegister, uint32_t count,
                 const uint8_t* bytes) {
  const std::shared_ptr<CFcPort> port = FindPort(handle);
  if (!port) return qt40::FC_ERR_HANDLE;
  if (!bytes || BadRange(slave, firstRegister, count, kMaxWriteRegisters)) return qt40::FC_ERR_ARGUMENT;
  std::lock_guard lock(port->m_xMutex);
  modbus_t* context = port->m_xContext.get();
  modbus_set_slave(context, static_cast<int>(slave));
  CExchange exchange(*port);
  if (TurnedDown(*port)) return FC_ERR_PORT;

  uint16_t registers[MODBUS_MAX_WRITE_REGISTERS];
  for (uint32_t i = 0; i < count; ++i)
    registers[i] = static_cast<uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  const bool traced = qt40::FrameTraceOn();
  if (traced) {
    std::vector<uint8_t> request = RegisterHeader(slave, MODBUS_FC_WRITE_MULTIPLE_REGISTERS, firstRegister, count);
    request.push_back(static_cast<uint8_t>(2 * count));
    request.insert(request.end(), bytes, bytes + 2 * count);
    Trace(FrameDirection::Sent, std::move(request));
  }
  const int done = modbus_write_registers(context, static_cast<int>(firstRegister),
                                          static_cast<int>(count), registers);
  if (done != static_cast<int>(count)) {
    const int error = done < 0 ? errno : EMBBADDATA;
    TraceException(slave, MODBUS_FC_WRITE_MULTIPLE_REGISTERS, error);
    return Failed(*port, qt40::StatusOfModbusErrno(error));
  }
  if (traced)
    Trace(FrameDirection::Received, RegisterHeader(slave, MODBUS_FC_WRITE_MULTIPLE_REGISTERS, firstRegister, count));
  exchange.Answered();
  return 0;
}

uint16_t FcBlockReadWrite(uint32_t handle, uint32_t slave, uint32_t, uint32_t, uint32_t,
                          uint32_t requestWords, const uint8_t* request, uint8_t* answer,
                          uint8_t* answerWords) {
  const std::shared_ptr<CFcPort> port = FindPort(handle);
  if (!port) return qt40::FC_ERR_HANDLE;
  // The byte count travels in one byte.
  if (!request || !answer || !answerWords || slave > 247 || requestWords == 0 ||
      2 * requestWords > 255)
    return qt40::FC_ERR_ARGUMENT;
  std::lock_guard lock(port->m_xMutex);
  modbus_t* context = port->m_xContext.get();
  CExchange exchange(*port);
  if (TurnedDown(*port)) return FC_ERR_PORT;

  const size_t count = 2 * requestWords;
  std::vector<uint8_t> raw = {static_cast<uint8_t>(slave), qt40::kRtuBlockText, static_cast<uint8_t>(count)};
  raw.insert(raw.end(), request, request + count);
  if (qt40::FrameTraceOn()) Trace(FrameDirection::Sent, raw);
  if (!SendBlockFrame(context, raw)) return Failed(*port, FC_ERR_IO);

  qt40::CRtuFrameReader reader(qt40::ERtuSide::Answer);
  const auto state = qt40::ReadRtuFrame(modbus_get_socket(context), reader, port->m_nTimeoutMs);
  const std::vector<uint8_t>& frame = reader.Frame();
  if (!frame.empty()) qt40::TraceFrame(FrameDirection::Received, frame.data(), frame.size());
  switch (state) {
    case qt40::CRtuFrameReader::EState::Collecting: return Failed(*port, FC_ERR_TIMEOUT);
    case qt40::CRtuFrameReader::EState::BadCrc: return Failed(*port, FC_ERR_CRC);
    case qt40::CRtuFrameReader::EState::BadFrame: return Failed(*port, qt40::FC_ERR_BAD_DATA);
    case qt40::CRtuFrameReader::EState::Complete: break;
  }
  if (frame[0] != slave) return Failed(*port, qt40::FC_ERR_BAD_SLAVE);
  if (frame[1] == (qt40::kRtuBlockText | 0x80)) return Failed(*port, qt40::StatusOfException(frame[2]));
  if (frame[1] != qt40::kRtuBlockText) return Failed(*port, qt40::FC_ERR_BAD_DATA);
  const size_t got = frame[2];
  std::memcpy(answer, frame.data() + 3, got);
  if (got % 2 != 0 && got < kBlockAnswerArea) answer[got] = 0;  // whole words
  *answerWords = static_cast<uint8_t>((got + 1) / 2);
  exchange.Answered();
  return 0;
}

}  // extern "C"
