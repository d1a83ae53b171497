/*
 * Passes questions, the login, pane text and progress to the window's front end, but turns each
 * box with only an OK button into text appended to Messages.
 */
#include "app/lineview/RowFrontEnd.h"

int CRowFrontEnd::MessageBox(const std::string& text, unsigned style) {
  // The low four style bits select the buttons; anything but MB_OK goes to the window's box.
  if ((style & 0x0F) != qt40::MB_OK) return m_window.MessageBox(text, style);
  // One line of a list cell: the box's lines joined, its blanks folded.
  std::string line;
  // For example, "Done.\n\n  File saved" becomes "Done. File saved".
  for (char c : text) {
    const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    if (!blank) line += c;
    else if (!line.empty() && line.back() != ' ') line += ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty()) m_strMessages += (m_strMessages.empty() ? "" : "; ") + line;
  // Answers as if the user had pressed OK.
  return qt40::IDOK;
}

int CRowFrontEnd::Login(std::string& password, bool& samePasswordOnly) {
  return m_window.Login(password, samePasswordOnly);
}

void CRowFrontEnd::SetPaneText(int paneId, const std::string& text) { m_window.SetPaneText(paneId, text); }

void CRowFrontEnd::DrawProgress(int paneId, short done, short total) { m_window.DrawProgress(paneId, done, total); }
