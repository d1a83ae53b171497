#include "app/ui/TemplateForm.h"

#include "app/ui/ControlBuilder.h"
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
  BuildControls(this, dialog);
  m_formSize = TemplateClientSize(this, dialog);
  SetMinClientSize(wxSize(0, 0));
  return true;
}

}  // namespace qt40::ui
