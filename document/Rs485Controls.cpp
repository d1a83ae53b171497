/*
 * Builds, fills and reads the RS-485 row of the communication parameters dialog and writes it back
 * to the port map. Create makes the controls, lays them out in two rows, grows the dialog to hold
 * them and chains them into the tab order. ShowPort loads one port's stored setting, Value reads
 * the row back, and Store writes a value only when it differs from what is stored. The delay
 * controls are enabled only while the check box is both enabled and checked, and EnableDelays
 * recomputes that after every change. ShowPort and Value do nothing useful until Create has run,
 * since both test the check box for null.
 */
#include "document/Rs485Controls.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "drivers/link/PortMap.h"
#include "platform/SettingsStore.h"

// Both spin controls range from 0 to kMaxRs485DelayMs and start at 0.
void CRs485Controls::Create(wxDialog* dialog, int left, int top, wxWindow* tabAfter) {
  m_pEnabled = new wxCheckBox(dialog, wxID_ANY, _("RS-485: the driver switches the line to send (RTS)"));
  m_pBeforeLabel = new wxStaticText(dialog, wxID_ANY, _("RTS before sending (ms)"));
  m_pBefore = new wxSpinCtrl(dialog, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                             qt40::kMaxRs485DelayMs, 0);
  m_pAfterLabel = new wxStaticText(dialog, wxID_ANY, _("after (ms)"));
  m_pAfter = new wxSpinCtrl(dialog, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                            qt40::kMaxRs485DelayMs, 0);
  m_pEnabled->SetToolTip(_("For an RS-485 line whose adapter does not switch between sending and receiving "
                           "by itself. Kept for this COM port."));
  // Ticking or clearing the box switches the delay controls at once.
  m_pEnabled->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableDelays(); });

  // Row one the check box, row two the delays, each control as wide as it needs.
  const int gap = dialog->ConvertDialogToPixels(wxSize(4, 4)).x;
  // Row two is as tall as the taller of the check box and a spin control, and each of its controls
  // is centred in it: with a row height of 24, a label 16 high sits 4 pixels below the row's top.
  const int rowHeight = std::max({m_pEnabled->GetBestSize().y, m_pBefore->GetBestSize().y});
  m_pEnabled->SetSize(left, top, m_pEnabled->GetBestSize().x, m_pEnabled->GetBestSize().y);
  const int second = top + rowHeight + gap;
  int x = left;
  for (wxWindow* control : {static_cast<wxWindow*>(m_pBeforeLabel), static_cast<wxWindow*>(m_pBefore),
                            static_cast<wxWindow*>(m_pAfterLabel), static_cast<wxWindow*>(m_pAfter)}) {
    const wxSize best = control->GetBestSize();
    control->SetSize(x, second + (rowHeight - best.y) / 2, best.x, best.y);
    x += best.x + gap;
  }
  // The dialog only grows: a client area 300 wide with a row ending at 340 becomes 340 wide, while
  // one 400 wide stays 400.
  const wxSize client = dialog->GetClientSize();
  const int right = std::max(m_pEnabled->GetRect().GetRight(), m_pAfter->GetRect().GetRight()) + gap;
  dialog->SetClientSize(std::max(client.x, right), std::max(client.y, second + rowHeight + gap));

  // The labels stay out of the tab chain. The check box follows tabAfter and each spin control
  // follows the control before it; with a null tabAfter the check box keeps its place.
  wxWindow* previous = tabAfter;
  for (wxWindow* control : {static_cast<wxWindow*>(m_pEnabled), static_cast<wxWindow*>(m_pBefore),
                            static_cast<wxWindow*>(m_pAfter)}) {
    if (previous) control->MoveAfterInTabOrder(previous);
    previous = control;
  }
  EnableDelays();
}

// Without a COM index or a serial device the row shows default settings, and so does a stored text
// that does not parse. The RTS-on-send choice is kept aside so that Value can hand it back
// unchanged.
void CRs485Controls::ShowPort(std::optional<int> comIndex, bool serialDevice) {
  if (!m_pEnabled) return;
  qt40::CRs485Settings settings;
  if (comIndex && serialDevice)
    settings = qt40::ParseRs485Value(qt40::ConfiguredComRs485(static_cast<uint32_t>(*comIndex)))
                   .value_or(qt40::CRs485Settings());
  m_bRtsOnSend = settings.rtsOnSend;
  m_pEnabled->SetValue(settings.enabled);
  m_pBefore->SetValue(settings.delayBeforeMs);
  m_pAfter->SetValue(settings.delayAfterMs);
  m_pEnabled->Enable(serialDevice);
  EnableDelays();
}

// A disabled or unchecked box yields a default-constructed setting, so the delays still shown are
// not reported.
qt40::CRs485Settings CRs485Controls::Value() const {
  qt40::CRs485Settings settings;
  if (!m_pEnabled || !m_pEnabled->IsEnabled() || !m_pEnabled->GetValue()) return settings;
  settings.enabled = true;
  settings.rtsOnSend = m_bRtsOnSend;
  settings.delayBeforeMs = m_pBefore->GetValue();
  settings.delayAfterMs = m_pAfter->GetValue();
  return settings;
}

bool CRs485Controls::Store(int comIndex, const qt40::CRs485Settings& value) {
  const std::string stored = qt40::ConfiguredComRs485(static_cast<uint32_t>(comIndex));
  // A port the user never set stays without the key while it stays off.
  if (stored.empty() && !value.enabled) return true;
  // A stored text whose parsed value equals value counts as unchanged, so nothing is written.
  if (qt40::ParseRs485Value(stored) == value) return true;
  return qt40::SettingsStore().WriteProfileString("Ports", qt40::ComRs485Key(comIndex), qt40::Rs485Value(value));
}

// IsEnabled is tested as well, so a row disabled for a line that is no serial device keeps its
// delays off even while checked.
void CRs485Controls::EnableDelays() {
  const bool on = m_pEnabled->IsEnabled() && m_pEnabled->GetValue();
  for (wxWindow* control : {static_cast<wxWindow*>(m_pBeforeLabel), static_cast<wxWindow*>(m_pBefore),
                            static_cast<wxWindow*>(m_pAfterLabel), static_cast<wxWindow*>(m_pAfter)})
    control->Enable(on);
}
