// The main window while a transfer keeps the thread busy: the status bar
// operations let the window system through, so the window paints itself
// (where the closed parameters dialog was, too), while a command the user
// gives meanwhile waits until the transfer has ended.
#include <gtest/gtest.h>

#include <chrono>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/QT40App.h"
#include "app/ui/CommandIds.h"
#include "app/ui/TemplateForm.h"
#include "app/ui/WinStyles.h"
#include "document/QT40Doc.h"
#include "document/QT40View.h"
#include "sim/InProcessDevice.h"
#include "tests/gui/AppHarness.h"

using namespace guitest;

namespace {

constexpr int kUserCommandId = wxID_HIGHEST + 700;

// Passes everything to the program's front end. At the first progress the
// window that covered the main window goes away, as the parameters dialog
// did, and a command is queued, as a user would give it.
class CWatchingFrontEnd : public qt40::CFrontEnd {
public:
  CWatchingFrontEnd(qt40::CFrontEnd& inner, wxWindow& cover) : m_inner(inner), m_cover(cover) {}
  int MessageBox(const std::string& text, unsigned style) override {
    m_bTransferring = false;
    return m_inner.MessageBox(text, style);
  }
  int Login(std::string& password, bool& samePasswordOnly) override {
    return m_inner.Login(password, samePasswordOnly);
  }
  void SetPaneText(int paneId, const std::string& text) override {
    m_inner.SetPaneText(paneId, text);
  }
  void DrawProgress(int paneId, short done, short total) override {
    // The bar of the last call stays until the command ends: the idle
    // update that blanks the pane does not run in between.
    if (m_bQueued && !Frame().StatusBar()->HasPaneBitmap(1)) m_bBarBlanked = true;
    if (!m_bQueued) {
      m_bQueued = true;
      m_bTransferring = true;
      m_started = std::chrono::steady_clock::now();
      m_cover.Hide();
      wxQueueEvent(&Frame(), new wxCommandEvent(wxEVT_MENU, kUserCommandId));
    }
    m_inner.DrawProgress(paneId, done, total);
    if (std::chrono::steady_clock::now() - m_started > std::chrono::milliseconds(300))
      m_bLongEnough = true;
  }

  bool m_bQueued = false;
  bool m_bTransferring = false;
  bool m_bLongEnough = false;
  bool m_bBarBlanked = false;

private:
  qt40::CFrontEnd& m_inner;
  wxWindow& m_cover;
  std::chrono::steady_clock::time_point m_started;
};

TEST(TransferPaint, WindowPaintsDuringTheUploadAndNoCommandRunsInBetween) {
  StartApp({.settingsIni = "[Settings]\nComPort=9\nBaudrate=9600\n"});
  const mu50::CServeOptions oldOptions = mu50::InProcessServeOptions();
  mu50::CServeOptions paced = oldOptions;
  paced.pace = true;
  paced.baud = 4800;
  mu50::SetInProcessServeOptions(paced);

  CMainFrame& frame = Frame();
  auto* cover = new wxFrame(&frame, wxID_ANY, "cover", frame.GetScreenPosition(), frame.GetSize(),
                            wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE);
  cover->Show();
  for (int i = 0; i < 10; ++i) {
    PumpEvents();
    wxMilliSleep(10);
  }
  CWatchingFrontEnd watching(TheApp().FrontEnd(), *cover);
  int paintsDuring = 0;
  bool commandDuring = false;
  bool commandRan = false;
  ASSERT_NE(View(), nullptr);
  View()->Form()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
    if (watching.m_bTransferring) ++paintsDuring;
    event.Skip();
  });
  frame.Bind(
      wxEVT_MENU,
      [&](wxCommandEvent&) {
        commandRan = true;
        commandDuring = watching.m_bTransferring;
      },
      kUserCommandId);

  OnNextModal([](wxDialog& dialog) {
    wxCommandEvent click(wxEVT_BUTTON, qt40::ui::kIdOk);
    dialog.GetEventHandler()->ProcessEvent(click);
  });
  qt40::CFrontEnd* old = qt40::SetFrontEnd(&watching);
  SendCommand(ID_UPLOAD);
  qt40::SetFrontEnd(old);
  mu50::SetInProcessServeOptions(oldOptions);

  ASSERT_TRUE(watching.m_bLongEnough) << "the upload was too short to show anything";
  EXPECT_GT(paintsDuring, 0) << "the view was not painted while the upload ran";
  EXPECT_FALSE(watching.m_bBarBlanked) << "the progress bar was blanked while the upload ran";
  EXPECT_FALSE(commandDuring) << "a command ran in the middle of the upload";
  EXPECT_TRUE(commandRan) << "the command given meanwhile was lost";
  EXPECT_EQ(View()->GetDocument()->m_bProjectValid, 1);
  cover->Destroy();
  View()->GetDocument()->Modify(false);
  StopApp();
}

}  // namespace
