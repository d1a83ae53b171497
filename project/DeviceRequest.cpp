#include "project/DeviceRequest.h"

#include "comm/Communication.h"

namespace project_detail {

std::string PadPassword(const std::string& password) {
  std::string padded = password;
  if (padded.size() < 16) padded.resize(16, ' ');
  return padded;
}

std::string StoredPassword(const std::string& password) {
  std::string text = password.substr(0, 16);
  while (!text.empty()) {
    const char c = text.back();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') break;
    text.pop_back();
  }
  return text;
}

int SendShown(CCommunication& channel, const std::string& request, std::string& answer, int blockIndex) {
  const int status = channel.Request(request.c_str(), answer, blockIndex);
  channel.ShowError(status);
  return status;
}

int SendStored(CCommunication& channel, const std::string& request, std::string& answer) {
  int status = channel.Request(request.c_str(), answer, -1);
  if (status == COMM_OK && !answer.empty() &&
      (answer.size() <= request.size() || answer.compare(0, request.size(), request) != 0 ||
       answer[request.size()] != '=')) {
    status = COMM_ERR_LENGTH;
    answer.clear();
  }
  channel.ShowError(status);
  return status;
}

int SendQuiet(CCommunication& channel, const std::string& request, std::string& answer, int blockIndex) {
  return channel.Request(request.c_str(), answer, blockIndex);
}

void ReopenForPassword(CCommunication& channel) {
  channel.Close();
  channel.DriverFlag = 0;
  channel.Open();
  channel.DriverFlag = 1;
}

void Reopen(CCommunication& channel) {
  channel.Close();
  channel.Open();
}

}  // namespace project_detail
