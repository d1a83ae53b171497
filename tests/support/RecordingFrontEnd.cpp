/*
 * A test front end that records what the core shows and answers from a script. The constructor
 * installs it and keeps the one it replaces, and the destructor puts that one back only while this
 * one is still in use. Each call is added to the public lists; MessageBox and Login take scripted
 * answers from the front of their queues and fall back to fixed answers once the queues run empty.
 */
#include "tests/support/RecordingFrontEnd.h"

namespace qt40test {

CRecordingFrontEnd::CRecordingFrontEnd() { m_pPrevious = qt40::SetFrontEnd(this); }

CRecordingFrontEnd::~CRecordingFrontEnd() {
  // Another front end may have been installed meanwhile; only undo our own.
  if (&qt40::FrontEnd() == this) qt40::SetFrontEnd(m_pPrevious);
}

int CRecordingFrontEnd::MessageBox(const std::string& text, unsigned style) {
  boxes.push_back({text, style});
  messages.push_back(text);
  if (!answers.empty()) {
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // The low four bits of style select the buttons; only the yes/no kinds are answered IDYES.
  const unsigned buttons = style & 0x0F;
  return buttons == qt40::MB_YESNO || buttons == qt40::MB_YESNOCANCEL ? qt40::IDYES : qt40::IDOK;
}

int CRecordingFrontEnd::Login(std::string& password, bool& samePasswordOnly) {
  // The offer is recorded before anything is answered, so cancelled logins show up in offers too.
  offers.push_back({password, samePasswordOnly});
  if (logins.empty()) return qt40::IDCANCEL;
  const LoginAnswer answer = logins.front();
  logins.pop_front();
  if (!answer.ok) return qt40::IDCANCEL;
  // A nullopt password leaves the offered text in place, and IDOK is returned all the same.
  if (answer.password) password = *answer.password;
  samePasswordOnly = answer.samePasswordOnly;
  return qt40::IDOK;
}

void CRecordingFrontEnd::SetPaneText(int paneId, const std::string& text) {
  paneTexts.emplace_back(paneId, text);
  // Besides the full history, the latest text of the message and progress panes is kept on its
  // own.
  if (paneId == qt40::kMessagePane) messagePane = text;
  if (paneId == qt40::kProgressPane) progressPane = text;
}

void CRecordingFrontEnd::DrawProgress(int paneId, short done, short total) {
  progress.push_back({paneId, done, total});
}

}  // namespace qt40test
