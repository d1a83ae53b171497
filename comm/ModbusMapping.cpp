#include "comm/ModbusMapping.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "comm/Communication.h"
#include "drivers/fldcom/fldcom.h"

namespace {

constexpr int kMaxBlockText = 255;  // a block text must stay below this length
constexpr int kBlockAnswerArea = 256;

// Raises the channel's re-entrance guard for the span of one driver call.
class CBusyScope {
public:
  explicit CBusyScope(CCommunication& channel) : m_xChannel(channel) { m_xChannel.Busy = 1; }
  ~CBusyScope() { m_xChannel.Busy = 0; }
  CBusyScope(const CBusyScope&) = delete;
  CBusyScope& operator=(const CBusyScope&) = delete;

private:
  CCommunication& m_xChannel;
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

std::string HexCode(int code, bool upper) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(code), 16);
  std::string text(buf, end);
  if (upper)
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

int PutAnswer(const std::string& text, char* answer, int bufferSize, int16_t* answerLength) {
  if (static_cast<int>(text.size()) > bufferSize) return -107;
  std::memcpy(answer, text.c_str(), text.size() + 1);
  if (answerLength) *answerLength = static_cast<int16_t>(text.size());
  return 0;
}

// Sends a block text (from its code on) and takes the device's answer into
// area; words receives the answer's word count.
int TransferBlock(CCommunication& channel, uint32_t slave, const char* command,
                  uint8_t area[kBlockAnswerArea], uint8_t& words, uint16_t& driverStatus) {
  std::string text = command;
  if (text.size() >= kMaxBlockText) return -3;
  if (text.size() % 2 != 0) {
    // Whole words only: a leading zero of the index keeps the request's meaning.
    size_t first = text.find(',');
    size_t second = first == std::string::npos ? first : text.find(',', first + 1);
    if (second == std::string::npos) return -4;
    text.insert(second + 1, 1, '0');
  }
  CBusyScope busy(channel);
  driverStatus = FcBlockReadWrite(channel.ModbusHandle, slave, 0, 1, 0,
                                  static_cast<uint32_t>(text.size() / 2),
                                  reinterpret_cast<const uint8_t*>(text.data()), area, &words);
  return 0;
}

bool IsBlockText(int code) { return code >= 0xB1 && code <= 0xB4; }

}  // namespace

int OpenModbusPort(CCommunication& channel) {
  uint16_t port = static_cast<uint16_t>(channel.ComPort);
  uint16_t flag = channel.DriverFlag;
  if (channel.ComPort == 9) {
    port = 18;
    flag = 1;
  }
  channel.ModbusHandle =
      FcOpenPort(port, static_cast<uint16_t>(channel.Baudrate), 2, channel.DataBits, 1, flag,
                 static_cast<int32_t>(channel.TimeOut));
  return channel.ModbusHandle == 0 ? -6 : 0;
}

int MapModbusError(uint16_t driverStatus, EModbusDirection direction) {
  switch (driverStatus) {
    case FC_ERR_BUSY: return -3;
    case FC_ERR_TIMEOUT: return -7;
    case FC_ERR_NAK: return direction == EModbusDirection::Write ? -105 : -108;
    case FC_ERR_CRC: return -102;
    default: break;
  }
  if (driverStatus >= 0x2000 && driverStatus <= 0x201F) return -10;
  return static_cast<int16_t>(driverStatus);
}

int ModbusRequest(CCommunication& channel, const char* request, char* answer, int bufferSize,
                  int16_t* answerLength, int blockIndex) {
  if (channel.ModbusHandle == 0) OpenModbusPort(channel);
  if (channel.Busy != 0) return -3;
  if (!request || std::strlen(request) < 4) return -4;

  uint32_t slave = 0;
  if (std::isdigit(static_cast<unsigned char>(request[2])) &&
      std::isdigit(static_cast<unsigned char>(request[3])))
    slave = static_cast<uint32_t>((request[2] - '0') * 10 + (request[3] - '0'));
  const char* command = request + 4;

  int code = -1, block = 0, index = 0;
  const int p = FindDeviceRegister(command, code, block, index);
  if (code == -1) return -4;

  if (std::strchr(command, '=')) {
    uint16_t status = 0;
    if (p != 0) {
      uint16_t word = 0;
      if (!ReadWordValue(command, word)) return -2;
      const uint8_t bytes[2] = {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
      CBusyScope busy(channel);
      status = FcWrite(channel.ModbusHandle, slave, static_cast<uint32_t>(p), 1, bytes);
    } else if (int n = FindBlockRegister(code, index, blockIndex); n != 0) {
      float value = 0;
      if (!ReadFloatValue(command, value)) return -2;
      uint8_t bytes[4];
      PutFloat(value, bytes);
      CBusyScope busy(channel);
      status = FcWrite(channel.ModbusHandle, slave, kFloatRegisterBase + 2 * static_cast<uint32_t>(n),
                       2, bytes);
    } else if (IsBlockText(code)) {
      uint8_t area[kBlockAnswerArea] = {};
      uint8_t words = 0;
      int result = TransferBlock(channel, slave, command, area, words, status);
      if (result != 0) return result;
      return status != 0 ? MapModbusError(status, EModbusDirection::Write) : 0;
    } else {
      return -1;
    }
    if (status != 0) return MapModbusError(status, EModbusDirection::Write);
    if (bufferSize < 2) return -107;
    answer[0] = 6;  // ACK, as the ISO 1745 link answers an accepted write
    answer[1] = 0;
    if (answerLength) *answerLength = 0;
    return 0;
  }

  std::string text;
  if (p != 0) {
    uint8_t bytes[2] = {};
    uint16_t status;
    {
      CBusyScope busy(channel);
      status = FcRead(channel.ModbusHandle, slave, static_cast<uint32_t>(p), 1, bytes);
    }
    if (status != 0) return MapModbusError(status, EModbusDirection::Read);
    const int16_t value = static_cast<int16_t>((bytes[0] << 8) | bytes[1]);
    text = HexCode(code, true) + "=" + std::to_string(value);
  } else if ((code == 0x21 || code == 0x22 || code == 0x23) && block == 0 && index == 2) {
    // Not offered over Modbus: the device answers these only over ISO 1745.
    text = HexCode(code, false) + "=??";
    int result = PutAnswer(text, answer, bufferSize, answerLength);
    if (result == 0 && answerLength) *answerLength = 5;
    return result;
  } else if (int n = FindBlockRegister(code, index, blockIndex); n != 0) {
    uint8_t bytes[4] = {};
    uint16_t status;
    {
      CBusyScope busy(channel);
      status = FcRead(channel.ModbusHandle, slave, kFloatRegisterBase + 2 * static_cast<uint32_t>(n),
                      2, bytes);
    }
    if (status != 0) return MapModbusError(status, EModbusDirection::Read);
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(GetFloat(bytes)),
                                   std::chars_format::fixed, 3);
    text = HexCode(code, true) + "=" + std::string(buf, ec == std::errc() ? end : buf);
  } else if (IsBlockText(code)) {
    uint8_t area[kBlockAnswerArea] = {};
    uint8_t words = 0;
    uint16_t status = 0;
    int result = TransferBlock(channel, slave, command, area, words, status);
    if (result != 0) return result;
    if (status != 0) return MapModbusError(status, EModbusDirection::Read);
    const int count = 2 * words;
    if (count > bufferSize || count > kBlockAnswerArea) return -107;
    std::memcpy(answer, area, static_cast<size_t>(count));
    answer[count] = 0;
    if (answerLength) *answerLength = static_cast<int16_t>(count);
    return 0;
  } else {
    return -10;
  }
  return PutAnswer(text, answer, bufferSize, answerLength);
}
