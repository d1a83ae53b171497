// The login dialog keeps its entries from one showing to the next.

#include <gtest/gtest.h>

#include <functional>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "DocTestSupport.h"
#include "app/WxFrontEnd.h"
#include "document/Login.h"

using namespace doctest;

namespace {

// An empty password would cost the device an attempt: OK waits for one.
TEST(Login, OkWaitsForAPassword) {
  // WhenModal queues the script, and DoModal below runs it once the dialog is shown, so its checks
  // see the live controls. Control 1 is OK and 2 is Cancel, as DoModal's results show.
  CLogin login;
  WhenModal([](wxWindow* dialog) {
    auto* edit = static_cast<wxTextCtrl*>(dialog->FindWindow(1011));
    EXPECT_TRUE(edit->HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(edit->GetValue(), "");
    wxWindow* ok = dialog->FindWindow(1);
    EXPECT_FALSE(ok->IsEnabled());
    edit->SetFocus();
    // Enter goes to the dialog's own handler as a char-hook event, the route a key press takes
    // before the focused edit sees it.
    wxKeyEvent enter(wxEVT_CHAR_HOOK);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(edit);
    dialog->GetEventHandler()->ProcessEvent(enter);
    Click(dialog, 1);
    EXPECT_TRUE(static_cast<wxDialog*>(dialog)->IsModal()) << "Enter and OK do nothing without a password";
    // Typing a character enables OK and clearing it disables OK again, so the state follows each
    // change of the text.
    Type(dialog, 1011, "x");
    EXPECT_TRUE(ok->IsEnabled());
    Type(dialog, 1011, "");
    EXPECT_FALSE(ok->IsEnabled());
    Click(dialog, 2);  // Cancel still cancels
  });
  EXPECT_EQ(login.DoModal(), 2);
  // After Cancel the member keeps the empty password it was constructed with.
  EXPECT_EQ(login.m_strPassword, "");
}

TEST(Login, OkReadsTheEntriesAndTheNextShowingOffersThemAgain) {
  CLogin login;

  WhenModal([](wxWindow* dialog) {
    // A password of more than sixteen characters comes back whole in m_strPassword.
    Type(dialog, 1011, "a password longer than sixteen");
    Tick(dialog, 1049, true);
    SaveScreenshot(dialog, "login");
    Click(dialog, 1);
  });
  EXPECT_EQ(login.DoModal(), 1);
  EXPECT_EQ(login.m_strPassword, "a password longer than sixteen");
  // The ticked box is stored as the integer 1.
  EXPECT_EQ(login.m_bSamePasswordOnly, 1);

  // The same CLogin shown again fills its controls from the members that OK wrote.
  WhenModal([](wxWindow* dialog) {
    EXPECT_EQ(static_cast<wxTextCtrl*>(dialog->FindWindow(1011))->GetValue(),
              "a password longer than sixteen");
    EXPECT_TRUE(static_cast<wxCheckBox*>(dialog->FindWindow(1049))->GetValue());
    Type(dialog, 1011, "changed");
    Tick(dialog, 1049, false);
    Click(dialog, 2);  // Cancel does not read the controls
  });
  EXPECT_EQ(login.DoModal(), 2);
  EXPECT_EQ(login.m_strPassword, "a password longer than sixteen");
  EXPECT_EQ(login.m_bSamePasswordOnly, 1);
}

TEST(Login, EscapeAndTheCloseBoxCancelWithoutReadingTheEntries) {
  // These are Escape, sent as a char-hook event to the dialog, and Close, which is what the close
  // box does.
  const std::function<void(wxWindow*)> cancels[] = {
      [](wxWindow* dialog) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(key);
      },
      [](wxWindow* dialog) { dialog->Close(); },
  };
  CLogin login;
  login.m_strPassword = "kept";
  for (const auto& cancel : cancels) {
    WhenModal([&](wxWindow* dialog) {
      Type(dialog, 1011, "typed");
      cancel(dialog);
    });
    // Each way returns 2 and leaves the preset "kept" untouched, although "typed" was entered both
    // times.
    EXPECT_EQ(login.DoModal(), 2);
    EXPECT_EQ(login.m_strPassword, "kept");
  }
}

// Login takes both values by reference, fills the dialog from them and writes back only on OK.
TEST(Login, DesktopFrontEndAsksThroughTheDialog) {
  CWxFrontEnd frontEnd;
  std::string password = "first";
  bool samePasswordOnly = true;
  WhenModal([](wxWindow* dialog) {
    EXPECT_EQ(static_cast<wxTextCtrl*>(dialog->FindWindow(1011))->GetValue(), "first");
    EXPECT_TRUE(static_cast<wxCheckBox*>(dialog->FindWindow(1049))->GetValue());
    Type(dialog, 1011, "second");
    Tick(dialog, 1049, false);
    Click(dialog, 1);
  });
  EXPECT_EQ(frontEnd.Login(password, samePasswordOnly), qt40::IDOK);
  EXPECT_EQ(password, "second");
  EXPECT_FALSE(samePasswordOnly);

  WhenModal([](wxWindow* dialog) {
    Type(dialog, 1011, "third");
    Click(dialog, 2);
  });
  // Cancel returns IDCANCEL, and the password stays "second" even though "third" was typed.
  EXPECT_EQ(frontEnd.Login(password, samePasswordOnly), qt40::IDCANCEL);
  EXPECT_EQ(password, "second");
}

}  // namespace
