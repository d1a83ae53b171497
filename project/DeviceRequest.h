#pragma once
// Small helpers the device procedures share: request texts, the calls on a
// device's channel with their outcome shown at once, and the procedure's
// hold on the channel.

#include <string>

#include "comm/Outcome.h"

namespace qt40::comm {
class CCommunication;
}

namespace qt40::project::detail {

using comm::CCommunication;
using comm::COutcome;

// "%-16s": padded with blanks to 16 characters, a longer text kept whole.
std::string PadPassword(const std::string& password);
// The first 16 characters without trailing white space.
std::string StoredPassword(const std::string& password);
// Sends one request; a failure goes to ShowError at once.
COutcome SendShown(CCommunication& channel, const std::string& request, std::string& answer, int blockIndex = -1);
// SendShown for a request whose answer is stored as it comes and later
// written back: a non-empty answer that does not begin with the request text
// and "=" is another request's answer (a late one, or one of another program
// on the line) and fails as COMM_ERR_LENGTH, with the answer emptied.
COutcome SendStored(CCommunication& channel, const std::string& request, std::string& answer);
// Sends one request; the outcome is only returned.
COutcome SendQuiet(CCommunication& channel, const std::string& request, std::string& answer, int blockIndex = -1);
// Reopens the channel without repeats on the link, as the password exchange needs.
void ReopenForPassword(CCommunication& channel);
// Closes and opens the channel again (outcome ignored).
void Reopen(CCommunication& channel);

// One procedure's hold on the channel: opened when made, closed once when
// the procedure ends (Close, or the end of the scope), not at all when the
// open failed.
class CChannelScope {
public:
  enum class EOnFailure { Show, Keep };
  CChannelScope(CCommunication& channel, EOnFailure onFailure);
  ~CChannelScope();
  CChannelScope(const CChannelScope&) = delete;
  CChannelScope& operator=(const CChannelScope&) = delete;

  const COutcome& Opened() const { return m_xOpened; }
  void Close();

private:
  CCommunication& m_rChannel;
  COutcome m_xOpened;
  bool m_bHeld = false;
};

}  // namespace qt40::project::detail
