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

int SendShown(const std::string& request, std::string& answer, int blockIndex) {
  const int status = theCommunication.Request(request.c_str(), answer, blockIndex);
  theCommunication.ShowError(status);
  return status;
}

int SendStored(const std::string& request, std::string& answer) {
  int status = theCommunication.Request(request.c_str(), answer, -1);
  if (status == COMM_OK && !answer.empty() &&
      (answer.size() <= request.size() || answer.compare(0, request.size(), request) != 0 ||
       answer[request.size()] != '=')) {
    status = COMM_ERR_LENGTH;
    answer.clear();
  }
  theCommunication.ShowError(status);
  return status;
}

int SendQuiet(const std::string& request, std::string& answer, int blockIndex) {
  return theCommunication.Request(request.c_str(), answer, blockIndex);
}

void ReopenForPassword() {
  theCommunication.Close();
  theCommunication.DriverFlag = 0;
  theCommunication.Open();
  theCommunication.DriverFlag = 1;
}

void Reopen() {
  theCommunication.Close();
  theCommunication.Open();
}

}  // namespace project_detail
