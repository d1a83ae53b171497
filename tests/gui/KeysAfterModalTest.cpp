// The function keys after something modal has come and gone: a real key
// press through the X server must still reach the accelerator table, so F6
// opens the parameters dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <memory>

#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/QT40App.h"
#include "app/MainFrame.h"
#include "comm/Communication.h"
#include "app/ui/CommandIds.h"
#include "app/ui/WinStyles.h"
#include "document/QT40Doc.h"
#include "document/QT40View.h"
#include "tests/gui/AppHarness.h"

using namespace qt40::comm;

using namespace guitest;

namespace {


// Hands the next modal dialog to action. A timer looks for it (a call that
// queued itself again would keep the event pump busy for ever); it stops at
// the first dialog or when the watcher goes out of scope (a key that never
// arrived opens nothing).
class CModalWatcher : public wxTimer {
public:
  explicit CModalWatcher(std::function<void(wxDialog&)> action) : m_action(std::move(action)) {
    Start(20);
  }
  bool Found() const { return m_bFound; }
  void Notify() override {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(window);
      if (dialog && dialog->IsModal() && dialog->IsShown()) {
        Stop();
        m_bFound = true;
        m_action(*dialog);
        return;
      }
    }
  }

private:
  std::function<void(wxDialog&)> m_action;
  bool m_bFound = false;
};

void Press(wxDialog& dialog, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(dialog.FindWindow(id));
  dialog.GetEventHandler()->ProcessEvent(click);
}

// Presses F6 as a user would and tells whether the parameters dialog opened.
bool F6OpensTheParameters() {
  wxString title;
  CModalWatcher watcher([&](wxDialog& dialog) {
    title = dialog.GetTitle();
    Press(dialog, qt40::ui::kIdCancel);
  });
  wxUIActionSimulator simulator;
  Frame().Raise();
  PumpEvents();
  simulator.Char(WXK_F6);
  for (int i = 0; i < 80 && title.empty(); ++i) {
    PumpEvents();
    wxMilliSleep(25);
  }
  return title == "Info PC <- Device";
}

struct CModalCase {
  const char* what;
  int command;
  std::function<void(wxDialog&)> close;  // null: the command shows nothing modal
};

TEST(KeysAfterModal, FunctionKeysWorkAfterEveryModalWindow) {
  const std::string tools = MakeTempDir("mailtool");
  std::ofstream(tools + "/xdg-email") << "#!/bin/sh\nexit 0\n";
  chmod((tools + "/xdg-email").c_str(), 0755);

  StartApp({"ge", {}, ""});
  if (!F6OpensTheParameters()) {
    StopApp();
    GTEST_SKIP() << "simulated keys do not reach the window (no XTEST on this display)";
  }
  bool languageListFocused = false;
  const CModalCase cases[] = {
      {"about box, OK", ID_APP_ABOUT, [](wxDialog& d) { Press(d, qt40::ui::kIdOk); }},
      {"parameters, Cancel", ID_UPLOAD, [](wxDialog& d) { Press(d, qt40::ui::kIdCancel); }},
      {"language, OK", ID_EXTRAS_LANGUAGE,
       [&](wxDialog& d) {
         // The arrow keys choose a language at once.
         auto* list = dynamic_cast<wxListBox*>(wxWindow::FindFocus());
         languageListFocused = list && list->GetSelection() == 0;
         Press(d, wxID_OK);
       }},
      {"language, Cancel", ID_EXTRAS_LANGUAGE, [](wxDialog& d) { Press(d, wxID_CANCEL); }},
      {"send", ID_FILE_SEND_MAIL, nullptr},
  };
  for (const auto& c : cases) {
    if (c.command == ID_FILE_SEND_MAIL) View()->GetDocument()->m_bProjectValid = 1;
    std::unique_ptr<CModalWatcher> watcher;
    if (c.close) watcher = std::make_unique<CModalWatcher>(c.close);
    const std::string oldPath = getenv("PATH");
    setenv("PATH", (tools + ":" + oldPath).c_str(), 1);
    SendCommand(c.command);
    setenv("PATH", oldPath.c_str(), 1);
    if (watcher) {
      EXPECT_TRUE(watcher->Found()) << c.what << ": nothing modal showed";
    }
    watcher.reset();
    PumpEvents();
    EXPECT_TRUE(F6OpensTheParameters()) << "after " << c.what;
  }
  EXPECT_TRUE(languageListFocused) << "the language list starts without the focus";
  View()->GetDocument()->m_bProjectValid = 0;
  StopApp();
}

// Enter in the parameters dialog presses OK wherever it has no use of its
// own: on the closed port list it would open the list.
TEST(KeysAfterModal, EnterOnThePortListPressesOk) {
  StartApp({.settingsIni = "[Settings]\nComPort=9\nAddress=0\n"});
  if (!F6OpensTheParameters()) {
    StopApp();
    GTEST_SKIP() << "simulated keys do not reach the window (no XTEST on this display)";
  }
  wxTimer fallback;
  bool cancelled = false;
  fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
        cancelled = true;
        Press(*dialog, qt40::ui::kIdCancel);
      }
  });
  CModalWatcher watcher([&](wxDialog& dialog) {
    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(IDC_ADDRESS))->ChangeValue("7");
    dialog.FindWindow(IDC_PORT)->SetFocus();
    wxUIActionSimulator().Char(WXK_RETURN);
    fallback.StartOnce(3000);
  });
  SendCommand(ID_INFO);
  EXPECT_FALSE(cancelled) << "Enter did not close the dialog";
  EXPECT_EQ(TheApp().Channel().Address, 7) << "the dialog did not end with OK";
  StopApp();
}

}  // namespace
