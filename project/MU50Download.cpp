#include <chrono>
#include <climits>
#include <string>
#include <thread>

#include "comm/ChannelStatus.h"
#include "comm/Communication.h"
#include "platform/FrontEnd.h"
#include "project/AnswerValue.h"
#include "project/DeviceRequest.h"
#include "project/DownloadRules.h"
#include "project/MU50.h"
#include "resources/QT40Ids.h"

namespace {

constexpr int kAttemptsWithoutSamePassword = 100;

short ToShort(size_t value) { return static_cast<short>(value > SHRT_MAX ? SHRT_MAX : value); }

int Fail(CCommunication& channel, int status) {
  channel.Close();
  return status;
}

}  // namespace

int CMU50::Download() {
  using project_detail::SendQuiet;
  using project_detail::SendShown;
  const CMU50Project& file = m_fileProject;
  const CMU50Project& device = m_deviceProject;
  CCommunication& channel = Channel();

  if (!IsCompatible()) {
    qt40::MessageBoxId(IDS_DEVICE_MISMATCH);
    channel.Close();
    return PROC_REFUSED;
  }
  StatusSetPaneTextId(qt40::kMessagePane, IDS_STATUS_DOWNLOAD);
  // The extended and system lists advance the counter but are not counted:
  // the bar stays full through them, as this program has always shown it.
  const short range = ToShort(file.m_structure.size() + file.m_params85.size() +
                              file.m_params80.size() + file.m_paramsIndexed.size() +
                              file.m_paramsB3.size() + 8);
  int status = channel.Open();
  if (status != COMM_OK) return status;
  std::string answer;
  const std::string login = "B2,0,81=0,0,1," + project_detail::PadPassword(file.m_strProjectPassword);

  if (device.m_nPasswordState >= 2) {
    project_detail::ReopenForPassword(channel);
    const int limit = file.m_bSamePasswordOnly != 0 ? 1 : kAttemptsWithoutSamePassword;
    int state = 2;
    for (int attempts = 0; attempts < limit;) {
      SendQuiet(channel, login, answer);
      if (status = SendShown(channel, "23,0,4", answer); status != COMM_OK) return Fail(channel, status);
      state = GetAnswerValue(answer, "23");
      ++attempts;
      if (state != 2) break;
    }
    project_detail::Reopen(channel);
    if (file.m_bSamePasswordOnly != 0 && state == 2) {
      qt40::MessageBoxId(IDS_PASSWORD_MISMATCH);
      return Fail(channel, PROC_REFUSED);
    }
  } else if (file.m_bSamePasswordOnly != 0) {
    qt40::MessageBoxId(IDS_PASSWORD_MISMATCH);
    return Fail(channel, PROC_REFUSED);
  }

  size_t position = 0;
  auto advance = [&] { StatusDrawProgress(qt40::kProgressPane, ToShort(++position), range); };
  auto send = [&](const std::string& text, int blockIndex = -1) {
    return SendShown(channel, text, answer, blockIndex);
  };

  advance();
  if (status = send("21,0,0=1"); status != COMM_OK) return Fail(channel, status);
  // The device needs this moment to prepare for the transfer.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  advance();
  if (status = send("24,0,0=1"); status != COMM_OK) return Fail(channel, status);
  for (const std::string& text : file.m_structure) {
    advance();
    if (status = send(text); status != COMM_OK) return Fail(channel, status);
  }
  advance();
  if (status = send("25,0,0=1"); status != COMM_OK) return Fail(channel, status);
  for (const CProjectEntry* list : {&file.m_params85, &file.m_paramsB3, &file.m_paramsIndexed,
                                    &file.m_params80}) {
    for (const std::string& text : *list) {
      advance();
      if (status = send(text); status != COMM_OK) return Fail(channel, status);
    }
  }
  int blockIndex = -1;
  int lastSlot = -1;
  for (const std::string& text : file.m_paramsExtended) {
    advance();
    const int slot = GetSlotNumber(text);
    if (slot != lastSlot) {
      ++blockIndex;
      lastSlot = slot;
    }
    if (status = send(text, blockIndex); status != COMM_OK) return Fail(channel, status);
  }
  for (const std::string& text : file.m_paramsSystem) {
    advance();
    if (IsHeldBackText(text, device.m_nOpVersion, device.m_nHwVariant, channel.DownloadAddress != 0))
      continue;
    if (status = send(text); status != COMM_OK) return Fail(channel, status);
  }
  advance();
  if (status = send("21,0,0=0"); status != COMM_OK) return Fail(channel, status);

  if (file.m_nPasswordState != 0) {
    const std::string settings[] = {
        "21,0,4=" + std::to_string(file.m_nPasswordMode),
        "22,0,4=" + std::to_string(file.m_nPasswordAttempts),
        "B2,0,80=0,0,1," + project_detail::PadPassword(file.m_strProjectPassword),
        "23,0,4=2",
    };
    for (const std::string& text : settings) {
      if (status = send(text); status != COMM_OK) return Fail(channel, status);
    }
  }
  channel.Close();
  StatusSetPaneText(qt40::kMessagePane, " ");
  return PROC_OK;
}
