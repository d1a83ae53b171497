#include "app/ui/TemplateDialog.h"

#include <vector>

#include <wx/button.h>
#include <wx/textctrl.h>

#include "app/ui/ControlBuilder.h"
#include "app/ui/TemplateLayout.h"
#include "app/ui/WinStyles.h"
#include "platform/ResourceSource.h"

namespace qt40::ui {

CTemplateDialog::~CTemplateDialog() = default;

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
  // The controls measure their places in dialog units of the template's font.
  SetFont(TemplateFont(dialog));
  std::vector<wxWindow*> windows;
  for (const CDialogControl& control : dialog.controls) windows.push_back(CreateControl(control));
  SetClientSize(LayOutForDesktop(this, dialog, windows));
  // Ids 1 and 2 close the dialog; wx must not treat them as ordinary buttons.
  SetAffirmativeId(wxID_NONE);
  SetEscapeId(wxID_NONE);
  Bind(wxEVT_INIT_DIALOG, &CTemplateDialog::OnInitDialogEvent, this);
  Bind(wxEVT_BUTTON, &CTemplateDialog::OnButton, this, kIdOk);
  Bind(wxEVT_BUTTON, &CTemplateDialog::OnButton, this, kIdCancel);
  Bind(wxEVT_CHAR_HOOK, &CTemplateDialog::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CTemplateDialog::OnClose, this);
  CentreOnParent();
  m_bCreated = true;
  return true;
}

int CTemplateDialog::DoModal() {
  if (!m_bCreated) return -1;
  return ShowModal() == wxID_OK ? kIdOk : kIdCancel;
}

wxWindow* CTemplateDialog::CreateControl(const CDialogControl& control) {
  return BuildControl(this, control);
}

void CTemplateDialog::OnInitDialogEvent(wxInitDialogEvent&) {
  TransferDataToWindow();
  OnInitDialog();
  UpdateWindowUI();
}

void CTemplateDialog::OnOK() {
  if (!Validate() || !TransferDataFromWindow()) return;
  EndWithOk();
}

void CTemplateDialog::OnCancel() { EndWithCancel(); }

void CTemplateDialog::EndWithOk() {
  if (IsModal()) EndModal(wxID_OK);
  else Hide();
}

void CTemplateDialog::EndWithCancel() {
  if (IsModal()) EndModal(wxID_CANCEL);
  else Hide();
}

wxPoint CTemplateDialog::ControlPos(const CDialogControl& control) {
  return ConvertDialogToPixels(wxPoint(control.x, control.y));
}

wxSize CTemplateDialog::ControlSize(const CDialogControl& control) {
  return ConvertDialogToPixels(wxSize(control.cx, control.cy));
}

void CTemplateDialog::OnButton(wxCommandEvent& event) {
  if (event.GetId() == kIdOk) OnOK();
  else OnCancel();
}

// Enter presses the default button from every control that has no use for
// it of its own: a drop-down list would open, a check box or a text field
// would do nothing. A button takes it as its own click, a multi-line field as
// a line break.
bool CTemplateDialog::PressDefaultButton() {
  wxWindow* focus = FindFocus();
  if (dynamic_cast<wxButton*>(focus)) return false;
  if (auto* text = dynamic_cast<wxTextCtrl*>(focus); text && text->IsMultiLine()) return false;
  auto* button = dynamic_cast<wxButton*>(GetDefaultItem());
  if (!button || !button->IsShownOnScreen() || !button->IsEnabled()) return false;
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
  return true;
}

void CTemplateDialog::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    OnCancel();
    return;
  }
  const bool enter = event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
  if (enter && !event.HasAnyModifiers() && PressDefaultButton()) return;
  event.Skip();
}

void CTemplateDialog::OnClose(wxCloseEvent&) { OnCancel(); }

}  // namespace qt40::ui
