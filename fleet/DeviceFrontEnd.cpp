#include "fleet/DeviceFrontEnd.h"

namespace qt40::fleet {

int CDeviceFrontEnd::MessageBox(const std::string& text, unsigned style) {
  // A message box lays its text out in lines and tab columns; a record holds
  // it on one line, and a scan prints it as the last of tab-separated
  // columns: every run of white space becomes one blank, lines are joined
  // with "; " and empty ones left out.
  std::string joined;
  std::string line;
  auto endLine = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) joined += (joined.empty() ? "" : "; ") + line;
    line.clear();
  };
  for (char c : text) {
    if (c == '\n') {
      endLine();
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  endLine();
  if (!joined.empty()) m_strMessages += (m_strMessages.empty() ? "" : "; ") + joined;
  // A question is answered No, as the tool does without --yes.
  return (style & 0x0F) == MB_YESNO || (style & 0x0F) == MB_YESNOCANCEL ? IDNO : IDOK;
}

int CDeviceFrontEnd::Login(std::string& password, bool& samePasswordOnly) {
  // One password for every device of a backup, tried once per device: every
  // wrong attempt uses up one the device allows.
  if (++m_nLoginCalls > 1) return IDCANCEL;
  if (!m_password) {
    m_bPasswordMissing = true;
    return IDCANCEL;
  }
  password = *m_password;
  samePasswordOnly = false;
  return IDOK;
}

void CDeviceFrontEnd::Clear() {
  m_strMessages.clear();
  m_nLoginCalls = 0;
  m_bPasswordMissing = false;
}

}  // namespace qt40::fleet
