/*
 * Builds a panel's child controls from a dialog template with the shared control builder and
 * places them with LayOutForDesktop. The laid-out size is kept for the owner to read, and the
 * panel itself is not resized.
 */
#include "app/ui/TemplateForm.h"

#include <vector>

#include "app/ui/ControlBuilder.h"
#include "app/ui/TemplateLayout.h"
#include "platform/ResourceSource.h"

namespace qt40::ui {

bool CTemplateForm::Create(wxWindow* parent, unsigned templateId) {
  const CResourceModule* module = CurrentResourceModule();
  if (!module) return false;
  auto dialog = module->Dialog(templateId);
  return dialog && Create(parent, *dialog);
}

bool CTemplateForm::Create(wxWindow* parent, const CDialogTemplate& dialog) {
  if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL))
    return false;
  SetFont(TemplateFont(dialog));
  std::vector<wxWindow*> windows;
  for (const CDialogControl& control : dialog.controls) windows.push_back(BuildControl(this, control));
  m_formSize = LayOutForDesktop(this, dialog, windows);
  // The panel asks for no minimum size, so its owner can make it smaller than FormSize.
  SetMinClientSize(wxSize(0, 0));
  return true;
}

}  // namespace qt40::ui
