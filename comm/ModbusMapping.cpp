#include "comm/ModbusMapping.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "comm/ChannelStatus.h"
#include "drivers/fldcom/fldcom.h"

namespace qt40::comm {
namespace {

constexpr int kMaxBlockText = 255;  // a block text must stay below this length
constexpr int kBlockAnswerArea = 256;

// Raises the channel's re-entrance guard for the span of one driver call.
class CBusyScope {
public:
  explicit CBusyScope(int32_t& busy) : m_nBusy(busy) { m_nBusy = 1; }
  ~CBusyScope() { m_nBusy = 0; }
  CBusyScope(const CBusyScope&) = delete;
  CBusyScope& operator=(const CBusyScope&) = delete;

private:
  int32_t& m_nBusy;
};

const char* SkipBlanks(const char* p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// Where the number after the first "=" begins, past blanks and its one sign;
// nullptr when there is no "=" or a second sign follows (from_chars would take
// it as the number's own).
const char* NumberAfterEquals(const char* command, bool& negative) {
  const char* eq = std::strchr(command, '=');
  if (!eq) return nullptr;
  const char* p = SkipBlanks(eq + 1);
  negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p == '+' || *p == '-') return nullptr;
  return p;
}

// The integer after the first "=" ("=%d"). A value that fits no 16-bit
// register, neither signed nor unsigned, is refused rather than cut.
bool ReadWordValue(const char* command, uint16_t& word) {
  bool negative = false;
  const char* p = NumberAfterEquals(command, negative);
  if (!p) return false;
  const char* end = p + std::strlen(p);
  long long magnitude = 0;
  auto [next, ec] = std::from_chars(p, end, magnitude, 10);
  if (ec != std::errc() || next == p) return false;
  long long value = negative ? -magnitude : magnitude;
  if (value < -32768 || value > 65535) return false;
  word = static_cast<uint16_t>(value);
  return true;
}

// The number after the first "=" ("=%f"), whatever the user's locale.
bool ReadFloatValue(const char* command, float& value) {
  bool negative = false;
  const char* p = NumberAfterEquals(command, negative);
  if (!p) return false;
  const char* end = p + std::strlen(p);
  auto [next, ec] = std::from_chars(p, end, value, std::chars_format::general);
  if (ec != std::errc() || next == p) return false;
  if (negative) value = -value;
  return true;
}

void PutFloat(float value, uint8_t bytes[4]) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  bytes[0] = static_cast<uint8_t>(bits >> 24);
  bytes[1] = static_cast<uint8_t>(bits >> 16);
  bytes[2] = static_cast<uint8_t>(bits >> 8);
  bytes[3] = static_cast<uint8_t>(bits);
}

float GetFloat(const uint8_t bytes[4]) {
  uint32_t bits = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                  (uint32_t{bytes[2]} << 8) | bytes[3];
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A float register's value as a read answer spells it: three decimals.
std::string FloatValueText(float value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 3);
  return std::string(buf, ec == std::errc() ? end : buf);
}

std::string HexCode(int code, bool upper) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(code), 16);
  std::string text(buf, end);
  if (upper)
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

int PutAnswer(const std::string& text, char* answer, int bufferSize, int16_t* answerLength) {
  if (static_cast<int>(text.size()) > bufferSize) return COMM_ERR_LENGTH;
  std::memcpy(answer, text.c_str(), text.size() + 1);
  if (answerLength) *answerLength = static_cast<int16_t>(text.size());
  return 0;
}

bool IsBlockText(int code) { return code >= 0xB1 && code <= 0xB4; }

}  // namespace

// One request taken apart: the slave (the device address), the command
// after them and what the register tables make of it.
struct CModbusMapping::CParsedRequest {
  uint32_t slave = 0;  // the device address
  const char* command = nullptr;
  int reg = 0;  // the device register, 0 for none
  int code = -1, block = 0, index = 0;
  int blockIndex = -1;
};

CModbusMapping::~CModbusMapping() {
  if (m_nHandle != 0) FcClosePort(m_nHandle);
}

int CModbusMapping::Open(const CLinkSettings& link) {
  m_nHandle = FcOpenNamedPort(link.Port.c_str(), static_cast<uint16_t>(link.Baudrate), 2, link.DataBits, 1,
                              link.DriverFlag, static_cast<int32_t>(link.TimeOut));
  return m_nHandle == 0 ? COMM_ERR_PORT : COMM_OK;
}

int CModbusMapping::Close() {
  if (m_nHandle == 0) return COMM_OK;
  const uint16_t status = FcClosePort(m_nHandle);
  if (status != 0) return MapModbusError(status, EModbusDirection::Write);
  m_nHandle = 0;
  return COMM_OK;
}

int MapModbusError(uint16_t driverStatus, EModbusDirection direction) {
  switch (driverStatus) {
    case FC_ERR_BUSY: return COMM_ERR_BUSY;
    case FC_ERR_TIMEOUT: return COMM_ERR_NO_CONNECTION;
    case FC_ERR_IO: return COMM_ERR_NO_CONNECTION;  // the line is gone (a dropped connection)
    case FC_ERR_PORT: return COMM_ERR_PORT;
    case FC_ERR_NAK: return direction == EModbusDirection::Write ? COMM_ERR_NAK : COMM_ERR_READ_REFUSED;
    case FC_ERR_CRC: return COMM_ERR_CRC;
    default: break;
  }
  if (driverStatus >= 0x2000 && driverStatus <= 0x201F) return COMM_ERR_NOT_READABLE;
  return static_cast<int16_t>(driverStatus);
}

// Sends a block text (from its code on) and takes the device's answer into
// area; words receives the answer's word count.
int CModbusMapping::TransferBlock(uint32_t slave, const char* command, uint8_t* area, uint8_t& words,
                                  uint16_t& driverStatus) {
  std::string text = command;
  if (text.size() >= kMaxBlockText) return COMM_ERR_BUSY;
  if (text.size() % 2 != 0) {
    // Whole words only: a leading zero of the index keeps the request's meaning.
    size_t first = text.find(',');
    size_t second = first == std::string::npos ? first : text.find(',', first + 1);
    if (second == std::string::npos) return COMM_ERR_BAD_REQUEST;
    text.insert(second + 1, 1, '0');
  }
  CBusyScope busy(m_nBusy);
  driverStatus = FcBlockReadWrite(m_nHandle, slave, 0, 1, 0, static_cast<uint32_t>(text.size() / 2),
                                  reinterpret_cast<const uint8_t*>(text.data()), area, &words);
  return COMM_OK;
}

int CModbusMapping::Request(const CLinkSettings& link, const char* request, char* answer, int bufferSize,
                            int16_t* answerLength, int blockIndex) {
  if (m_nBusy != 0) return COMM_ERR_BUSY;
  if (m_nHandle == 0) {
    if (const int status = Open(link); status != COMM_OK) return status;
  }
  if (!request || std::strlen(request) < 4) return COMM_ERR_BAD_REQUEST;

  CParsedRequest parsed;
  parsed.slave = WidenSetting(link.Address);
  parsed.command = request + 4;
  parsed.blockIndex = blockIndex;
  parsed.reg = FindDeviceRegister(parsed.command, parsed.code, parsed.block, parsed.index);
  if (parsed.code == -1) return COMM_ERR_BAD_REQUEST;

  if (std::strchr(parsed.command, '=')) return Write(parsed, answer, bufferSize, answerLength);
  return Read(parsed, answer, bufferSize, answerLength);
}

// The write half: a register value, answered with ACK as the ISO 1745 link
// answers an accepted write, or a block text, which leaves the answer as it is.
int CModbusMapping::Write(const CParsedRequest& parsed, char* answer, int bufferSize, int16_t* answerLength) {
  uint16_t status = 0;
  if (parsed.reg != 0) {
    uint16_t word = 0;
    if (!ReadWordValue(parsed.command, word)) return COMM_ERR_BAD_VALUE;
    const uint8_t bytes[2] = {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    CBusyScope busy(m_nBusy);
    status = FcWrite(m_nHandle, parsed.slave, static_cast<uint32_t>(parsed.reg), 1, bytes);
  } else if (int n = FindBlockRegister(parsed.code, parsed.index, parsed.blockIndex); n != 0) {
    float value = 0;
    if (!ReadFloatValue(parsed.command, value)) return COMM_ERR_BAD_VALUE;
    uint8_t bytes[4];
    PutFloat(value, bytes);
    CBusyScope busy(m_nBusy);
    status = FcWrite(m_nHandle, parsed.slave, kFloatRegisterBase + 2 * static_cast<uint32_t>(n), 2, bytes);
  } else if (IsBlockText(parsed.code)) {
    uint8_t area[kBlockAnswerArea] = {};
    uint8_t words = 0;
    const int result = TransferBlock(parsed.slave, parsed.command, area, words, status);
    if (result != COMM_OK) return result;
    return status != 0 ? MapModbusError(status, EModbusDirection::Write) : COMM_OK;
  } else {
    return COMM_ERR_NOT_WRITABLE;
  }
  if (status != 0) return MapModbusError(status, EModbusDirection::Write);
  if (bufferSize < 2) return COMM_ERR_LENGTH;
  answer[0] = 6;  // ACK
  answer[1] = 0;
  if (answerLength) *answerLength = 0;
  return COMM_OK;
}

// The read half: the answer text composed as the device's own answer, or
// the block text the device returns.
int CModbusMapping::Read(const CParsedRequest& parsed, char* answer, int bufferSize, int16_t* answerLength) {
  std::string text;
  if (parsed.reg != 0) {
    uint8_t bytes[2] = {};
    uint16_t status;
    {
      CBusyScope busy(m_nBusy);
      status = FcRead(m_nHandle, parsed.slave, static_cast<uint32_t>(parsed.reg), 1, bytes);
    }
    if (status != 0) return MapModbusError(status, EModbusDirection::Read);
    const int16_t value = static_cast<int16_t>((bytes[0] << 8) | bytes[1]);
    text = HexCode(parsed.code, true) + "=" + std::to_string(value);
  } else if ((parsed.code == 0x21 || parsed.code == 0x22 || parsed.code == 0x23) && parsed.block == 0 &&
             parsed.index == 2) {
    // Not offered over Modbus: the device answers these only over ISO 1745.
    text = HexCode(parsed.code, false) + "=??";
    const int result = PutAnswer(text, answer, bufferSize, answerLength);
    if (result == COMM_OK && answerLength) *answerLength = 5;
    return result;
  } else if (int n = FindBlockRegister(parsed.code, parsed.index, parsed.blockIndex); n != 0) {
    uint8_t bytes[4] = {};
    uint16_t status;
    {
      CBusyScope busy(m_nBusy);
      status = FcRead(m_nHandle, parsed.slave, kFloatRegisterBase + 2 * static_cast<uint32_t>(n), 2, bytes);
    }
    if (status != 0) return MapModbusError(status, EModbusDirection::Read);
    text = HexCode(parsed.code, true) + "=" + FloatValueText(GetFloat(bytes));
  } else if (IsBlockText(parsed.code)) {
    uint8_t area[kBlockAnswerArea] = {};
    uint8_t words = 0;
    uint16_t status = 0;
    const int result = TransferBlock(parsed.slave, parsed.command, area, words, status);
    if (result != COMM_OK) return result;
    if (status != 0) return MapModbusError(status, EModbusDirection::Read);
    const int count = 2 * words;
    if (count > bufferSize || count > kBlockAnswerArea) return COMM_ERR_LENGTH;
    std::memcpy(answer, area, static_cast<size_t>(count));
    answer[count] = 0;
    if (answerLength) *answerLength = static_cast<int16_t>(count);
    return COMM_OK;
  } else {
    return COMM_ERR_NOT_READABLE;
  }
  return PutAnswer(text, answer, bufferSize, answerLength);
}

std::string ModbusReadBackText(const std::string& text) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return text;
  int code = -1, block = 0, index = 0;
  const int reg = FindDeviceRegister(text.c_str(), code, block, index);
  if (code == -1) return text;
  if (reg != 0) {
    uint16_t word = 0;
    if (!ReadWordValue(text.c_str(), word)) return text;
    return text.substr(0, eq + 1) + std::to_string(static_cast<int16_t>(word));
  }
  if (!IsBlockText(code) && FindBlockRegister(code, index, 0) != 0) {
    float value = 0;
    if (!ReadFloatValue(text.c_str(), value)) return text;
    return text.substr(0, eq + 1) + FloatValueText(value);
  }
  return text;
}

}  // namespace qt40::comm
