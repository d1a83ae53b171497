#include "document/Login.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

namespace {
constexpr unsigned kDialogId = 101;
}  // namespace

CLogin::CLogin(wxWindow* parent) { Create(parent, kDialogId); }

CLogin::~CLogin() = default;

void CLogin::OnInitDialog() {
  if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_PASSWORD))) {
    edit->ChangeValue(wxString::FromUTF8(m_strPassword.c_str()));
    edit->SetFocus();
  }
  if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_SAME_PASSWORD_ONLY)))
    box->SetValue(m_bSamePasswordOnly != 0);
  CentreOnParent();
}

void CLogin::OnOK() {
  if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_PASSWORD)))
    m_strPassword = edit->GetValue().ToStdString(wxConvUTF8);
  if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_SAME_PASSWORD_ONLY)))
    m_bSamePasswordOnly = box->GetValue() ? 1 : 0;
  EndWithOk();
}
