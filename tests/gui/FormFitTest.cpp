// The main window is sized so that the view's client area holds the info
// form whole, with the tool bar and the status bar as the desktop draws them:
// on a bare X server and under a window manager that decorates the window.
#include <gtest/gtest.h>

#include <wx/utils.h>

#include "app/MainFrame.h"
#include "app/ui/CommandIds.h"
#include "app/ui/TemplateForm.h"
#include "document/QT40View.h"
#include "tests/gui/AppHarness.h"
#include "tests/gui/WindowManager.h"

using namespace guitest;

namespace {

void Settle() {
  for (int i = 0; i < 20; ++i) {
    PumpEvents();
    wxMilliSleep(10);
  }
}

::testing::AssertionResult FormIsWhole(const char* when) {
  CQT40View* view = View();
  if (!view || !view->Form()) return ::testing::AssertionFailure() << when << ": no view";
  const wxSize client = view->Form()->GetSize();
  const wxSize form = view->Form()->FormSize();
  if (client.x >= form.x && client.y >= form.y) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << when << ": client area " << client.x << "x" << client.y
                                       << " cuts the form of " << form.x << "x" << form.y;
}

void CheckTheFormStaysWhole() {
  StartApp({"ge", {}, ""});
  Settle();
  EXPECT_TRUE(FormIsWhole("after start-up"));

  SendCommand(ID_NEXT_LANGUAGE);
  Frame().RebuildView();
  Settle();
  EXPECT_TRUE(FormIsWhole("after the language switch"));

  SendCommand(ID_VIEW_TOOLBAR);
  Settle();
  EXPECT_TRUE(FormIsWhole("with the tool bar hidden"));
  SendCommand(ID_VIEW_TOOLBAR);
  Settle();
  EXPECT_TRUE(FormIsWhole("with the tool bar shown again"));
  StopApp();
}

TEST(FormFit, ClientAreaHoldsTheFormAfterStartLanguageAndToolBar) {
  {
    SCOPED_TRACE("on a bare X server");
    CheckTheFormStaysWhole();
  }
  // Decorations come only once the window is shown, and change the frame's
  // outer size around the client area the window was fitted to.
  CWindowManager manager;
  if (!manager.Running()) GTEST_SKIP() << "not tried under a window manager: " << manager.Missing();
  SCOPED_TRACE("under a window manager");
  CheckTheFormStaysWhole();
}

}  // namespace
