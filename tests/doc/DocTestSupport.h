#pragma once
// Shared pieces of the document tests: the wx application started once per
// binary, the delivered resource module, a front end that answers from a
// script, and helpers that act on a modal dialog from inside its loop.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/window.h>

#include "platform/FrontEnd.h"

namespace doctest {

// Message boxes answer from a queue (IDOK / IDYES when empty); the login
// answers from its own queue of steps (IDCANCEL when empty).
class CScriptedFrontEnd final : public qt40::CFrontEnd {
public:
  struct Box {
    std::string text;
    unsigned style;
  };
  struct LoginStep {
    int result;             // IDOK or IDCANCEL
    std::string password;   // entered on IDOK
    bool samePasswordOnly;  // ticked on IDOK
  };

  int MessageBox(const std::string& text, unsigned style) override;
  int Login(std::string& password, bool& samePasswordOnly) override;
  void SetPaneText(int paneId, const std::string& text) override;
  void DrawProgress(int, short, short) override {}

  std::vector<Box> boxes;
  std::deque<int> answers;
  std::deque<LoginStep> logins;
  // What each login showing offered before the step's answer.
  std::vector<std::pair<std::string, bool>> loginOffers;
  std::string messagePane;
  std::string progressPane;
};

// The front end installed for the current test (installed by the fixture).
CScriptedFrontEnd& Script();

// Runs action once the next modal loop is running (the dialog then is the
// active modal window), e.g. before calling DoModal.
void WhenModal(std::function<void(wxWindow* dialog)> action);

// The modal dialog now shown, nullptr when none.
wxWindow* ModalDialog();

// User actions on a control of a window.
void Click(wxWindow* dialog, int id);
void Choose(wxWindow* dialog, int id, int index);
void Type(wxWindow* dialog, int id, const std::string& text);
void Tick(wxWindow* dialog, int id, bool ticked);

// Saves the window as a PNG under build/screenshots/<name>.png.
void SaveScreenshot(wxWindow* window, const std::string& name);

// A folder of its own for a test, removed by the destructor.
class CTempFolder {
public:
  CTempFolder();
  ~CTempFolder();
  const std::string& Path() const { return m_strPath; }
  std::string File(const std::string& name) const { return m_strPath + "/" + name; }

private:
  std::string m_strPath;
};

}  // namespace doctest
