// Stopping a transfer in the window, as a user does it: Escape through the
// X server, the status bar's Stop button, the window's close, against the
// built-in device paced to its line speed so that a transfer lasts. The
// device's record of the requests it received shows where the stop took hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/QT40App.h"
#include "app/TransferControl.h"
#include "app/ui/CommandIds.h"
#include "app/ui/WinStyles.h"
#include "comm/Communication.h"
#include "document/QT40Doc.h"
#include "document/QT40View.h"
#include "sim/InProcessDevice.h"
#include "tests/gui/AppHarness.h"
#include "tests/gui/WindowManager.h"

using namespace guitest;

namespace {

using Requests = std::vector<std::string>;

Requests Received() { return mu50::InProcessDevice().Requests(); }

// Passes everything to the program's front end; at the given progress call
// it acts as the user (a key, a click, a close), and it notes how many
// requests the device had received when the channel took the stop.
class CUserDuringTransfer : public qt40::CFrontEnd {
public:
  CUserDuringTransfer(qt40::CFrontEnd& inner, int actAt, std::function<void()> act)
      : m_inner(inner), m_nActAt(actAt), m_act(std::move(act)) {}
  int MessageBox(const std::string& text, unsigned style) override { return m_inner.MessageBox(text, style); }
  int Login(std::string& password, bool& same) override { return m_inner.Login(password, same); }
  void SetPaneText(int paneId, const std::string& text) override {
    m_inner.SetPaneText(paneId, text);
    NoteStop();
  }
  void DrawProgress(int paneId, short done, short total) override {
    if (++m_nCalls == m_nActAt) m_act();
    m_inner.DrawProgress(paneId, done, total);
    NoteStop();
  }

  int m_nCalls = 0;
  long m_nReceivedAtStop = -1;

private:
  void NoteStop() {
    if (m_nReceivedAtStop < 0 && TheApp().Channel().StopRequested())
      m_nReceivedAtStop = static_cast<long>(Received().size());
  }
  qt40::CFrontEnd& m_inner;
  int m_nActAt;
  std::function<void()> m_act;
};

class TransferStop : public ::testing::Test {
protected:
  void SetUp() override {
    StartApp({.settingsIni = "[Settings]\nComPort=9\nBaudrate=9600\n"});
    m_oldOptions = mu50::InProcessServeOptions();
    mu50::CSimDevice& device = mu50::InProcessDevice();
    device.LoadTexts({});
    device.GenerateBlocks(12);
  }
  void TearDown() override {
    mu50::SetInProcessServeOptions(m_oldOptions);
    if (TheApp().MainFrame() && View()) View()->GetDocument()->Modify(false);
    StopApp();
  }

  static void Pace(bool pace) {
    mu50::CServeOptions options = mu50::InProcessServeOptions();
    options.pace = pace;
    options.baud = 4800;
    mu50::SetInProcessServeOptions(options);
  }

  // Runs a device command whose parameters dialog is answered with OK, with
  // the user of the front end acting meanwhile.
  static void Run(int command, CUserDuringTransfer& user) {
    OnNextModal([](wxDialog& dialog) {
      wxCommandEvent click(wxEVT_BUTTON, qt40::ui::kIdOk);
      dialog.GetEventHandler()->ProcessEvent(click);
    });
    qt40::CFrontEnd* old = qt40::SetFrontEnd(&user);
    SendCommand(command);
    qt40::SetFrontEnd(old);
  }

  static std::string MessagePane() {
    return Frame().StatusBar()->GetStatusText(0).utf8_string();
  }

  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : TheApp().FrontEnd().ShownBoxes()) texts.push_back(box.text);
    return texts;
  }

  mu50::CServeOptions m_oldOptions;
};

// Sees Escape on its way to the main window.
class CEscapeWatch : public wxEventFilter {
public:
  CEscapeWatch() { wxEvtHandler::AddFilter(this); }
  ~CEscapeWatch() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_CHAR_HOOK && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE)
      m_bSeen = true;
    return Event_Skip;
  }
  bool m_bSeen = false;
};

// Simulated keys need the XTEST extension and the window's focus, which a
// window manager gives a moment after the window is raised.
bool EscapeReachesTheWindow() {
  CEscapeWatch watch;
  for (int attempt = 0; attempt < 20 && !watch.m_bSeen; ++attempt) {
    Frame().Raise();
    Frame().SetFocus();
    for (int i = 0; i < 5; ++i) {
      PumpEvents();
      wxMilliSleep(10);
    }
    wxUIActionSimulator().Char(WXK_ESCAPE);
    for (int i = 0; i < 20 && !watch.m_bSeen; ++i) {
      PumpEvents();
      wxMilliSleep(10);
    }
  }
  return watch.m_bSeen;
}

TEST_F(TransferStop, EscapeStopsAReadOrUploadAfterTheExchangeUnderWayAndChangesNothing) {
  CWindowManager manager;
  if (!EscapeReachesTheWindow()) GTEST_SKIP() << "simulated keys do not reach the window (no XTEST)";
  struct {
    const char* what;
    int command;
    int actAt;  // the progress call at which Escape comes
    const char* pane;
  } const cases[] = {
      // The identity read shows eleven steps, then the structure scan begins.
      {"identity read", ID_INFO, 4, "Identity read stopped."},
      {"upload, in its identity read", ID_UPLOAD, 4, "Upload stopped: the document is unchanged."},
      {"upload, in the structure scan", ID_UPLOAD, 20, "Upload stopped: the document is unchanged."},
  };
  CQT40Doc& doc = *View()->GetDocument();
  wxMenuBar* menu = Frame().GetMenuBar();
  ASSERT_NE(menu->FindItem(kStopTransferId), nullptr) << "no Stop entry in the menu";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The device column holds an earlier read, which the stop must leave alone.
    doc.m_bDeviceInfoValid = 1;
    doc.m_MU50.m_deviceProject.m_nHwNumber = 4242;
    Pace(true);
    mu50::InProcessDevice().ClearRequests();
    TheApp().FrontEnd().ClearShownBoxes();
    bool stopShown = false;
    bool stopEntryEnabled = false;
    bool infoEnabled = true;
    CUserDuringTransfer user(TheApp().FrontEnd(), c.actAt, [&] {
      wxButton* button = Frame().StatusBar()->StopButton();
      stopShown = button && button->IsShown();
      stopEntryEnabled = menu->IsEnabled(kStopTransferId);
      infoEnabled = Frame().ToolBar()->GetToolEnabled(qt40::ui::WxCommandId(ID_INFO));
      wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    Run(c.command, user);

    EXPECT_TRUE(stopShown) << "no Stop button while the command ran";
    EXPECT_TRUE(stopEntryEnabled) << "the menu's Stop entry was disabled";
    EXPECT_FALSE(infoEnabled) << "the device commands stayed enabled";
    ASSERT_GE(user.m_nReceivedAtStop, 0) << "Escape did not stop the command";
    // Not one request after the one under way when Escape came.
    EXPECT_EQ(static_cast<long>(Received().size()), user.m_nReceivedAtStop);
    EXPECT_LT(Received().size(), 40u);
    EXPECT_FALSE(TheApp().Channel().IsOpen());
    EXPECT_FALSE(TheApp().Channel().StopRequested()) << "the stop outlived the command";
    // The document as before: no project, not modified, the earlier read.
    EXPECT_EQ(doc.m_bProjectValid, 0);
    EXPECT_EQ(doc.m_bDeviceInfoValid, 1);
    EXPECT_EQ(doc.m_MU50.m_deviceProject.m_nHwNumber, 4242);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.PathName().empty());
    EXPECT_TRUE(BoxTexts().empty()) << "a box showed: " << BoxTexts().front();
    EXPECT_EQ(MessagePane(), c.pane);
    EXPECT_FALSE(Frame().StatusBar()->StopButton()->IsShown());
    EXPECT_FALSE(menu->IsEnabled(kStopTransferId));
  }
  // The window works on: the next upload runs to its end.
  Pace(false);
  CUserDuringTransfer nobody(TheApp().FrontEnd(), -1, [] {});
  Run(ID_UPLOAD, nobody);
  EXPECT_EQ(doc.m_bProjectValid, 1);
}

TEST_F(TransferStop, AStoppedDownloadAsksFirstAndReadsTheIdentityAfterwards) {
  CQT40Doc& doc = *View()->GetDocument();
  CUserDuringTransfer nobody(TheApp().FrontEnd(), -1, [] {});
  Run(ID_UPLOAD, nobody);
  ASSERT_EQ(doc.m_bProjectValid, 1);
  doc.Modify(false);
  const auto structure = doc.m_MU50.m_fileProject.m_structure;

  Pace(true);
  mu50::InProcessDevice().ClearRequests();
  TheApp().FrontEnd().ClearShownBoxes();
  // The first Stop is taken back at the question, the second is meant.
  TheApp().FrontEnd().StartScript({qt40::IDNO, qt40::IDYES});
  const auto clickStop = [] {
    wxCommandEvent click(wxEVT_BUTTON, Frame().StatusBar()->StopButton()->GetId());
    click.SetEventObject(Frame().StatusBar()->StopButton());
    Frame().StatusBar()->StopButton()->GetEventHandler()->ProcessEvent(click);
  };
  size_t receivedAtNo = 0;
  CUserDuringTransfer user(TheApp().FrontEnd(), 20, [&] {
    clickStop();
    receivedAtNo = Received().size();
    clickStop();
  });
  Run(ID_DOWNLOAD, user);

  const auto& boxes = TheApp().FrontEnd().ShownBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(boxes[i].text, CTransferControl::StopDownloadQuestion().utf8_string());
    EXPECT_EQ(boxes[i].style, qt40::MB_YESNO | qt40::MB_ICONQUESTION | qt40::MB_DEFBUTTON2);
  }
  EXPECT_EQ(CWxFrontEnd::DefaultAnswer(boxes[0].style), qt40::IDNO);
  EXPECT_NE(boxes[2].text.find("The download was stopped."), std::string::npos) << boxes[2].text;
  EXPECT_NE(boxes[2].text.find("HW-Code"), std::string::npos) << boxes[2].text;
  // After the requests up to the stop, the identity once more and nothing else.
  ASSERT_GE(user.m_nReceivedAtStop, static_cast<long>(receivedAtNo));
  const Requests sent = Received();
  const Requests after(sent.begin() + user.m_nReceivedAtStop, sent.end());
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.front(), "21,0,1");
  for (const std::string& request : after) EXPECT_EQ(request.find('='), std::string::npos) << request;
  EXPECT_EQ(doc.m_bDeviceInfoValid, 1);
  EXPECT_EQ(doc.m_MU50.m_deviceProject.m_nOpVersion, mu50::InProcessDevice().OpVersion());
  EXPECT_EQ(doc.m_MU50.m_fileProject.m_structure, structure);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(MessagePane(), "Download stopped.");
  TheApp().FrontEnd().StartScript();
}

TEST_F(TransferStop, ClosingTheWindowDuringAnUploadStopsItAndThenCloses) {
  CWindowManager manager;
  Pace(true);
  mu50::InProcessDevice().ClearRequests();
  bool closedAtOnce = false;
  CUserDuringTransfer user(TheApp().FrontEnd(), 20, [&] { closedAtOnce = Frame().Close(); });
  Run(ID_UPLOAD, user);
  EXPECT_FALSE(closedAtOnce) << "the window closed under the running upload";
  ASSERT_GE(user.m_nReceivedAtStop, 0) << "the close did not stop the upload";
  EXPECT_EQ(static_cast<long>(Received().size()), user.m_nReceivedAtStop);
  PumpEvents();
  EXPECT_EQ(TheApp().MainFrame(), nullptr) << "the window stayed open after the stop";
}

TEST_F(TransferStop, ClosingDuringADownloadAsksAndNoLetsItFinish) {
  CQT40Doc& doc = *View()->GetDocument();
  CUserDuringTransfer nobody(TheApp().FrontEnd(), -1, [] {});
  Run(ID_UPLOAD, nobody);
  ASSERT_EQ(doc.m_bProjectValid, 1);
  doc.Modify(false);
  Pace(true);
  TheApp().FrontEnd().ClearShownBoxes();
  TheApp().FrontEnd().StartScript({qt40::IDNO});
  bool closedAtOnce = true;
  // The note for a command given meanwhile, and Save held back.
  std::string note;
  CUserDuringTransfer user(TheApp().FrontEnd(), 20, [&] {
    closedAtOnce = Frame().Close();
    SendCommand(ID_FILE_NEW);
    note = Frame().StatusBar()->GetStatusText(0).utf8_string();
  });
  Run(ID_DOWNLOAD, user);
  EXPECT_FALSE(closedAtOnce);
  EXPECT_LT(user.m_nReceivedAtStop, 0) << "No stopped the download";
  const auto texts = BoxTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], CTransferControl::StopDownloadQuestion().utf8_string());
  EXPECT_NE(texts[1].find("downloaded successfully"), std::string::npos) << texts[1];
  EXPECT_NE(note.find(CTransferControl::HeldBackNote().utf8_string()), std::string::npos) << note;
  EXPECT_EQ(doc.m_bProjectValid, 1) << "New ran during the download";
  PumpEvents();
  EXPECT_NE(TheApp().MainFrame(), nullptr);
  TheApp().FrontEnd().StartScript();
}

}  // namespace
