// The help window of F1: both books, the current language's first, opened
// over the main window and closed with Escape.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "app/MainFrame.h"
#include "app/QT40App.h"
#include "app/WxFrontEnd.h"
#include "resources/QT40Ids.h"
#include "tests/gui/AppHarness.h"
#include "tests/gui/WindowManager.h"
#include "tests/support/BinDir.h"

using namespace guitest;

namespace {

void PlaceBooks() {
  for (const char* book : {"QT40E.htb", "QT40G.htb"})
    std::filesystem::copy_file(qt40test::BinFile(book), ProgramDir() + "/" + book);
}

void Settle() {
  for (int i = 0; i < 25; ++i) {
    PumpEvents();
    wxMilliSleep(20);
  }
}

wxHtmlHelpFrame* HelpFrame() {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* frame = dynamic_cast<wxHtmlHelpFrame*>(window); frame && frame->IsShown()) return frame;
  return nullptr;
}

std::string StartIni(int language) { return "[Settings]\nLanguage=" + std::to_string(language) + "\n"; }

TEST(HelpWindow, OffersBothBooksTheCurrentLanguagesFirst) {
  struct {
    int language;
    const char* first;
    std::vector<std::string> books;  // as the contents list them
  } const cases[] = {
      {0, "QT40G.htb", {"QT/MU50 Hilfe (Deutsch)", "QT/MU50 Help (English)"}},
      {1, "QT40E.htb", {"QT/MU50 Help (English)", "QT/MU50 Hilfe (Deutsch)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("language " + std::to_string(c.language));
    StartApp({"ge", {}, StartIni(c.language)});
    PlaceBooks();
    TheApp().FrontEnd().ClearShownBoxes();
    SendCommand(ID_HELP_INDEX);
    EXPECT_TRUE(TheApp().FrontEnd().ShownBoxes().empty()) << "the missing-file message instead of the help";
    auto* frame = HelpFrame();
    ASSERT_NE(frame, nullptr) << "no help window";
    wxHtmlHelpWindow* help = frame->GetHelpWindow();
    ASSERT_NE(help, nullptr);

    const wxHtmlBookRecArray& records = help->GetData()->GetBookRecArray();
    ASSERT_EQ(records.size(), c.books.size());
    // A book is its project file inside the archive: "QT40G.htb#zip:qt40help.hhp".
    EXPECT_EQ(wxFileName(records[0].GetBookFile().BeforeFirst('#')).GetFullName().utf8_string(), c.first);
    // The tree the reader sees: one node per book at the top, in that order.
    wxTreeCtrl* tree = help->GetTreeCtrl();
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> shown;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie))
      shown.push_back(tree->GetItemText(item).utf8_string());
    EXPECT_EQ(shown, c.books);
    // Opened at the default topic of the language's own book.
    const wxString page = help->GetHtmlWindow()->GetOpenedPage();
    EXPECT_TRUE(page.Contains(c.first) && page.Contains("start.html")) << page;
    StopApp();
  }
}

TEST(HelpWindow, OpensCentredOnTheMainWindowAndEscapeClosesIt) {
  CWindowManager manager;
  if (!manager.Running()) GTEST_SKIP() << "placement needs a window manager: " << manager.Missing();
  StartApp();
  PlaceBooks();
  Settle();
  // Away from the middle of the screen, where the desktop might put any
  // window, with room around it for the larger help window.
  Frame().Move(180, 160);
  Settle();
  for (const char* when : {"first opening", "after Escape"}) {
    SCOPED_TRACE(when);
    SendCommand(ID_HELP_INDEX);
    Settle();
    auto* frame = HelpFrame();
    ASSERT_NE(frame, nullptr) << "no help window";
    const wxPoint main = Frame().GetScreenRect().GetPosition() + Frame().GetScreenRect().GetSize() / 2;
    const wxPoint help = frame->GetScreenRect().GetPosition() + frame->GetScreenRect().GetSize() / 2;
    EXPECT_NEAR(help.x, main.x, 6) << "main window centre " << main.x << "," << main.y;
    EXPECT_NEAR(help.y, main.y, 6) << "main window centre " << main.x << "," << main.y;

    // Escape as the toolkit hands a key over: to the focused page first, up
    // to its frame.
    wxWindow* page = frame->GetHelpWindow()->GetHtmlWindow();
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(page);
    page->GetEventHandler()->ProcessEvent(key);
    Settle();
    EXPECT_EQ(HelpFrame(), nullptr) << "Escape left the help window open";
  }
  StopApp();
}

}  // namespace
