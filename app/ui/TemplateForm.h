#pragma once
// A child form built from a dialog template (a window's client area).

#include <wx/panel.h>

#include "platform/ResourceModule.h"

namespace qt40::ui {

class CTemplateForm : public wxPanel {
public:
  CTemplateForm() = default;

  // From template templateId of the current module; false when it is missing.
  bool Create(wxWindow* parent, unsigned templateId);
  bool Create(wxWindow* parent, const CDialogTemplate& dialog);

  // The form's size in pixels, as the template gives it.
  wxSize FormSize() const { return m_formSize; }

private:
  wxSize m_formSize;
};

}  // namespace qt40::ui
