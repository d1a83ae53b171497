#pragma once
// The front end of one device's work in a fleet command (scan, backup): the
// messages the procedures show are kept for that device's record instead of
// going to the terminal, and the login offers one password once.

#include <optional>
#include <string>

#include "platform/FrontEnd.h"

namespace qt40::fleet {

class CDeviceFrontEnd final : public CFrontEnd {
public:
  explicit CDeviceFrontEnd(std::optional<std::string> password = std::nullopt)
      : m_password(std::move(password)) {}

  int MessageBox(const std::string& text, unsigned style) override;
  int Login(std::string& password, bool& samePasswordOnly) override;
  void SetPaneText(int, const std::string&) override {}
  void DrawProgress(int, short, short) override {}

  // The messages shown since the last Clear, one line each ("; " between).
  std::string Messages() const { return m_strMessages; }
  // The login was asked although no password was given.
  bool PasswordMissing() const { return m_bPasswordMissing; }
  // The login was asked again: the device refused the password.
  bool WrongPasswordGiven() const { return m_nLoginCalls > 1; }
  void Clear();

private:
  std::optional<std::string> m_password;
  std::string m_strMessages;
  int m_nLoginCalls = 0;
  bool m_bPasswordMissing = false;
};

// Makes a front end the calling thread's own while it lives, so that the
// procedures of one device report to that device's record while other lines
// run on threads of their own.
class CThreadFrontEndScope {
public:
  explicit CThreadFrontEndScope(CFrontEnd& frontEnd) : m_pPrevious(SetThreadFrontEnd(&frontEnd)) {}
  ~CThreadFrontEndScope() { SetThreadFrontEnd(m_pPrevious); }
  CThreadFrontEndScope(const CThreadFrontEndScope&) = delete;
  CThreadFrontEndScope& operator=(const CThreadFrontEndScope&) = delete;

private:
  CFrontEnd* m_pPrevious;
};

}  // namespace qt40::fleet
