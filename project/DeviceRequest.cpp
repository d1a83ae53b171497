/*
 * Thin helpers around a device channel. They shape password texts, send requests with the outcome
 * either shown or only returned, and hold the channel open for one procedure. SendStored also
 * rejects an answer that does not echo the request. CChannelScope pairs each successful Open with
 * exactly one Close.
 */
#include "project/DeviceRequest.h"

#include "comm/Communication.h"

namespace qt40::project::detail {

using comm::COMM_ERR_LENGTH;

std::string PadPassword(const std::string& password) {
  std::string padded = password;
  // "abc" becomes "abc" followed by 13 blanks.
  if (padded.size() < 16) padded.resize(16, ' ');
  return padded;
}

std::string StoredPassword(const std::string& password) {
  // Cuts to 16 characters, then strips trailing white space, so PadPassword("secret") comes back
  // as "secret".
  std::string text = password.substr(0, 16);
  while (!text.empty()) {
    const char c = text.back();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') break;
    text.pop_back();
  }
  return text;
}

COutcome SendShown(CCommunication& channel, const std::string& request, std::string& answer, int blockIndex) {
  const COutcome outcome = channel.Request(request.c_str(), answer, blockIndex);
  channel.ShowError(outcome);
  return outcome;
}

COutcome SendStored(CCommunication& channel, const std::string& request, std::string& answer) {
  COutcome outcome = channel.Request(request.c_str(), answer, -1);
  // An empty successful answer passes. Otherwise request "73" needs an answer such as "73=9600",
  // and "72=1" fails; the size test keeps answer[request.size()] in range.
  if (outcome.Ok() && !answer.empty() &&
      (answer.size() <= request.size() || answer.compare(0, request.size(), request) != 0 ||
       answer[request.size()] != '=')) {
    outcome = COutcome::OfChannel(COMM_ERR_LENGTH);
    answer.clear();
  }
  // Shows the final outcome, including one replaced by the echo check.
  channel.ShowError(outcome);
  return outcome;
}

COutcome SendQuiet(CCommunication& channel, const std::string& request, std::string& answer, int blockIndex) {
  return channel.Request(request.c_str(), answer, blockIndex);
}

void ReopenForPassword(CCommunication& channel) {
  channel.Close();
  channel.OpenWithoutRepeats();
}

void Reopen(CCommunication& channel) {
  channel.Close();
  channel.Open();
}

CChannelScope::CChannelScope(CCommunication& channel, EOnFailure onFailure)
    : m_rChannel(channel), m_xOpened(channel.Open()), m_bHeld(m_xOpened.Ok()) {
  if (onFailure == EOnFailure::Show) m_rChannel.ShowError(m_xOpened);
}

CChannelScope::~CChannelScope() { Close(); }

void CChannelScope::Close() {
  if (!m_bHeld) return;
  // Cleared before closing, so a second Close or the destructor does nothing.
  m_bHeld = false;
  m_rChannel.Close();
}

}  // namespace qt40::project::detail
