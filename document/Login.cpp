/*
 * Asks for the password. The constructor ties every edit of the password field to EnableOk.
 * OnInitDialog shows the members left by the last OK. OnOK copies both controls back only when a
 * password is present, then closes.
 */
#include "document/Login.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "app/ui/WinStyles.h"

CLogin::CLogin(wxWindow* parent) {
  Create(parent, IDD_LOGIN);
  Bind(wxEVT_TEXT, [this](wxCommandEvent&) { EnableOk(); }, IDC_LOGIN_PASSWORD);
}

CLogin::~CLogin() = default;

void CLogin::OnInitDialog() {
  if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_LOGIN_PASSWORD))) {
    edit->ChangeValue(wxString::FromUTF8(m_strPassword.c_str()));
    edit->SetFocus();
  }
  if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_SAME_PASSWORD)))
    box->SetValue(m_bSamePasswordOnly != 0);
  EnableOk();
  CentreOnParent();
}

bool CLogin::PasswordGiven() const {
  const auto* edit = dynamic_cast<const wxTextCtrl*>(FindWindow(IDC_LOGIN_PASSWORD));
  // A missing password field counts as given, so a template without it never locks OK.
  return !edit || !edit->IsEmpty();
}

void CLogin::EnableOk() {
  if (wxWindow* ok = FindWindow(qt40::ui::kIdOk)) ok->Enable(PasswordGiven());
}

void CLogin::OnOK() {
  if (!PasswordGiven()) return;
  if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_LOGIN_PASSWORD)))
    m_strPassword = edit->GetValue().ToStdString(wxConvUTF8);
  if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_SAME_PASSWORD)))
    m_bSamePasswordOnly = box->GetValue() ? 1 : 0;
  EndWithOk();
}
