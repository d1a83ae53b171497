#pragma once
// The RS-485 row of the communication parameters dialog: a check box and
// the delays before and after sending, for the port the list has chosen.
// Built below the template's controls; the setting is the port map's
// "COM<n>RS485" (see drivers/link/Rs485Settings.h).

#include <optional>

#include "drivers/link/Rs485Settings.h"

class wxCheckBox;
class wxDialog;
class wxSpinCtrl;
class wxStaticText;
class wxWindow;

class CRs485Controls {
public:
  // Lays the row out in dialog from top (in pixels) at left, after tabAfter
  // in the tab order, and grows the dialog to hold it.
  void Create(wxDialog* dialog, int left, int top, wxWindow* tabAfter);

  // Shows the setting of COM entry comIndex (0..7); nullopt: a port that
  // takes its COM number on OK (the row starts off); disabled for a line
  // that is no serial device.
  void ShowPort(std::optional<int> comIndex, bool serialDevice);
  // What the row says now.
  qt40::CRs485Settings Value() const;
  // Keeps value for COM entry comIndex when it differs from what the port
  // map holds; false when the settings file could not be written.
  static bool Store(int comIndex, const qt40::CRs485Settings& value);

  wxCheckBox* CheckBox() const { return m_pEnabled; }
  wxSpinCtrl* DelayBefore() const { return m_pBefore; }
  wxSpinCtrl* DelayAfter() const { return m_pAfter; }

private:
  void EnableDelays();

  wxCheckBox* m_pEnabled = nullptr;
  wxStaticText* m_pBeforeLabel = nullptr;
  wxSpinCtrl* m_pBefore = nullptr;
  wxStaticText* m_pAfterLabel = nullptr;
  wxSpinCtrl* m_pAfter = nullptr;
  bool m_bRtsOnSend = true;  // kept from the port map: the row does not choose it
};
