// The main window as the first start with an empty settings store builds it,
// and the settings the orderly exit writes.
#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/wfstream.h>

#include "app/AboutDlg.h"
#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/QT40App.h"
#include "app/ui/CommandIds.h"
#include "app/ui/WinStyles.h"
#include "document/QT40View.h"
#include "drivers/link/LineProviders.h"
#include "sim/SimulatedPorts.h"
#include "app/ui/TemplateForm.h"
#include "tests/gui/AppHarness.h"

using namespace guitest;

namespace {

// Control ids of the form's information labels; on an empty project each is expected to read
// "----".
const int kInfoFields[] = {1036, 1037, 1038, 1045, 1039, 1040, 1041, 1047};

// Returns "<no view>" when there is no view or form, and "<no control>" when the id is missing or
// is not a static text. A failing comparison then shows the cause.
std::string FieldText(int id) {
  CQT40View* view = View();
  if (!view || !view->Form()) return "<no view>";
  auto* label = dynamic_cast<wxStaticText*>(view->Form()->FindWindow(id));
  return label ? label->GetLabelText().utf8_string() : "<no control>";
}

// A missing or unreadable file gives an empty map, which makes each expected name fail its count
// check. -99999 is the fallback for an entry that cannot be read as a number, so such an entry
// fails rather than passing as 0.
std::map<std::string, long> ReadSettingsSection(const std::string& path) {
  std::map<std::string, long> values;
  wxFileInputStream in(wxString::FromUTF8(path.c_str()));
  if (!in.IsOk()) return values;
  wxFileConfig config(in);
  config.SetPath("/Settings");
  wxString name;
  long cookie = 0;
  for (bool more = config.GetFirstEntry(name, cookie); more; more = config.GetNextEntry(name, cookie))
    values[name.utf8_string()] = config.ReadLong(name, -99999);
  return values;
}

TEST(MainWindow, FirstStartShowsAnEmptyProject) {
  StartApp();
  CMainFrame& frame = Frame();
  EXPECT_EQ(frame.GetTitle(), "NEU - Downloader QT/MU50");
  for (int id : kInfoFields) EXPECT_EQ(FieldText(id), "----") << "field " << id;
  EXPECT_EQ(frame.StatusBar()->GetStatusText(0), "Ready");
  EXPECT_NE(frame.FindWindow(kToolBarId), nullptr);

  // Only the labels of the first and third of the four menus are checked here.
  wxMenuBar* bar = frame.GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMenuCount(), 4u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&File");
  EXPECT_EQ(bar->GetMenuLabel(2), "E&xtras");
  struct {
    int id;
    const char* label;
  } const items[] = {
      {57600, "&New\tCtrl+N"}, {57601, "&Open...\tCtrl+O"}, {57604, "S&ave as...\tCtrl+S"},
      {57612, "Sen&d..."}, {32793, "&Info PC <- Device"}, {32774, "Project PC <- &Device"},
      {32773, "Project P&C -> Device"}, {57616, "Recent File"}, {57665, "E&xit"},
      {59392, "&Toolbar"}, {59393, "&Status Bar"}, {32771, "&Language"}, {57666, "&Index..."},
      {57664, "Inf&o about QT/MU50..."},
  };
  // Each resource command id is translated with WxCommandId before the lookup. The label must
  // match including the accelerator after the tab.
  for (const auto& item : items) {
    wxMenuItem* entry = bar->FindItem(qt40::ui::WxCommandId(item.id));
    ASSERT_NE(entry, nullptr) << item.id;
    EXPECT_EQ(entry->GetItemLabel().utf8_string(), item.label) << item.id;
  }
  EXPECT_FALSE(bar->FindItem(qt40::ui::WxCommandId(57616))->IsEnabled());  // the empty recent-file list

  wxToolBar* tools = frame.ToolBar();
  ASSERT_NE(tools, nullptr);
  // -1 marks a separator. The tool count must match exactly, so an extra or missing tool fails
  // before the positions are compared.
  const int order[] = {57665, -1, 57600, 57601, 57604, -1, 32793, 32774, 32773, -1, 57664};
  ASSERT_EQ(tools->GetToolsCount(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i) {
    const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i));
    if (order[i] < 0) EXPECT_TRUE(tool->IsSeparator()) << i;
    else EXPECT_EQ(tool->GetId(), qt40::ui::WxCommandId(order[i])) << i;
  }
  EXPECT_EQ(tools->GetToolShortHelp(qt40::ui::WxCommandId(32774)), "Upload");
  EXPECT_EQ(tools->GetToolLongHelp(qt40::ui::WxCommandId(32774)), "Upload active project from device");
  EXPECT_EQ(tools->GetToolBitmapSize(), wxSize(23, 23));
  // The light grey button face of the pictures is the theme's button.
  for (size_t i = 0; i < std::size(order); ++i) {
    if (order[i] < 0) continue;
    // Each non-separator picture is converted to an image so that its pixels can be counted.
    const wxImage picture = tools->GetToolByPos(static_cast<int>(i))->GetNormalBitmap().ConvertToImage();
    ASSERT_TRUE(picture.HasAlpha()) << order[i];
    int transparent = 0;
    int opaqueFace = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
      for (int x = 0; x < picture.GetWidth(); ++x) {
        // A picture passes only with at least one fully transparent pixel and no opaque pixel of
        // exactly 0xC0 grey. The grey face must have become transparency rather than being drawn.
        if (picture.GetAlpha(x, y) == 0) ++transparent;
        else if (picture.GetRed(x, y) == 0xC0 && picture.GetGreen(x, y) == 0xC0 && picture.GetBlue(x, y) == 0xC0)
          ++opaqueFace;
      }
    EXPECT_GT(transparent, 0) << order[i];
    EXPECT_EQ(opaqueFace, 0) << order[i];
  }

  EXPECT_TRUE(SaveScreenshot(frame, "main_window"));
  StopApp();

  // The settings are read only after StopApp, because the orderly exit writes them. Entries beyond
  // the six expected ones are not checked.
  const auto values = ReadSettingsSection(SettingsFilePath());
  const std::map<std::string, long> expected = {{"Language", 0}, {"ComPort", 0},
                                                {"Baudrate", 9600}, {"Address", 0},
                                                {"DownloadAddress", 0}, {"ComType", 0}};
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(values.count(name)) << name;
    EXPECT_EQ(values.at(name), value) << name;
  }
}

// The program registers the built-in device at start: nothing else in this
// test binary does, so "SIM/MU50" would otherwise reach nothing.
TEST(MainWindow, StartServesTheBuiltInDevice) {
  // Only the application object is needed here, not a started main window.
  EnsureApp();
  EXPECT_TRUE(qt40::IsProvidedName(mu50::kSimPortName));
  // Both port numbers map back to the one simulated port name.
  EXPECT_EQ(qt40::PortNameOfNumber(mu50::kSimIso1745Port), mu50::kSimPortName);
  EXPECT_EQ(qt40::PortNameOfNumber(mu50::kSimModbusPort), mu50::kSimPortName);
}

TEST(MainWindow, PromptsFollowTheCommandStrings) {
  StartApp();
  CMainFrame& frame = Frame();
  wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, qt40::ui::WxCommandId(32773));
  // Highlighting a menu item puts its long prompt into pane 0, and closing the menu puts back
  // "Ready".
  frame.GetEventHandler()->ProcessEvent(highlight);
  EXPECT_EQ(frame.StatusBar()->GetStatusText(0), "Download active project to device");
  wxMenuEvent closed(wxEVT_MENU_CLOSE, 0);
  frame.GetEventHandler()->ProcessEvent(closed);
  EXPECT_EQ(frame.StatusBar()->GetStatusText(0), "Ready");
  StopApp();
}

TEST(MainWindow, ViewMenuTicksWhatIsShown) {
  StartApp();
  CMainFrame& frame = Frame();
  wxMenuBar* bar = frame.GetMenuBar();
  ASSERT_NE(bar, nullptr);
  wxMenu* viewMenu = nullptr;
  // FindItem also returns the menu that holds the item, which UpdateUI needs.
  wxMenuItem* toolBarItem = bar->FindItem(qt40::ui::WxCommandId(59392), &viewMenu);
  ASSERT_NE(toolBarItem, nullptr);
  // What the framework does when the menu opens.
  viewMenu->UpdateUI(&frame);
  EXPECT_TRUE(toolBarItem->IsChecked());
  // Command 59392 toggles the toolbar. The second send below shows it again before the exit.
  SendCommand(59392);
  viewMenu->UpdateUI(&frame);
  EXPECT_FALSE(toolBarItem->IsChecked());
  EXPECT_FALSE(frame.ToolBar()->IsShown());
  SendCommand(59392);
  StopApp();
}

TEST(MainWindow, ASizeFromOutsideIsUndone) {
  StartApp();
  CMainFrame& frame = Frame();
  PumpEvents();
  const wxSize fitted = frame.GetSize();
  // What the window manager does when the border is dragged.
  frame.SetSize(fitted + wxSize(120, 80));
  // Waits at most 60 × 50 ms, that is 3 s, for the frame to return to its fitted size, and stops
  // early once it has.
  for (int i = 0; i < 60 && frame.GetSize() != fitted; ++i) {
    wxMilliSleep(50);
    PumpEvents();
  }
  EXPECT_EQ(frame.GetSize(), fitted);
  StopApp();
}

TEST(MainWindow, AboutBoxShowsTheProgramVersion) {
  StartApp();
  std::string version;
  bool hasOk = false;
  OnNextModal([&](wxDialog& dialog) {
    if (auto* label = dynamic_cast<wxStaticText*>(dialog.FindWindow(IDC_VERSION)))
      version = label->GetLabelText().utf8_string();
    // The callback runs while the About box is modal, so the version label and the OK button are
    // read before the click closes it.
    hasOk = dialog.FindWindow(qt40::ui::kIdOk) != nullptr;
    SaveScreenshot(dialog, "about_box");
    // The OK button (id 1) closes the box.
    wxCommandEvent click(wxEVT_BUTTON, qt40::ui::kIdOk);
    dialog.GetEventHandler()->ProcessEvent(click);
  });
  SendCommand(ID_APP_ABOUT);
  EXPECT_TRUE(hasOk);
  EXPECT_EQ(version, "QT/MU50 Version 3.0.100 Beta");
  StopApp();
}

}  // namespace
