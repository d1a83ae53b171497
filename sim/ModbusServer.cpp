// The Modbus RTU side of the simulated device. Every request is read with
// the same RTU frame reader the driver uses (function 65 carries texts of its
// own length, which no general Modbus library receives), turned into the
// command text of the device model and answered from the model's reply.

#include "sim/ModbusServer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "protocol/ModbusTables.h"
#include "protocol/RtuFrame.h"
#include "sim/LineClock.h"
#include "sim/LineIo.h"
#include "sim/MasterLine.h"
#include "sim/SimDevice.h"

namespace mu50 {
namespace {

using Clock = std::chrono::steady_clock;

enum : uint8_t {
  kIllegalFunction = 1,
  kIllegalAddress = 2,
  kIllegalValue = 3,
  kDeviceFailure = 4,
  kNegativeAcknowledge = 7,
};

// A partial frame (or the rest of one nobody can parse) followed by this
// much silence is dropped. Far more than the 3.5 characters of RTU, so that
// a frame a loaded machine hands over in pieces stays whole, yet well below
// the time a master waits for an answer: a master that sends its next
// request as soon as its time-out ran out must be heard.
constexpr auto kFrameGap = std::chrono::milliseconds(20);

// What the device does with one request: answer with a PDU, answer with an
// exception, or stay silent.
struct CAnswer {
  bool silent = false;
  uint8_t exception = 0;
  std::vector<uint8_t> pdu;  // function code and data
};

CAnswer Exception(uint8_t code) { return {false, code, {}}; }
CAnswer Silence() { return {true, 0, {}}; }

std::string Hex(int code) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(code), 16);
  std::string text(buf, end);
  for (char& c : text)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// "CODE=VALUE": the value as a number, whatever the user's locale.
template <typename T>
std::optional<T> ValueOf(const std::string& answer) {
  const size_t eq = answer.find('=');
  if (eq == std::string::npos) return std::nullopt;
  const char* p = answer.c_str() + eq + 1;
  const char* end = answer.c_str() + answer.size();
  T value{};
  std::from_chars_result result;
  if constexpr (std::is_floating_point_v<T>) {
    bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    result = std::from_chars(p, end, value, std::chars_format::general);
    if (negative) value = -value;
  } else {
    if (*p == '+') ++p;
    result = std::from_chars(p, end, value);
  }
  if (result.ec != std::errc() || result.ptr == p) return std::nullopt;
  return value;
}

// The master fills an odd-length text to whole words with a leading zero of
// the index ("B4,12,0" travels as "B4,12,00"). The device answers with the
// text as it was meant, so that an answer reads the same over both protocols.
void UndoWordPadding(std::string& command) {
  if (command.size() % 2 != 0) return;
  const size_t first = command.find(',');
  const size_t second = first == std::string::npos ? first : command.find(',', first + 1);
  if (second == std::string::npos || second + 2 >= command.size()) return;
  if (command[second + 1] == '0' && command[second + 2] >= '0' && command[second + 2] <= '9')
    command.erase(second + 1, 1);
}

class CModbusSlave {
public:
  CModbusSlave(const CDeviceLookup& devices, const CServeOptions& options)
      : m_devices(devices), m_xOptions(options) {}

  // The whole answer frame with its CRC; empty for silence.
  std::vector<uint8_t> Answer(const std::vector<uint8_t>& frame) {
    const uint8_t slave = frame[0];
    // The broadcast is never answered.
    if (slave == 0) return {};
    m_pDevice = m_devices(slave);
    if (m_pDevice == nullptr) return {};  // no device of ours has that address
    ++m_nRequests;
    const CFault& fault = m_xOptions.fault;
    const bool faultNow = fault.Hits(m_nRequests);
    const std::optional<CAnswer> dropped =
        faultNow && fault.kind == FaultKind::DropWrite ? WriteAcknowledgement(frame) : std::nullopt;
    CAnswer answer;
    if (faultNow && fault.kind == FaultKind::NoAnswer) {
      Log("fault: no answer");
      return {};
    } else if (faultNow && fault.kind == FaultKind::ModbusException) {
      answer = Exception(static_cast<uint8_t>(fault.exceptionCode));
    } else if (faultNow && fault.kind == FaultKind::Nak) {
      answer = Exception(kNegativeAcknowledge);
    } else if (dropped) {
      Log("fault: write dropped");
      answer = *dropped;
    } else {
      answer = Execute(frame);
    }
    if (answer.silent) return {};

    std::vector<uint8_t> out;
    out.reserve(answer.pdu.size() + 5);
    out.push_back(slave);
    if (answer.exception != 0) {
      out.push_back(static_cast<uint8_t>(frame[1] | 0x80));
      out.push_back(answer.exception);
      Log("exception " + std::to_string(answer.exception));
    } else {
      for (uint8_t byte : answer.pdu) out.push_back(byte);
    }
    qt40::AppendRtuCrc(out);
    if (faultNow && fault.kind == FaultKind::BadBcc) out.back() ^= 0xFF;
    return out;
  }

private:
  CAnswer Execute(const std::vector<uint8_t>& frame) {
    const uint8_t function = frame[1];
    if (function == qt40::kRtuBlockText) return BlockText(frame);
    const uint32_t first = (uint32_t{frame[2]} << 8) | frame[3];
    const uint32_t count = (uint32_t{frame[4]} << 8) | frame[5];
    if (function == 3) return ReadRegisters(first, count);
    if (function == 6) {  // one register: the value stands where the count would
      const uint8_t value[2] = {frame[4], frame[5]};
      CAnswer answer = WriteRegisters(first, 1, value);
      if (answer.exception == 0 && !answer.silent) answer.pdu.assign(frame.begin() + 1, frame.begin() + 6);
      return answer;
    }
    if (function == 16) {
      if (count == 0 || count > 123 || frame[6] != 2 * count) return Exception(kIllegalValue);
      return WriteRegisters(first, count, frame.data() + 7);
    }
    return Exception(kIllegalFunction);
  }

  // The answer that confirms a write frame as it stands, without carrying
  // it out; nothing for a frame that reads.
  static std::optional<CAnswer> WriteAcknowledgement(const std::vector<uint8_t>& frame) {
    CAnswer answer;
    if (frame[1] == 6 || frame[1] == 16) {
      answer.pdu.assign(frame.begin() + 1, frame.begin() + 6);
      return answer;
    }
    if (frame[1] != qt40::kRtuBlockText) return std::nullopt;
    const std::string text(frame.begin() + 3, frame.begin() + 3 + frame[2]);
    if (text.find('=') == std::string::npos) return std::nullopt;
    answer.pdu = {qt40::kRtuBlockText, 2, 0x06, 0};
    return answer;
  }

  // The command text of a register, or nothing for an unmapped one. A float
  // spans two registers: the first must be the even one. writing: a write,
  // whose block index counts in the engineering an open transfer writes.
  std::optional<std::string> CommandOf(uint32_t reg, bool writing, bool& isFloat) const {
    isFloat = false;
    if (reg >= 1 && reg <= kDeviceRegisterCount) {
      const CDeviceRegister& entry = DeviceRegisterTable[reg - 1];
      if (entry.code == -1) return std::nullopt;
      return Hex(entry.code) + ",0," + std::to_string(entry.index);
    }
    if (reg < kFloatRegisterBase || (reg - kFloatRegisterBase) % 2 != 0) return std::nullopt;
    const uint32_t n = (reg - kFloatRegisterBase) / 2;
    const int b = static_cast<int>(n / kBlockRegisterCount) - 8;
    const CBlockRegister& entry = BlockRegisterTable[n % kBlockRegisterCount];
    if (b < 0 || b >= kModbusBlockCount || entry.code == 0) return std::nullopt;
    const std::optional<int> slot = m_pDevice->SlotOfBlockIndex(b, writing);
    if (!slot) return std::nullopt;
    isFloat = true;
    return Hex(entry.code) + "," + std::to_string(*slot) + "," + std::to_string(entry.index);
  }

  CSimDevice::Reply Run(const std::string& command) {
    Log("<- " + command);
    CSimDevice::Reply reply = m_pDevice->Execute(command);
    switch (reply.kind) {
      case CSimDevice::ReplyKind::Text: Log("-> " + reply.text); break;
      case CSimDevice::ReplyKind::Ack: Log("-> ACK"); break;
      case CSimDevice::ReplyKind::Nak: Log("-> NAK"); break;
      case CSimDevice::ReplyKind::Silent: Log("-> (silent)"); break;
    }
    return reply;
  }

  static std::optional<CAnswer> Refusal(const CSimDevice::Reply& reply) {
    if (reply.kind == CSimDevice::ReplyKind::Silent) return Silence();
    if (reply.kind == CSimDevice::ReplyKind::Nak) return Exception(kNegativeAcknowledge);
    return std::nullopt;
  }

  CAnswer ReadRegisters(uint32_t first, uint32_t count) {
    if (count == 0 || count > 125) return Exception(kIllegalValue);
    CAnswer answer;
    answer.pdu = {3, static_cast<uint8_t>(2 * count)};
    for (uint32_t reg = first; reg < first + count;) {
      bool isFloat = false;
      const std::optional<std::string> command = CommandOf(reg, false, isFloat);
      if (!command || (isFloat && reg + 1 >= first + count)) return Exception(kIllegalAddress);
      const CSimDevice::Reply reply = Run(*command);
      if (auto refused = Refusal(reply)) return *refused;
      if (reply.kind != CSimDevice::ReplyKind::Text) return Exception(kDeviceFailure);
      if (isFloat) {
        const std::optional<float> value = ValueOf<float>(reply.text);
        if (!value) return Exception(kDeviceFailure);
        uint32_t bits = 0;
        std::memcpy(&bits, &*value, sizeof bits);
        for (int shift = 24; shift >= 0; shift -= 8) answer.pdu.push_back(static_cast<uint8_t>(bits >> shift));
        reg += 2;
      } else {
        const std::optional<long> value = ValueOf<long>(reply.text);
        if (!value) return Exception(kDeviceFailure);
        const auto word = static_cast<uint16_t>(*value);
        answer.pdu.push_back(static_cast<uint8_t>(word >> 8));
        answer.pdu.push_back(static_cast<uint8_t>(word));
        reg += 1;
      }
    }
    return answer;
  }

  CAnswer WriteRegisters(uint32_t first, uint32_t count, const uint8_t* data) {
    for (uint32_t reg = first; reg < first + count;) {
      bool isFloat = false;
      const std::optional<std::string> command = CommandOf(reg, true, isFloat);
      if (!command || (isFloat && reg + 1 >= first + count)) return Exception(kIllegalAddress);
      const uint8_t* bytes = data + 2 * (reg - first);
      std::string value;
      if (isFloat) {
        const uint32_t bits = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                              (uint32_t{bytes[2]} << 8) | bytes[3];
        float number = 0;
        std::memcpy(&number, &bits, sizeof number);
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number);
        value.assign(buf, end);
        reg += 2;
      } else {
        value = std::to_string(static_cast<int16_t>((bytes[0] << 8) | bytes[1]));
        reg += 1;
      }
      const CSimDevice::Reply reply = Run(*command + "=" + value);
      if (auto refused = Refusal(reply)) return *refused;
    }
    CAnswer answer;
    answer.pdu = {16, static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first),
                  static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    return answer;
  }

  CAnswer BlockText(const std::vector<uint8_t>& frame) {
    std::string command(frame.begin() + 3, frame.begin() + 3 + frame[2]);
    while (!command.empty() && command.back() == '\0') command.pop_back();
    UndoWordPadding(command);
    const CSimDevice::Reply reply = Run(command);
    if (auto refused = Refusal(reply)) return *refused;
    // An accepted write answers the one ACK character, as over ISO 1745.
    std::string text = reply.kind == CSimDevice::ReplyKind::Ack ? std::string(1, '\x06') : reply.text;
    if (text.size() % 2 != 0) text.push_back('\0');  // whole words
    if (text.size() > 254) return Exception(kDeviceFailure);
    CAnswer answer;
    answer.pdu.reserve(2 + text.size());
    answer.pdu.push_back(qt40::kRtuBlockText);
    answer.pdu.push_back(static_cast<uint8_t>(text.size()));
    for (char c : text) answer.pdu.push_back(static_cast<uint8_t>(c));
    return answer;
  }

  void Log(const std::string& line) const {
    if (m_xOptions.log) std::fprintf(stderr, "modbus %s\n", line.c_str());
  }

  const CDeviceLookup& m_devices;
  CSimDevice* m_pDevice = nullptr;  // the device the request in hand addresses
  const CServeOptions& m_xOptions;
  int m_nRequests = 0;
};

}  // namespace

void ServeModbus(CSimDevice& device, int fd, const CServeOptions& options,
                 const CStopSignal& stop) {
  ServeModbus(SingleDevice(device, options), fd, options, stop);
}

void ServeModbus(const CDeviceLookup& devices, int fd, const CServeOptions& options,
                 const CStopSignal& stop) {
  CModbusSlave slave(devices, options);
  CLineClock clock(options, 11, 3.5);  // 8E1, frames end after 3.5 quiet characters
  qt40::CRtuFrameReader reader(qt40::ERtuSide::Request);
  CMasterCheck master(fd, options);
  bool discarding = false;  // after a frame nobody can parse: until the line is quiet
  auto lastByte = Clock::now();
  uint8_t chunk[300];

  while (!stop.Raised()) {
    const size_t want = discarding ? sizeof chunk : std::min(reader.Needed(), sizeof chunk);
    // Idle, the line is waited on until a byte or the stop comes; a frame
    // begun is waited on until the silence that drops it.
    const bool partial = discarding || !reader.Empty();
    const int waitMs =
        partial ? static_cast<int>(std::max<int64_t>(
                      0, std::chrono::ceil<std::chrono::milliseconds>(lastByte + kFrameGap - Clock::now()).count()))
                : -1;
    const int got = ReadFromLine(fd, chunk, want, waitMs, stop.Fd());
    if (got < 0) return;
    if (got == 0) {
      if (partial && Clock::now() - lastByte >= kFrameGap) {
        reader.Reset();
        discarding = false;
      }
      continue;
    }
    lastByte = Clock::now();
    if (!master.Hears()) {
      // A receiver at another speed makes nothing of the bytes.
      reader.Reset();
      continue;
    }
    clock.Heard(static_cast<size_t>(got));
    if (discarding) continue;
    reader.Feed(chunk, static_cast<size_t>(got));
    switch (reader.State()) {
      case qt40::CRtuFrameReader::EState::Collecting: break;
      case qt40::CRtuFrameReader::EState::Complete: {
        const std::vector<uint8_t> answer = slave.Answer(reader.Frame());
        reader.Reset();
        if (!answer.empty() &&
            !clock.Answer(fd, std::string(answer.begin(), answer.end())))
          return;
        break;
      }
      case qt40::CRtuFrameReader::EState::BadCrc:  // a slave stays silent on a damaged frame
        reader.Reset();
        break;
      case qt40::CRtuFrameReader::EState::BadFrame:
        reader.Reset();
        discarding = true;
        break;
    }
  }
}

}  // namespace mu50
