/*
 * Builds a dialog from a template of the current resource module and runs it modally.
 * CreateFromTemplate creates the hidden window, applies the template's font, builds each control
 * through the overridable CreateControl and sizes the client area to the template. DoModal returns
 * -1 without showing anything unless that creation succeeded; otherwise it calls OnInitDialog
 * before ShowModal.
 */
#include "comm/gui/TemplateDialog.h"

#include <wx/button.h>

#include "app/ui/ControlBuilder.h"
#include "platform/ResourceSource.h"

namespace {
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
}  // namespace

CTemplateDialog::~CTemplateDialog() = default;

bool CTemplateDialog::CreateFromTemplate(wxWindow* parent, unsigned templateId) {
  const qt40::CResourceModule* module = qt40::CurrentResourceModule();
  std::optional<qt40::CDialogTemplate> dialog;
  // With no current module, the dialog stays empty and creation fails just as for a missing
  // template.
  if (module) dialog = module->Dialog(templateId);
  if (!dialog) return false;

  if (!Create(parent, wxID_ANY, wxString::FromUTF8(dialog->caption.c_str()), wxDefaultPosition,
              wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX))
    return false;
  SetFont(qt40::ui::TemplateFont(*dialog));
  for (const qt40::CDialogControl& control : dialog->controls) CreateControl(control);
  SetClientSize(qt40::ui::TemplateClientSize(this, *dialog));

  // The template's own OK and Cancel keep their ids; the dialog maps them.
  SetAffirmativeId(kIdOk);
  SetEscapeId(kIdCancel);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWithCancel(); }, kIdCancel);
  // The close box cancels a modal dialog; a modeless one gets wxWidgets' default close handling.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    if (IsModal()) EndWithCancel();
    else event.Skip();
  });
  m_bCreated = true;
  return true;
}

int CTemplateDialog::DoModal() {
  if (!m_bCreated) return -1;
  OnInitDialog();
  const int result = ShowModal();
  // Any end code other than 1, such as a custom EndModal value, is reported as Cancel.
  return result == kIdOk ? kIdOk : kIdCancel;
}

wxWindow* CTemplateDialog::CreateControl(const qt40::CDialogControl& control) {
  // A copy is changed, so the template's own control entry keeps its id.
  if (control.id < 0x7FFF) return qt40::ui::BuildControl(this, control);
  // Labels without an id carry the no-id value, which is no window id here.
  qt40::CDialogControl unnamed = control;
  unnamed.id = static_cast<uint32_t>(wxID_ANY);
  return qt40::ui::BuildControl(this, unnamed);
}

wxPoint CTemplateDialog::ControlPos(const qt40::CDialogControl& control) {
  return ConvertDialogToPixels(wxPoint(control.x, control.y));
}

wxSize CTemplateDialog::ControlSize(const qt40::CDialogControl& control) {
  return ConvertDialogToPixels(wxSize(control.cx, control.cy));
}
