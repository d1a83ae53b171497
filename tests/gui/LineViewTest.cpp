// The line view as an engineer uses it, over two simulated lines on
// pseudo-terminals that COM1 and COM2 of the port map point at: the scan
// finds every device once, the backup writes a file per device and the
// summary, the comparison tells equal from different rows, and the download
// writes the window's project into one device after another, leaving alone a
// device whose identity read fails; stopped, it asks first and writes into
// no further device. What the window remembers comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/QT40App.h"
#include "app/lineview/LineViewFrame.h"
#include "app/ui/WinStyles.h"
#include "document/QT40Doc.h"
#include "document/QT40View.h"
#include "resources/QT40Ids.h"
#include "tests/gui/AppHarness.h"
#include "tests/gui/WindowManager.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

using namespace guitest;
using qt40test::CSimProcess;
using qt40test::CTempFolder;

namespace {

std::string PortsIni(const CSimProcess& a, const CSimProcess& b, const std::string& more = {}) {
  return "[Settings]\nComPort=9\n[Ports]\nCOM1=" + a.Path() + "\nCOM2=" + b.Path() + "\n" + more;
}

CLineViewFrame& OpenLineView() {
  wxCommandEvent open(wxEVT_MENU, kLineViewCommandId);
  Frame().GetEventHandler()->ProcessEvent(open);
  PumpEvents();
  CLineViewFrame* view = CLineViewFrame::Current();
  if (!view) throw std::runtime_error("the line view did not open");
  return *view;
}

// Ctrl+L on the main window, as a user presses it through the X server; the
// window is raised before every try, since other tests may share the display.
CLineViewFrame* PressCtrlL() {
  wxUIActionSimulator simulator;
  for (int attempt = 0; attempt < 3 && !CLineViewFrame::Current(); ++attempt) {
    Frame().Raise();
    PumpEvents();
    simulator.Char('L', wxMOD_CONTROL);
    for (int i = 0; i < 40 && !CLineViewFrame::Current(); ++i) {
      PumpEvents();
      wxMilliSleep(25);
    }
  }
  return CLineViewFrame::Current();
}

// Lets the workers run until the job has ended (a hang guard, not a timing).
void WaitIdle(CLineViewFrame& view) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (view.Busy() && std::chrono::steady_clock::now() < giveUp) {
    PumpEvents();
    wxMilliSleep(10);
  }
  PumpEvents();
  ASSERT_FALSE(view.Busy()) << "the job did not end";
}

// "COM1:3" -> status of each row.
std::map<std::string, std::string> RowStates(const CLineViewFrame& view) {
  std::map<std::string, std::string> states;
  for (const CLineViewRow& row : view.Rows())
    states[row.port + ":" + std::to_string(row.device.address)] += row.status;
  return states;
}

std::vector<size_t> AllRows(const CLineViewFrame& view) {
  std::vector<size_t> rows;
  for (size_t i = 0; i < view.Rows().size(); ++i) rows.push_back(i);
  return rows;
}

void CloseLineView() {
  if (CLineViewFrame* view = CLineViewFrame::Current()) view->Close();
  PumpEvents();
}

// Passes everything to the window's front end and, at the given progress
// calls of the downloads, acts as the user.
class CUserDuringDownload : public qt40::CFrontEnd {
public:
  CUserDuringDownload(qt40::CFrontEnd& inner, std::map<int, std::function<void()>> acts)
      : m_inner(inner), m_acts(std::move(acts)) {}
  int MessageBox(const std::string& text, unsigned style) override { return m_inner.MessageBox(text, style); }
  int Login(std::string& password, bool& same) override { return m_inner.Login(password, same); }
  void SetPaneText(int paneId, const std::string& text) override { m_inner.SetPaneText(paneId, text); }
  void DrawProgress(int paneId, short done, short total) override {
    if (const auto act = m_acts.find(++m_nCalls); act != m_acts.end()) act->second();
    m_inner.DrawProgress(paneId, done, total);
  }

private:
  qt40::CFrontEnd& m_inner;
  std::map<int, std::function<void()>> m_acts;
  int m_nCalls = 0;
};

// The project of a device of the same identity as the lines' devices at
// address 3, with fewer blocks than theirs.
std::string SmallerProject(const CTempFolder& folder) {
  const std::string project = folder.File("project.bdg");
  CSimProcess source({"--devices", "3", "--blocks", "4"});
  if (source.Path().empty()) return {};
  const qt40test::CRunResult upload =
      qt40test::RunQt40({"upload", "--port", source.Path(), "--address", "3", project, "--force"}, folder);
  return upload.exitStatus == 0 ? project : std::string();
}

}  // namespace

TEST(LineView, ScanBackUpAndVerifyTwoLines) {
  CWindowManager manager;
  CSimProcess lineA({"--devices", "3,7"});
  CSimProcess lineB({"--devices", "5,12"});
  ASSERT_FALSE(lineA.Path().empty());
  ASSERT_FALSE(lineB.Path().empty());
  // COM3 is a second name of line A.
  StartApp({.settingsIni = PortsIni(lineA, lineB, "COM3=" + lineA.Path() + "\n")});
  const wxMenuItem* entry = Frame().GetMenuBar()->FindItem(kLineViewCommandId);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetItemLabel(), "&Line view...\tCtrl+L");
  ASSERT_NE(PressCtrlL(), nullptr) << "Ctrl+L did not open the line view";
  CLineViewFrame& view = *CLineViewFrame::Current();

  // Two names of one line would mix their requests on it.
  TheApp().FrontEnd().ClearShownBoxes();
  view.SetScanChoice({{"COM1", "COM3"}, {0}, {9600}, "0-15", 100});
  EXPECT_FALSE(view.StartScan());
  ASSERT_EQ(TheApp().FrontEnd().ShownBoxes().size(), 1u);
  EXPECT_EQ(TheApp().FrontEnd().ShownBoxes()[0].text, "COM3 reaches the same line as COM1: choose one of them.");

  // Stop ends a long scan early and says so per line.
  view.SetScanChoice({{"COM1", "COM2"}, {0, 1}, {2400, 4800, 9600, 19200}, "0-99", 100});
  ASSERT_TRUE(view.StartScan());
  view.Stop();
  WaitIdle(view);
  for (size_t line = 0; line < 2; ++line)
    EXPECT_NE(view.LineState(line).find("stopped"), std::string::npos) << view.LineState(line);

  view.SetScanChoice({{"COM1", "COM2"}, {0}, {9600}, "0-15", 100});
  ASSERT_TRUE(view.StartScan());
  WaitIdle(view);

  std::map<std::string, std::string> found = RowStates(view);
  EXPECT_EQ(view.Rows().size(), 4u) << "every device once";
  for (const char* device : {"COM1:3", "COM1:7", "COM2:5", "COM2:12"}) EXPECT_EQ(found[device], "found") << device;
  for (size_t line = 0; line < 2; ++line)
    EXPECT_EQ(view.LineState(line).rfind("100 % done; 2 devices", 0), 0u) << view.LineState(line);
  EXPECT_EQ(view.Rows()[0].Column(3).empty(), false) << "the HW-Code is shown";
  view.SelectRows(AllRows(view));
  PumpEvents();
  SaveScreenshot(view, "line_view");

  CTempFolder folder("lineview");
  const std::string backups = folder.File("backups");
  ASSERT_TRUE(view.BackUp(backups));
  WaitIdle(view);
  int files = 0;
  std::string fileOfCom1At3;
  for (const auto& entry : std::filesystem::directory_iterator(backups)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".bdg") continue;
    ++files;
    if (name.rfind("COM1_3_", 0) == 0) fileOfCom1At3 = entry.path().string();
  }
  EXPECT_EQ(files, 4) << "one file per device";
  for (const auto& [device, status] : RowStates(view)) EXPECT_EQ(status.rfind("saved: ", 0), 0u) << device << status;
  ASSERT_FALSE(view.LastSummaryPath().empty());
  const nlohmann::json summary = nlohmann::json::parse(std::ifstream(view.LastSummaryPath()));
  EXPECT_EQ(summary["format"], "qt40/1");
  EXPECT_EQ(summary["devices"].size(), 4u);
  EXPECT_EQ(summary["lines"].size(), 2u);
  ASSERT_FALSE(fileOfCom1At3.empty());

  std::string shown;
  OnNextModal([&shown](wxDialog& dialog) {
    for (wxWindow* child : dialog.GetChildren())
      if (auto* text = dynamic_cast<wxTextCtrl*>(child)) shown = text->GetValue().ToStdString();
    dialog.EndModal(wxID_OK);
  });
  ASSERT_TRUE(view.Verify(fileOfCom1At3));
  WaitIdle(view);
  const std::map<std::string, std::string> compared = RowStates(view);
  EXPECT_EQ(compared.at("COM1:3"), "equal");
  for (const char* device : {"COM1:7", "COM2:5", "COM2:12"})
    EXPECT_EQ(compared.at(device).rfind("different", 0), 0u) << device << compared.at(device);
  EXPECT_NE(shown.find("--- " + fileOfCom1At3), std::string::npos) << shown;
  EXPECT_NE(shown.find("+++ device at COM2, address 12"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("address 3\n"), std::string::npos) << "an equal device shows no differences";

  // Open uploads the device into the document as the Upload command with its
  // port, protocol, speed and address does, its success message included.
  size_t rowAt12 = 0;
  while (rowAt12 < view.Rows().size() && view.Rows()[rowAt12].device.address != 12) ++rowAt12;
  ASSERT_LT(rowAt12, view.Rows().size());
  view.SelectRows({rowAt12});
  TheApp().FrontEnd().StartScript();
  TheApp().FrontEnd().ClearShownBoxes();
  view.OpenSelected();
  EXPECT_EQ(TheApp().Channel().Port, "COM2");
  EXPECT_EQ(TheApp().Channel().Address, 12);
  EXPECT_EQ(View()->GetDocument()->m_bProjectValid, 1);
  EXPECT_EQ(View()->GetDocument()->m_MU50.m_fileProject.m_nHwNumber,
            view.Rows()[rowAt12].device.identity.m_nHwNumber);
  EXPECT_EQ(TheApp().FrontEnd().ShownBoxes().size(), 1u) << "the upload's success message";
  View()->GetDocument()->Modify(false);

  // The rows, the folder and the ranges come back with the window.
  CloseLineView();
  CLineViewFrame& again = OpenLineView();
  EXPECT_EQ(again.Rows().size(), 4u);
  EXPECT_EQ(again.ScanChoice().addresses, "0-15");
  EXPECT_EQ(again.ScanChoice().ports, (std::vector<std::string>{"COM1", "COM2"}));
  CloseLineView();
  StopApp();
}

TEST(LineView, DownloadWritesEachDeviceAndSparesOneWhoseIdentityFails) {
  CWindowManager manager;
  CTempFolder folder("lineview");
  const std::string project = SmallerProject(folder);
  ASSERT_FALSE(project.empty());
  CSimProcess lineA({"--devices", "3"});
  // The first request line B hears, the identity read of the device at 5, is refused.
  CSimProcess lineB({"--devices", "3,5", "--fault", "nak@1"});
  ASSERT_FALSE(lineA.Path().empty());
  ASSERT_FALSE(lineB.Path().empty());
  // Remembered rows, in the order the downloads run: the failing device first on its line.
  const std::string zeros = "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0";
  StartApp({.settingsIni = PortsIni(lineA, lineB,
                                    "[LineView]\nRows=3\nRow1=COM2\t0\t9600\t5\t0" + zeros +
                                        "\nRow2=COM1\t0\t9600\t3\t0" + zeros + "\nRow3=COM2\t0\t9600\t3\t0" +
                                        zeros + "\n")});
  ASSERT_NE(TheApp().OpenDocumentFile(project), nullptr);
  CLineViewFrame& view = OpenLineView();
  ASSERT_EQ(view.Rows().size(), 3u);
  for (const CLineViewRow& row : view.Rows()) EXPECT_EQ(row.status, "remembered");
  view.SelectRows(AllRows(view));

  TheApp().FrontEnd().StartScript({qt40::IDYES});
  TheApp().FrontEnd().ClearShownBoxes();
  view.DownloadProject();
  WaitIdle(view);
  const auto& boxes = TheApp().FrontEnd().ShownBoxes();
  ASSERT_FALSE(boxes.empty());
  const std::string& question = boxes.front().text;
  for (const char* line : {"COM2\taddress 5\t", "COM1\taddress 3\t", "COM2\taddress 3\t"})
    EXPECT_NE(question.find(line), std::string::npos) << question;
  std::map<std::string, std::string> states = RowStates(view);
  EXPECT_EQ(states["COM1:3"], "downloaded");
  EXPECT_EQ(states["COM2:3"], "downloaded");
  EXPECT_EQ(states["COM2:5"].rfind("not downloaded: ", 0), 0u) << states["COM2:5"];

  OnNextModal([](wxDialog& dialog) { dialog.EndModal(wxID_OK); });
  ASSERT_TRUE(view.Verify(project));
  WaitIdle(view);
  states = RowStates(view);
  EXPECT_EQ(states["COM1:3"], "equal");
  EXPECT_EQ(states["COM2:3"], "equal");
  EXPECT_EQ(states["COM2:5"].rfind("different", 0), 0u) << "nothing reached the device: " << states["COM2:5"];
  CloseLineView();
  View()->GetDocument()->Modify(false);
  StopApp();
}

// Two lines of one device each at address 3, the first paced to its line
// speed so that its download lasts; the window holds a project that differs
// from both devices' engineering.
class LineViewStop : public ::testing::Test {
protected:
  void SetUp() override {
    m_strProject = SmallerProject(m_folder);
    ASSERT_FALSE(m_strProject.empty());
    ASSERT_FALSE(m_lineA.Path().empty());
    ASSERT_FALSE(m_lineB.Path().empty());
    const std::string zeros = "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0";
    StartApp({.settingsIni = PortsIni(m_lineA, m_lineB,
                                      "[LineView]\nRows=2\nRow1=COM1\t0\t9600\t3\t0" + zeros +
                                          "\nRow2=COM2\t0\t9600\t3\t0" + zeros + "\n")});
    ASSERT_NE(TheApp().OpenDocumentFile(m_strProject), nullptr);
    CLineViewFrame& view = OpenLineView();
    ASSERT_EQ(view.Rows().size(), 2u);
    view.SelectRows(AllRows(view));
  }
  void TearDown() override {
    TheApp().FrontEnd().StartScript();
    CloseLineView();
    if (View()) View()->GetDocument()->Modify(false);
    StopApp();
  }

  // Downloads into both rows, the user acting at the given progress calls
  // (the identity read shows eleven steps, the writing follows) and
  // answering the boxes with the script after the confirmation's Yes.
  static void Download(std::map<int, std::function<void()>> acts, std::deque<int> answers) {
    answers.push_front(qt40::IDYES);
    TheApp().FrontEnd().StartScript(answers);
    TheApp().FrontEnd().ClearShownBoxes();
    CUserDuringDownload user(TheApp().FrontEnd(), std::move(acts));
    qt40::CFrontEnd* old = qt40::SetFrontEnd(&user);
    CLineViewFrame::Current()->DownloadProject();
    qt40::SetFrontEnd(old);
    if (CLineViewFrame::Current()) WaitIdle(*CLineViewFrame::Current());
    PumpEvents();
  }

  static void ExpectStopQuestions(size_t count) {
    const auto& boxes = TheApp().FrontEnd().ShownBoxes();
    ASSERT_EQ(boxes.size(), count + 1) << "the confirmation and the stop questions";
    for (size_t i = 1; i <= count; ++i) {
      EXPECT_EQ(boxes[i].text, "The device will keep the part already written. Stop anyway?");
      EXPECT_EQ(boxes[i].style, qt40::MB_YESNO | qt40::MB_ICONQUESTION | qt40::MB_DEFBUTTON2);
    }
  }

  // The device of line B kept its own engineering: nothing reached it.
  void ExpectLineBUntouched() {
    CLineViewFrame& view = CLineViewFrame::Current() ? *CLineViewFrame::Current() : OpenLineView();
    view.SelectRows(AllRows(view));
    OnNextModal([](wxDialog& dialog) { dialog.EndModal(wxID_OK); });
    ASSERT_TRUE(view.Verify(m_strProject));
    WaitIdle(view);
    const std::string state = RowStates(view)["COM2:3"];
    EXPECT_EQ(state.rfind("different", 0), 0u) << state;
  }

  CWindowManager m_manager;
  CTempFolder m_folder{"lineview"};
  CSimProcess m_lineA{{"--devices", "3", "--pace"}};
  CSimProcess m_lineB{{"--devices", "3"}};
  std::string m_strProject;
};

TEST_F(LineViewStop, StopAsksAndNoGoesOnYesWritesIntoNoFurtherDevice) {
  CLineViewFrame& view = *CLineViewFrame::Current();
  bool stopEnabled = false;
  bool goesOn = false;
  const auto clickStop = [&view] {
    wxCommandEvent click(wxEVT_BUTTON, view.StopButton()->GetId());
    click.SetEventObject(view.StopButton());
    view.StopButton()->GetEventHandler()->ProcessEvent(click);
  };
  Download({{15,
             [&] {
               stopEnabled = view.StopButton()->IsEnabled();
               clickStop();
             }},
            {20,
             [&] {
               goesOn = view.Busy();
               clickStop();
             }}},
           {qt40::IDNO, qt40::IDYES});

  EXPECT_TRUE(stopEnabled) << "Stop was disabled during the download";
  EXPECT_TRUE(goesOn) << "No stopped the download";
  ExpectStopQuestions(2);
  const std::map<std::string, std::string> states = RowStates(view);
  EXPECT_EQ(states.at("COM1:3").rfind("stopped", 0), 0u) << states.at("COM1:3");
  EXPECT_EQ(states.at("COM2:3"), "not downloaded: stopped");
  // The stopped row shows the identity read after the stop.
  EXPECT_NE(view.Rows()[0].device.identity.m_nHwNumber, 0);
  EXPECT_EQ(view.Rows()[1].device.identity.m_nHwNumber, 0);
  EXPECT_EQ(Frame().StatusBar()->GetStatusText(0), "Download stopped.");
  ExpectLineBUntouched();
}

TEST_F(LineViewStop, ClosingAsksAndYesStopsThenCloses) {
  CLineViewFrame& view = *CLineViewFrame::Current();
  bool closedAtOnce = true;
  Download({{15, [&] { closedAtOnce = view.Close(); }}}, {qt40::IDYES});

  EXPECT_FALSE(closedAtOnce) << "the view closed under the download";
  ExpectStopQuestions(1);
  EXPECT_EQ(CLineViewFrame::Current(), nullptr) << "the view stayed open after the stop";
  ExpectLineBUntouched();
}

// The line view's buttons during a transfer of the main window: its own
// download would run under the upload; it is held back with the note.
TEST_F(LineViewStop, ItsDownloadWaitsForTheMainWindowsTransfer) {
  CLineViewFrame& view = *CLineViewFrame::Current();
  auto* download = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel("&Download the project...", &view));
  ASSERT_NE(download, nullptr);
  std::string note;
  bool busy = true;
  CUserDuringDownload user(TheApp().FrontEnd(), {{5, [&] {
                                                    wxCommandEvent click(wxEVT_BUTTON, download->GetId());
                                                    click.SetEventObject(download);
                                                    download->GetEventHandler()->ProcessEvent(click);
                                                    busy = view.Busy();
                                                    note = Frame().StatusBar()->GetStatusText(0).utf8_string();
                                                  }}});
  TheApp().FrontEnd().ClearShownBoxes();
  OnNextModal([](wxDialog& dialog) {
    wxCommandEvent click(wxEVT_BUTTON, qt40::ui::kIdOk);
    dialog.GetEventHandler()->ProcessEvent(click);
  });
  qt40::CFrontEnd* old = qt40::SetFrontEnd(&user);
  SendCommand(ID_UPLOAD);
  qt40::SetFrontEnd(old);
  EXPECT_FALSE(busy) << "the line view's download ran under the upload";
  for (const auto& box : TheApp().FrontEnd().ShownBoxes())
    EXPECT_EQ(box.text.find("into these devices"), std::string::npos) << "asked under the upload: " << box.text;
  EXPECT_NE(note.find("Not now: a transfer is running"), std::string::npos) << note;
  for (const CLineViewRow& row : view.Rows()) EXPECT_EQ(row.status, "remembered");
  View()->GetDocument()->Modify(false);
}
