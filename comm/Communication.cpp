#include "comm/Communication.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <thread>

#include "comm/Iso1745Backend.h"
#include "comm/ModbusMapping.h"
#include "drivers/link/SerialPort.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"
#include "resources/QT40Ids.h"

namespace qt40::comm {
namespace {

constexpr int kAnswerSize = 256;
// What a protocol adds to the request text on the line, at most: the ISO 1745
// frame's STX, ETX and BCC; the address, function and CRC of a Modbus frame
// take no more room than the text's "MU" and address digits.
constexpr size_t kFramingCharacters = 3;

}  // namespace

CCommunication::CCommunication()
    : m_pIso1745(std::make_unique<CIso1745Backend>()), m_pModbus(std::make_unique<CModbusMapping>()) {}

CCommunication::~CCommunication() {
  // What is still held is let go, the ISO 1745 port first.
  m_pIso1745.reset();
  m_pModbus.reset();
}

CLinkSettings CCommunication::LinkSettings(uint16_t driverFlag) const {
  return CLinkSettings{Port, Address, Baudrate, DataBits, driverFlag, TimeOut};
}

bool CCommunication::IsOpen() const { return m_pIso1745->IsOpen() || m_pModbus->IsOpen(); }

bool CCommunication::Busy() const { return m_pIso1745->Busy() || m_pModbus->Busy(); }

CChannelBackend& CCommunication::Backend() {
  if (!m_pBackend) m_pBackend = ComType != 0 ? m_pModbus.get() : m_pIso1745.get();
  return *m_pBackend;
}

COutcome CCommunication::Open() { return OpenWithFlag(1); }

COutcome CCommunication::OpenWithoutRepeats() { return OpenWithFlag(0); }

COutcome CCommunication::OpenWithFlag(uint16_t driverFlag) {
  // A stop before the port is taken: nothing to open for.
  if (StopRequested()) return COutcome::OfChannel(COMM_ERR_STOPPED);
  m_pBackend = nullptr;
  return COutcome::OfChannel(Backend().Open(LinkSettings(driverFlag)));
}

COutcome CCommunication::Close() {
  const int status = Backend().Close();
  if (!IsOpen()) m_pBackend = nullptr;
  return COutcome::OfChannel(status);
}

COutcome CCommunication::Request(const char* command, std::string& answer, int blockIndex) {
  if (StopRequested()) {
    // The port goes at once; the procedure's own Close then finds nothing held.
    if (IsOpen()) Close();
    answer.clear();
    LastAnswer.clear();
    return COutcome::OfChannel(COMM_ERR_STOPPED);
  }
  // "MU", the address in at least two digits, the command: formatted into
  // strings whose room stays from one request to the next.
  m_strSent.assign("MU");
  if (Address >= 0 && Address < 10) m_strSent += '0';
  char digits[8];
  m_strSent.append(digits, std::to_chars(digits, digits + sizeof digits, static_cast<int>(Address)).ptr);
  if (command) m_strSent += command;

  // Zeroed, so that an answer the driver leaves untouched reads as empty.
  std::array<char, kAnswerSize + 1> buffer{};
  int16_t length = 0;
  CLineSilence::Clock::time_point sent{};
  if (RequestGap > 0) {
    std::this_thread::sleep_until(m_xSilence.NextRequestAt(std::chrono::milliseconds(RequestGap)));
    sent = CLineSilence::Clock::now();
  }
  int status = static_cast<int16_t>(
      Backend().Request(LinkSettings(), m_strSent.c_str(), buffer.data(), kAnswerSize, &length, blockIndex));
  if (RequestGap > 0)
    m_xSilence.Exchanged(sent, CLineSilence::Clock::now(), status == COMM_ERR_NO_CONNECTION,
                         std::chrono::milliseconds(TimeOut),
                         CharacterTime(m_strSent.size() + kFramingCharacters, DataBits, Baudrate));
  buffer[kAnswerSize] = 0;

  // The buffer was zeroed: a byte other than zero after the first zero was
  // written there, so the text had a NUL inside, and taking it up to the NUL
  // would keep a cut text as the device's own. (A Modbus block answer's
  // fill byte is a zero at the end and cuts nothing.)
  const size_t textLength = std::char_traits<char>::length(buffer.data());
  if (status == COMM_OK &&
      std::any_of(buffer.begin() + static_cast<std::ptrdiff_t>(textLength), buffer.end(), [](char c) { return c != 0; }))
    status = COMM_ERR_NUL_IN_ANSWER;

  if (status == COMM_OK)
    answer.assign(buffer.data(), textLength);
  else
    answer.clear();
  LastRequest.assign(m_strSent, 2);
  LastAnswer = answer;
  return COutcome::OfChannel(status);
}

void CCommunication::GetErrorText(std::string& text, int status) const {
  if (status == COMM_OK) {
    text.clear();
    return;
  }
  if (status == COMM_ERR_NO_CONNECTION || status == COMM_ERR_PORT) {
    const std::string message =
        qt40::LoadResString(status == COMM_ERR_NO_CONNECTION ? IDS_NO_CONNECTION : IDS_PORT_NOT_AVAILABLE);
    if (message.empty()) return;
    text = message;
    if (status == COMM_ERR_PORT) {
      const std::string hint = qt40::LastPortErrorText();
      if (!hint.empty()) text += "\n" + hint;
    }
    return;
  }
  const std::string message = qt40::LoadResString(IDS_COMM_ERROR);
  if (message.empty()) return;
  const std::string error = status == COMM_ERR_NAK ? std::string("NAK") : std::to_string(status);
  text = qt40::FormatResText(message, error, LastRequest.substr(0, 16));
}

void CCommunication::ShowError(int status) const {
  // A stop is the user's own doing: the front end tells it in its own way.
  if (status == COMM_OK || status == COMM_ERR_STOPPED) return;
  std::string text;
  GetErrorText(text, status);
  qt40::FrontEnd().MessageBox(text, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
}

}  // namespace qt40::comm
