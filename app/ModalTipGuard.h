#pragma once
// Tool tips give way to modal windows. The toolkit keeps a tip that is showing,
// or shows one whose pointer came to rest just before, while a message box or
// dialog opens; the tip floats above every window and covers the new one (its
// title, its text) until the pointer moves. While a modal window is up, the
// tips of the windows below it are switched off, which also takes down a tip
// on the screen; they come back when it closes.

#include <vector>

#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

class CModalTipGuard : public wxModalDialogHook {
public:
  // Watches every modal window of the program from now until it goes.
  CModalTipGuard();
  ~CModalTipGuard() override;
  CModalTipGuard(const CModalTipGuard&) = delete;
  CModalTipGuard& operator=(const CModalTipGuard&) = delete;

protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

private:
  struct CWindowTip {
    wxWeakRef<wxWindow> window;
    wxString text;
  };
  struct CToolTip {
    wxWeakRef<wxToolBarBase> bar;
    int toolId = 0;
    wxString text;
  };
  // What one modal window switched off, to be switched on when it closes.
  struct CSwitchedOff {
    const wxDialog* dialog = nullptr;
    std::vector<CWindowTip> windows;
    std::vector<CToolTip> tools;
  };

  static void SwitchOff(wxWindow* window, CSwitchedOff& record);
  static void SwitchOn(const CSwitchedOff& record);

  // Innermost modal window last.
  std::vector<CSwitchedOff> m_records;
};
