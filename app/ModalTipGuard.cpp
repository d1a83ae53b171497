#include "app/ModalTipGuard.h"

#include <algorithm>
#include <iterator>

#include <wx/dialog.h>
#include <wx/tooltip.h>

CModalTipGuard::CModalTipGuard() { Register(); }

CModalTipGuard::~CModalTipGuard() = default;

int CModalTipGuard::Enter(wxDialog* dialog) {
  CSwitchedOff record;
  record.dialog = dialog;
  for (wxWindow* window : wxTopLevelWindows)
    if (window != dialog) SwitchOff(window, record);
  m_records.push_back(std::move(record));
  return wxID_NONE;  // the window shows as it would
}

void CModalTipGuard::Exit(wxDialog* dialog) {
  const auto record = std::find_if(m_records.rbegin(), m_records.rend(),
                                   [dialog](const CSwitchedOff& entry) { return entry.dialog == dialog; });
  if (record == m_records.rend()) return;
  SwitchOn(*record);
  m_records.erase(std::next(record).base());
}

// A window's tip, and every tool's tip of a tool bar, is emptied: the toolkit
// then has nothing to show there and takes down a tip it shows for it.
void CModalTipGuard::SwitchOff(wxWindow* window, CSwitchedOff& record) {
  if (const wxToolTip* tip = window->GetToolTip(); tip && !tip->GetTip().empty()) {
    record.windows.push_back({window, tip->GetTip()});
    window->UnsetToolTip();
  }
  if (auto* bar = dynamic_cast<wxToolBarBase*>(window)) {
    for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
      const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
      if (!tool || tool->IsSeparator() || tool->GetShortHelp().empty()) continue;
      record.tools.push_back({bar, tool->GetId(), tool->GetShortHelp()});
      bar->SetToolShortHelp(tool->GetId(), wxString());
    }
  }
  for (wxWindow* child : window->GetChildren()) SwitchOff(child, record);
}

// A tip that someone set anew meanwhile (a language switch under the modal
// window) stays as it is.
void CModalTipGuard::SwitchOn(const CSwitchedOff& record) {
  for (const CWindowTip& entry : record.windows)
    if (entry.window && !entry.window->GetToolTip()) entry.window->SetToolTip(entry.text);
  for (const CToolTip& entry : record.tools)
    if (entry.bar && entry.bar->FindById(entry.toolId) && entry.bar->GetToolShortHelp(entry.toolId).empty())
      entry.bar->SetToolShortHelp(entry.toolId, entry.text);
}
