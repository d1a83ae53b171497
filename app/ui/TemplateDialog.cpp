#include "app/ui/TemplateDialog.h"

#include "app/ui/ControlBuilder.h"
#include "app/ui/WinStyles.h"
#include "platform/ResourceSource.h"

namespace qt40::ui {

bool CTemplateDialog::Create(wxWindow* parent, unsigned templateId) {
  const CResourceModule* module = CurrentResourceModule();
  if (!module) return false;
  auto dialog = module->Dialog(templateId);
  if (!dialog) return false;
  m_nTemplateId = templateId;
  return Create(parent, *dialog);
}

bool CTemplateDialog::Create(wxWindow* parent, const CDialogTemplate& dialog) {
  long style = wxCAPTION | wxCLOSE_BOX;
  if (dialog.style & kWsSysMenu) style |= wxSYSTEM_MENU;
  if (!wxDialog::Create(parent, wxID_ANY, wxString::FromUTF8(dialog.caption.c_str()),
                        wxDefaultPosition, wxDefaultSize, style))
    return false;
  BuildControls(this, dialog);
  SetClientSize(TemplateClientSize(this, dialog));
  // Ids 1 and 2 close the dialog; wx must not treat them as ordinary buttons.
  SetAffirmativeId(wxID_NONE);
  SetEscapeId(wxID_NONE);
  Bind(wxEVT_INIT_DIALOG, &CTemplateDialog::OnInitDialogEvent, this);
  Bind(wxEVT_BUTTON, &CTemplateDialog::OnButton, this, kIdOk);
  Bind(wxEVT_BUTTON, &CTemplateDialog::OnButton, this, kIdCancel);
  Bind(wxEVT_CHAR_HOOK, &CTemplateDialog::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CTemplateDialog::OnClose, this);
  CentreOnParent();
  return true;
}

void CTemplateDialog::OnInitDialogEvent(wxInitDialogEvent&) {
  TransferDataToWindow();
  OnInitDialogTemplate();
  UpdateWindowUI();
}

void CTemplateDialog::OnOK() {
  if (!Validate() || !TransferDataFromWindow()) return;
  if (IsModal()) EndModal(wxID_OK);
  else Hide();
}

void CTemplateDialog::OnCancel() {
  if (IsModal()) EndModal(wxID_CANCEL);
  else Hide();
}

void CTemplateDialog::OnButton(wxCommandEvent& event) {
  if (event.GetId() == kIdOk) OnOK();
  else OnCancel();
}

void CTemplateDialog::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    OnCancel();
    return;
  }
  event.Skip();
}

void CTemplateDialog::OnClose(wxCloseEvent&) { OnCancel(); }

}  // namespace qt40::ui
