// The main window while a transfer keeps the thread busy: the status bar
// operations let the window system through, so the window paints itself
// where a window over it was (the closed parameters dialog, say), while a
// command the user gives meanwhile waits until the transfer has ended. What
// the user sees is read back from the X server: the tool-bar area during the
// transfer against the same area before anything covered it, with the device
// commands disabled as the transfer shows them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/toolbar.h>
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
#include "tests/gui/ServerScreen.h"
#include "tests/support/BinDir.h"

using namespace guitest;

namespace {

constexpr int kUserCommandId = wxID_HIGHEST + 700;

// Share of the pixels of two pictures of one size that differ.
double ChangedShare(const wxImage& before, const wxImage& during) {
  if (!before.IsOk() || !during.IsOk() || before.GetSize() != during.GetSize()) return 1.0;
  const size_t values = static_cast<size_t>(before.GetWidth()) * before.GetHeight() * 3;
  const unsigned char* a = before.GetData();
  const unsigned char* b = during.GetData();
  size_t changed = 0;
  for (size_t i = 0; i < values; i += 3)
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++changed;
  return values ? double(changed) * 3 / double(values) : 1.0;
}

// Passes everything to the program's front end. At the first progress the
// window that covered the main window goes away, as the parameters dialog
// did when its OK was pressed, and a command is queued, as a user would give
// it; once the upload has run for a while the screen is read.
class CWatchingFrontEnd : public qt40::CFrontEnd {
public:
  CWatchingFrontEnd(qt40::CFrontEnd& inner, wxWindow& cover, const wxRect& toolBarArea,
                    const wxRect& frameArea)
      : m_inner(inner), m_cover(cover), m_toolBarArea(toolBarArea), m_frameArea(frameArea) {}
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
    if (!m_bLongEnough && std::chrono::steady_clock::now() - m_started > std::chrono::milliseconds(300)) {
      m_bLongEnough = true;
      m_toolBarDuring = ReadServerScreen(m_toolBarArea);
      m_frameDuring = ReadServerScreen(m_frameArea);
    }
  }

  bool m_bQueued = false;
  bool m_bTransferring = false;
  bool m_bLongEnough = false;
  bool m_bBarBlanked = false;
  wxImage m_toolBarDuring;
  wxImage m_frameDuring;

private:
  qt40::CFrontEnd& m_inner;
  wxWindow& m_cover;
  wxRect m_toolBarArea;
  wxRect m_frameArea;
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
  const auto settle = [] {
    for (int i = 0; i < 20; ++i) {
      PumpEvents();
      wxMilliSleep(10);
    }
  };
  frame.Raise();
  settle();
  auto* bar = dynamic_cast<wxToolBar*>(frame.FindWindow(kToolBarId));
  ASSERT_NE(bar, nullptr);
  const wxRect toolBarArea = bar->GetScreenRect();
  // The device commands' tools are disabled while the transfer runs (and the
  // idle update, which would enable them again, is off).
  const long updateInterval = wxUpdateUIEvent::GetUpdateInterval();
  wxUpdateUIEvent::SetUpdateInterval(-1);
  for (int id : {ID_INFO, ID_UPLOAD, ID_DOWNLOAD}) bar->EnableTool(qt40::ui::WxCommandId(id), false);
  settle();
  const wxImage toolBarBefore = ReadServerScreen(toolBarArea);
  wxUpdateUIEvent::SetUpdateInterval(updateInterval);
  ASSERT_TRUE(toolBarBefore.IsOk()) << "the X server's screen cannot be read";

  auto* cover = new wxFrame(&frame, wxID_ANY, "cover", frame.GetScreenPosition(), frame.GetSize(),
                            wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE);
  (new wxPanel(cover))->SetBackgroundColour(*wxRED);
  cover->Show();
  settle();
  ASSERT_GT(ChangedShare(toolBarBefore, ReadServerScreen(toolBarArea)), 0.5)
      << "the covering window does not show over the tool bar";

  CWatchingFrontEnd watching(TheApp().FrontEnd(), *cover, toolBarArea, frame.GetScreenRect());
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
  if (watching.m_frameDuring.IsOk()) {
    const auto dir = std::filesystem::path(qt40test::BinDir()).parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    watching.m_frameDuring.SaveFile((dir / "transfer_in_progress.png").string(), wxBITMAP_TYPE_PNG);
  }
  EXPECT_LT(ChangedShare(toolBarBefore, watching.m_toolBarDuring), 0.01)
      << "the tool bar did not repaint where the closed window was";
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
