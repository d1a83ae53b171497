#include "cli/DeviceFrontEnd.h"

namespace qt40::cli {

int CDeviceFrontEnd::MessageBox(const std::string& text, unsigned style) {
  std::string line;
  for (char c : text) {
    if (c == '\n')
      line += "; ";
    else if (c != '\r')
      line += c;
  }
  if (!line.empty()) m_strMessages += (m_strMessages.empty() ? "" : "; ") + line;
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

}  // namespace qt40::cli
