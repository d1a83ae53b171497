#pragma once
// Small helpers the device procedures share: request texts and the calls on
// a device's channel with their status shown at once.

#include <string>

class CCommunication;

namespace project_detail {

// "%-16s": padded with blanks to 16 characters, a longer text kept whole.
std::string PadPassword(const std::string& password);
// The first 16 characters without trailing white space.
std::string StoredPassword(const std::string& password);
// Sends one request; the status goes to ShowError at once.
int SendShown(CCommunication& channel, const std::string& request, std::string& answer, int blockIndex = -1);
// SendShown for a request whose answer is stored as it comes and later
// written back: a non-empty answer that does not begin with the request text
// and "=" is another request's answer (a late one, or one of another program
// on the line) and fails as COMM_ERR_LENGTH, with the answer emptied.
int SendStored(CCommunication& channel, const std::string& request, std::string& answer);
// Sends one request; the status is only returned.
int SendQuiet(CCommunication& channel, const std::string& request, std::string& answer, int blockIndex = -1);
// Reopens the channel with the driver option off, as the password exchange needs.
void ReopenForPassword(CCommunication& channel);
// Closes and opens the channel again (status ignored).
void Reopen(CCommunication& channel);

}  // namespace project_detail
