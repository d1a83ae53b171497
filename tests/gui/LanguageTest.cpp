// Language cycling, the language command and the help letter, with two
// resource modules beside the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <wx/fileconf.h>
#include <wx/listbox.h>
#include <wx/wfstream.h>

#include "app/core/Language.h"
#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/QT40App.h"
#include "app/ui/TemplateForm.h"
#include "document/QT40View.h"
#include "tests/gui/AppHarness.h"

using namespace guitest;

namespace {

// Picks a language in the selection dialog by its name and accepts it.
void ChooseEntry(wxDialog& dialog, const char* name) {
  // Every list box among the dialog's direct children gets the entry selected, matched
  // case-sensitively. A missing name counts as a test failure, and the dialog is still closed with
  // OK.
  for (wxWindow* child : dialog.GetChildren())
    if (auto* list = dynamic_cast<wxListBox*>(child)) {
      const int entry = list->FindString(name, true);
      EXPECT_NE(entry, wxNOT_FOUND) << name;
      list->SetSelection(entry);
    }
  dialog.EndModal(wxID_OK);
}

std::string StoredSetting(const char* name) {
  if (!std::filesystem::exists(SettingsFilePath())) return "<none>";
  wxFileInputStream in(wxString::FromUTF8(SettingsFilePath().c_str()));
  if (!in.IsOk()) return "<none>";
  wxFileConfig config(in);
  wxString value;
  if (!config.Read(wxString("/Settings/") + name, &value)) return "<none>";
  return value.utf8_string();
}

// For example, StartIni(2) gives "[Settings]\nLanguage=2\n", so the program starts in language 2.
std::string StartIni(int language) {
  return "[Settings]\nLanguage=" + std::to_string(language) + "\n";
}

// modules is StartApp's first field and names the resource modules beside the program. start is
// the stored language at launch, and after is the language expected after one ID_NEXT_LANGUAGE.
struct CCycleCase {
  const char* modules;
  int start;
  int after;
};

TEST(Language, F12CyclesThroughTheFirstThreeLanguages) {
  // Cycling reaches only indices 0 to 2. From 1 it stays at 1 when index 2 has no module, and from
  // 2 or 3 it falls back to 0.
  const CCycleCase cases[] = {
      {"ge", 0, 1},
      {"ge", 1, 1},  // index 2 has no module: nothing changes
      {"gf", 2, 0},
      {"gi", 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.modules) + " from " + std::to_string(c.start));
    // Each case starts a fresh program with its own settings file.
    StartApp({c.modules, {}, StartIni(c.start)});
    ASSERT_EQ(theLanguage.GetLanguage(), c.start);
    // The old menu bar pointer shows whether the switch rebuilt the menus.
    wxMenuBar* before = Frame().GetMenuBar();
    // "busy" in pane 0 shows whether the switch reset the status text to "Ready".
    Frame().StatusBar()->SetStatusText("busy", 0);
    SendCommand(ID_NEXT_LANGUAGE);
    EXPECT_EQ(theLanguage.GetLanguage(), c.after);
    if (c.after != c.start) {
      // The window's part of the switch.
      EXPECT_NE(Frame().GetMenuBar(), before);
      EXPECT_EQ(Frame().GetTitle(), "NEU - QT/MU50");
      EXPECT_EQ(Frame().StatusBar()->GetStatusText(0), "Ready");
    } else {
      EXPECT_EQ(Frame().GetMenuBar(), before);
      EXPECT_EQ(Frame().StatusBar()->GetStatusText(0), "busy");
    }
    // Nothing is stored until the exit step.
    EXPECT_EQ(StoredSetting("Language"), std::to_string(c.start));
    StopApp();
    EXPECT_EQ(StoredSetting("Language"), std::to_string(c.after));
  }
}

TEST(Language, CommandRebuildsTheViewWhateverTheAnswer) {
  StartApp({"ge", {}, ""});
  CQT40View* first = View();
  ASSERT_NE(first, nullptr);

  // Cancelling leaves the language and the settings file unchanged, yet the view object is still
  // replaced and its hardware code field reads "----" again.
  OnNextModal([](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); });
  SendCommand(ID_EXTRAS_LANGUAGE);
  EXPECT_EQ(theLanguage.GetLanguage(), 0);
  EXPECT_EQ(StoredSetting("Language"), "<none>");
  CQT40View* second = View();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->m_strFileHwCode, "----");

  OnNextModal([](wxDialog& dialog) { ChooseEntry(dialog, "English"); });
  SendCommand(ID_EXTRAS_LANGUAGE);
  EXPECT_EQ(theLanguage.GetLanguage(), 1);
  EXPECT_EQ(StoredSetting("Language"), "1");  // stored at once
  EXPECT_EQ(Frame().GetTitle(), "NEU - QT/MU50");
  CQT40View* third = View();
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third, second);
  ASSERT_NE(third->Form(), nullptr);
  // The rebuilt view's form is a child of the main frame.
  EXPECT_EQ(third->Form()->GetParent(), &Frame());
  StopApp();
}

TEST(Language, SelectionDialogListsThePresentLanguages) {
  StartApp({"gef", {}, ""});
  std::vector<std::string> entries;
  // Entries from every list box in the dialog are collected in order before it is cancelled.
  OnNextModal([&](wxDialog& dialog) {
    for (wxWindow* child : dialog.GetChildren())
      if (auto* list = dynamic_cast<wxListBox*>(child))
        for (unsigned i = 0; i < list->GetCount(); ++i) entries.push_back(list->GetString(i).utf8_string());
    SaveScreenshot(dialog, "language_dialog");
    dialog.EndModal(wxID_CANCEL);
  });
  SendCommand(ID_EXTRAS_LANGUAGE);
  // With "gef" the dialog lists three entries, and cancelling keeps language 0.
  EXPECT_EQ(entries, (std::vector<std::string>{"Deutsch", "English", "Francais"}));
  EXPECT_EQ(theLanguage.GetLanguage(), 0);
  StopApp();
}

TEST(Language, HelpFileLetterFollowsTheLanguage) {
  // HelpLetter needs no running program, since it is called on the class.
  EXPECT_EQ(CMainFrame::HelpLetter(0), 'G');
  EXPECT_EQ(CMainFrame::HelpLetter(1), 'E');
  struct {
    const char* modules;
    int index;
    char letter;
  } const cases[] = {{"gf", 2, 'E'}, {"gi", 3, 'G'}};
  for (const auto& c : cases) {
    StartApp({c.modules, {}, StartIni(c.index)});
    ASSERT_EQ(theLanguage.GetLanguage(), c.index);
    auto& frontEnd = TheApp().FrontEnd();
    // Clearing first makes sure the single box counted comes from the help command.
    frontEnd.ClearShownBoxes();
    SendCommand(ID_HELP_INDEX);
    ASSERT_EQ(frontEnd.ShownBoxes().size(), 1u);
    // No help file is beside the program, so the command shows this German message with the path
    // built from ProgramDir, "QT40", the letter and ".htb", whatever the language index.
    EXPECT_EQ(frontEnd.ShownBoxes()[0].text, "Die Hilfedatei '" + ProgramDir() + "/QT40" +
                                                 c.letter + ".htb' ist nicht vorhanden.");
    StopApp();
  }
}

}  // namespace
