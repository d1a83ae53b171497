#include "comm/Communication.h"

#include <array>
#include <cstdio>

#include "comm/ModbusMapping.h"
#include "drivers/fldcom/fldcom.h"
#include "drivers/iso1745/isolnk.h"
#include "drivers/link/SerialPort.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"

namespace {

constexpr int kAnswerSize = 256;
constexpr unsigned kIdsPortNotAvailable = 62218;
constexpr unsigned kIdsCommError = 62242;
constexpr unsigned kIdsNoConnection = 62243;

// 16-bit settings travel to the drivers as 32-bit values without sign.
uint32_t Widen(int16_t value) { return static_cast<uint16_t>(value); }
uint32_t Widen(uint16_t value) { return value; }

}  // namespace

CCommunication::~CCommunication() {
  if (IsoHandle >= 0) IsoClose(Widen(IsoHandle));
  if (ModbusHandle != 0) FcClosePort(ModbusHandle);
}

int CCommunication::Open() {
  if (ComType != 0) return OpenModbusPort(*this);

  if (IsoOpen(Widen(ComPort), Widen(Baudrate), Widen(DataBits), Widen(DriverFlag), Widen(TimeOut),
              &IsoHandle) != 0)
    return -6;
  if (IsoPortQuery(Widen(ComPort)) != 0) return 0;
  if (Baudrate == 9600) return 0;

  // The port does not run at the chosen speed: try again at 9600 bit/s.
  IsoClose(Widen(IsoHandle));
  IsoHandle = -1;
  const int16_t status =
      IsoOpen(Widen(ComPort), 9600, Widen(DataBits), Widen(DriverFlag), Widen(TimeOut), &IsoHandle);
  if (status != 0) {
    qt40::MessageBoxId(kIdsPortNotAvailable, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
    return status;
  }
  return 0;
}

int CCommunication::Close() {
  if (ComType != 0) {
    if (ModbusHandle == 0) return 0;
    const uint16_t status = FcClosePort(ModbusHandle);
    if (status != 0) return MapModbusError(status, EModbusDirection::Write);
    ModbusHandle = 0;
    return 0;
  }
  const int16_t status = IsoClose(Widen(IsoHandle));
  IsoHandle = -1;
  return status;
}

int CCommunication::Request(const char* command, std::string& answer, int blockIndex) {
  char address[16];
  std::snprintf(address, sizeof address, "%02d", static_cast<int>(Address));
  const std::string sent = std::string("MU") + address + (command ? command : "");

  // Zeroed, so that an answer the driver leaves untouched reads as empty.
  std::array<char, kAnswerSize + 1> buffer{};
  int16_t length = 0;
  int status;
  if (ComType != 0)
    status = static_cast<int16_t>(
        ModbusRequest(*this, sent.c_str(), buffer.data(), kAnswerSize, &length, blockIndex));
  else
    status = IsoTransfer(Widen(IsoHandle), kAnswerSize, buffer.data(), sent.c_str(), &length);
  buffer[kAnswerSize] = 0;

  answer = buffer.data();
  if (status != 0) answer.clear();
  LastRequest = sent.substr(2);
  LastAnswer = answer;
  return status;
}

void CCommunication::GetErrorText(std::string& text, int status) const {
  if (status == 0) {
    text.clear();
    return;
  }
  if (status == -7 || status == -6) {
    const std::string message =
        qt40::LoadResString(status == -7 ? kIdsNoConnection : kIdsPortNotAvailable);
    if (message.empty()) return;
    text = message;
    if (status == -6) {
      const std::string hint = qt40::LastPortErrorText();
      if (!hint.empty()) text += "\n" + hint;
    }
    return;
  }
  const std::string message = qt40::LoadResString(kIdsCommError);
  if (message.empty()) return;
  const std::string error = status == -105 ? std::string("NAK") : std::to_string(status);
  text = qt40::FormatResText(message, error, LastRequest.substr(0, 16));
}

void CCommunication::ShowError(int status) const {
  if (status == 0) return;
  std::string text;
  GetErrorText(text, status);
  qt40::FrontEnd().MessageBox(text, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
}
