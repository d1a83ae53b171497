#pragma once
// The question for the engineering password of a protected device. It only
// collects the two entries; the device decides whether the password is right.
// The same object may be shown again: every showing starts with the entries
// of the last OK. OK is unavailable while the password is empty: the device
// would count an empty password as a wrong one, and wrong ones may cost the
// engineering.

#include <cstdint>
#include <string>

#include "app/ui/TemplateDialog.h"
#include "resources/QT40Ids.h"

class CLogin : public qt40::ui::CTemplateDialog {
public:
  explicit CLogin(wxWindow* parent = nullptr);
  ~CLogin() override;

  std::string m_strPassword;
  int32_t m_bSamePasswordOnly = 0;

protected:
  void OnInitDialog() override;
  void OnOK() override;

private:
  bool PasswordGiven() const;
  void EnableOk();
};
