#include <chrono>
#include <climits>
#include <string>
#include <thread>

#include "comm/Communication.h"
#include "platform/FrontEnd.h"
#include "project/AnswerValue.h"
#include "project/DeviceRequest.h"
#include "project/DownloadRules.h"
#include "project/MU50.h"
#include "resources/QT40Ids.h"

namespace qt40::project {

namespace {

constexpr int kAttemptsWithoutSamePassword = 100;

short ToShort(size_t value) { return static_cast<short>(value > SHRT_MAX ? SHRT_MAX : value); }

// Draws the next position of the transfer's progress.
void Advance(size_t& position, short range) {
  StatusDrawProgress(qt40::kProgressPane, ToShort(++position), range);
}

}  // namespace

COutcome CMU50::Download(bool transmitAddress) {
  const CMU50Project& file = m_fileProject;
  if (!IsCompatible()) {
    qt40::MessageBoxId(IDS_DEVICE_MISMATCH);
    // Not open yet: the driver's close is asked all the same, as it always was.
    Channel().Close();
    return kIncompatible;
  }
  StatusSetPaneTextId(qt40::kMessagePane, IDS_STATUS_DOWNLOAD);
  // The extended and system lists advance the counter but are not counted:
  // the bar stays full through them, as this program has always shown it.
  const short range = ToShort(file.m_structure.size() + file.m_params85.size() +
                              file.m_params80.size() + file.m_paramsIndexed.size() +
                              file.m_paramsB3.size() + 8);
  detail::CChannelScope scope(Channel(), detail::CChannelScope::EOnFailure::Keep);
  if (!scope.Opened().Ok()) return scope.Opened();

  size_t position = 0;
  COutcome outcome = DownloadLogin();
  if (outcome.Ok()) outcome = DownloadStructure(range, position);
  if (outcome.Ok()) outcome = DownloadParameters(range, position, transmitAddress);
  if (outcome.Ok()) outcome = DownloadPasswordSettings();
  if (!outcome.Ok()) return outcome;
  scope.Close();
  StatusSetPaneText(qt40::kMessagePane, " ");
  return {};
}

// The password exchange: a device that is protected (state 2 or more) gets
// the project's password until it opens or the attempts run out; the
// same-password rule refuses any device the password does not open.
COutcome CMU50::DownloadLogin() {
  const CMU50Project& file = m_fileProject;
  if (m_deviceProject.m_nPasswordState < 2) {
    if (file.m_bSamePasswordOnly == 0) return {};
    qt40::MessageBoxId(IDS_PASSWORD_MISMATCH);
    return kPasswordRefused;
  }
  std::string answer;
  const std::string login = "B2,0,81=0,0,1," + detail::PadPassword(file.m_strProjectPassword);
  detail::ReopenForPassword(Channel());
  const int limit = file.m_bSamePasswordOnly != 0 ? 1 : kAttemptsWithoutSamePassword;
  int state = 2;
  for (int attempts = 0; attempts < limit;) {
    detail::SendQuiet(Channel(), login, answer);
    if (const COutcome outcome = detail::SendShown(Channel(), "23,0,4", answer); !outcome.Ok()) return outcome;
    state = GetAnswerValue(answer, "23");
    ++attempts;
    if (state != 2) break;
  }
  detail::Reopen(Channel());
  if (file.m_bSamePasswordOnly != 0 && state == 2) {
    qt40::MessageBoxId(IDS_PASSWORD_MISMATCH);
    return kPasswordRefused;
  }
  return {};
}

// The transfer opened and the structure texts.
COutcome CMU50::DownloadStructure(short range, size_t& position) {
  std::string answer;
  Advance(position, range);
  if (const COutcome outcome = detail::SendShown(Channel(), "21,0,0=1", answer); !outcome.Ok()) return outcome;
  // The device needs this moment to prepare for the transfer.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  Advance(position, range);
  if (const COutcome outcome = detail::SendShown(Channel(), "24,0,0=1", answer); !outcome.Ok()) return outcome;
  for (const std::string& text : m_fileProject.m_structure) {
    Advance(position, range);
    if (const COutcome outcome = detail::SendShown(Channel(), text, answer); !outcome.Ok()) return outcome;
  }
  return {};
}

// The parameter texts, the system values the device takes, and the end of
// the transfer.
COutcome CMU50::DownloadParameters(short range, size_t& position, bool transmitAddress) {
  const CMU50Project& file = m_fileProject;
  std::string answer;
  auto send = [&](const std::string& text, int blockIndex = -1) {
    return detail::SendShown(Channel(), text, answer, blockIndex);
  };
  Advance(position, range);
  if (const COutcome outcome = send("25,0,0=1"); !outcome.Ok()) return outcome;
  for (const CProjectEntry* list : {&file.m_params85, &file.m_paramsB3, &file.m_paramsIndexed,
                                    &file.m_params80}) {
    for (const std::string& text : *list) {
      Advance(position, range);
      if (const COutcome outcome = send(text); !outcome.Ok()) return outcome;
    }
  }
  int blockIndex = -1;
  int lastSlot = -1;
  for (const std::string& text : file.m_paramsExtended) {
    Advance(position, range);
    const int slot = GetSlotNumber(text);
    if (slot != lastSlot) {
      ++blockIndex;
      lastSlot = slot;
    }
    if (const COutcome outcome = send(text, blockIndex); !outcome.Ok()) return outcome;
  }
  for (const std::string& text : file.m_paramsSystem) {
    Advance(position, range);
    if (IsHeldBackText(text, m_deviceProject.m_nOpVersion, m_deviceProject.m_nHwVariant, transmitAddress))
      continue;
    if (const COutcome outcome = send(text); !outcome.Ok()) return outcome;
  }
  Advance(position, range);
  return send("21,0,0=0");
}

// A project with a password protects the device again with it.
COutcome CMU50::DownloadPasswordSettings() {
  const CMU50Project& file = m_fileProject;
  if (file.m_nPasswordState == 0) return {};
  const std::string settings[] = {
      "21,0,4=" + std::to_string(file.m_nPasswordMode),
      "22,0,4=" + std::to_string(file.m_nPasswordAttempts),
      "B2,0,80=0,0,1," + detail::PadPassword(file.m_strProjectPassword),
      "23,0,4=2",
  };
  std::string answer;
  for (const std::string& text : settings) {
    if (const COutcome outcome = detail::SendShown(Channel(), text, answer); !outcome.Ok()) return outcome;
  }
  return {};
}

}  // namespace qt40::project
