// A tool tip never stays over a modal window: with the pointer resting on a
// tool-bar button, its tip showing or about to show, a command that opens a
// message box or a dialog finds no tip on the screen while that window is up,
// and the tips work again once it has closed.
#include <gtest/gtest.h>

#include <functional>

#include <wx/dialog.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/MainFrame.h"
#include "app/QT40App.h"
#include "app/WxFrontEnd.h"
#include "app/ui/WinStyles.h"
#include "resources/QT40Ids.h"
#include "tests/gui/AppHarness.h"
#include "tests/gui/ServerScreen.h"

using namespace guitest;

namespace {

bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 20) {
    PumpEvents();
    if (condition()) return true;
    wxMilliSleep(20);
  }
  PumpEvents();
  return condition();
}

void Pump(int milliseconds) { WaitFor([] { return false; }, milliseconds); }

void Press(wxDialog& dialog, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(dialog.FindWindow(id));
  dialog.GetEventHandler()->ProcessEvent(click);
}

struct CTipCase {
  const char* what;
  int command;
  bool tipShown;  // false: the pointer has just arrived, the tip is still to come
  int closeButton;
};

TEST(TipsUnderModal, NoToolTipOverAModalWindow) {
  StartApp();  // no help book beside the program: F1 shows a message box
  CWxFrontEnd& frontEnd = TheApp().FrontEnd();
  frontEnd.StopScript();
  wxToolBar* bar = Frame().ToolBar();
  ASSERT_NE(bar, nullptr);
  Frame().Raise();
  Pump(200);
  // The first tool (Exit); its buttons are as wide as the bar is high.
  const int side = bar->GetSize().y;
  const wxPoint onTool = bar->GetScreenPosition() + wxPoint(side / 2, side / 2);
  const int toolId = bar->GetToolByPos(0)->GetId();
  const wxString tip = bar->GetToolShortHelp(toolId);
  const wxPoint away = Frame().GetScreenRect().GetBottomRight() + wxPoint(40, 40);
  wxUIActionSimulator pointer;
  const auto restOn = [&](const wxPoint& where) {
    pointer.MouseMove(where);
    Pump(100);
  };
  // Off the bar long enough for the toolkit to forget the last tip: the next
  // one then takes the full hover time.
  const auto leaveTheBar = [&] {
    restOn(away);
    WaitFor([] { return MappedTips() == 0; }, 2000);
    Pump(600);
  };

  leaveTheBar();
  restOn(onTool);
  if (wxGetMousePosition() != onTool) {
    frontEnd.StartScript();
    StopApp();
    GTEST_SKIP() << "the pointer cannot be moved on this display (no XTEST)";
  }
  ASSERT_TRUE(WaitFor([] { return MappedTips() > 0; }, 3000)) << "no tip over the tool at all";

  const CTipCase cases[] = {
      {"message box, tip shown", ID_HELP_INDEX, true, wxID_OK},
      {"message box, tip to come", ID_HELP_INDEX, false, wxID_OK},
      {"about box, tip shown", ID_APP_ABOUT, true, qt40::ui::kIdOk},
      {"parameters dialog, tip to come", ID_INFO, false, qt40::ui::kIdCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    leaveTheBar();
    restOn(onTool);
    if (c.tipShown) {
      ASSERT_TRUE(WaitFor([] { return MappedTips() > 0; }, 3000)) << "no tip to begin with";
    }
    int tipsAtOpening = -1;
    int tipsLater = -1;
    OnNextModal([&](wxDialog& dialog) {
      tipsAtOpening = MappedTips();
      // Longer than the toolkit's hover time: a tip still to come would be up.
      Pump(800);
      tipsLater = MappedTips();
      Press(dialog, c.closeButton);
    });
    SendCommand(c.command);
    EXPECT_EQ(tipsAtOpening, 0) << "a tip over the window as it opened";
    EXPECT_EQ(tipsLater, 0) << "a tip came up over the open window";
  }

  // The tips are back once the modal windows have gone.
  leaveTheBar();
  restOn(onTool);
  EXPECT_TRUE(WaitFor([] { return MappedTips() > 0; }, 3000)) << "the tool's tip no longer shows";
  EXPECT_EQ(bar->GetToolShortHelp(toolId), tip);
  restOn(away);
  frontEnd.StartScript();
  StopApp();
}

}  // namespace
