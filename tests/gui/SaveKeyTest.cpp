// Ctrl+S pressed on the main window as a user would, through the X server.
// The menu shows "Ctrl+S" beside Save As while the accelerator table binds
// the key to Save; GTK binds a key named in a menu label to that item, so
// only a real key press shows which command wins.
#include <gtest/gtest.h>

#include <functional>

#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/MainFrame.h"
#include "app/ui/CommandIds.h"
#include "document/QT40Doc.h"
#include "document/QT40View.h"
#include "project/ProjectFileIo.h"
#include "tests/gui/AppHarness.h"

using namespace qt40::project;

using namespace guitest;

namespace {

// Presses the key on the main window until done() holds; the window is
// raised (which gives it the X input focus) before every try, since other
// test programs may share the display. false when done() never held.
bool PressKey(int keyCode, int modifiers, const std::function<bool()>& done) {
  wxUIActionSimulator simulator;
  for (int attempt = 0; attempt < 3; ++attempt) {
    Frame().Raise();
    PumpEvents();
    simulator.Char(keyCode, modifiers);
    for (int i = 0; i < 40; ++i) {
      PumpEvents();
      if (done()) return true;
      wxMilliSleep(25);
    }
  }
  return false;
}

TEST(SaveKey, CtrlSSavesToTheDocumentsFileWhileTheMenuShowsItBesideSaveAs) {
  const std::string path = MakeTempDir("projects") + "/plant.bdg";
  {
    CMU50Project mu50;
    mu50.m_nOpVersion = 31;
    mu50.m_nHwNumber = 1203;
    int valid = 1;
    ASSERT_EQ(SaveProjectFile(path, mu50, valid), 0u);
  }
  StartApp({"g", {path}, ""});
  ASSERT_NE(View(), nullptr);
  CQT40Doc* doc = View()->GetDocument();
  ASSERT_NE(doc, nullptr);

  const wxMenuItem* saveAs =
      Frame().GetMenuBar()->FindItem(qt40::ui::WxCommandId(ID_FILE_SAVE_AS));
  ASSERT_NE(saveAs, nullptr);
  EXPECT_EQ(saveAs->GetItemLabel(), "S&ave as...\tCtrl+S");

  int prompts = 0;
  CQT40Doc::SetFileNamePrompt([&](bool, const wxString&) {
    ++prompts;
    return wxString();  // cancelled
  });
  doc->m_MU50.m_fileProject.m_nHwNumber = 6510;
  doc->Modify(true);

  // F5 runs Save As through the same table: proof that simulated keys arrive.
  if (!PressKey(WXK_F5, wxMOD_NONE, [&] { return prompts > 0; })) {
    CQT40Doc::SetFileNamePrompt(nullptr);
    doc->Modify(false);
    StopApp();
    GTEST_SKIP() << "simulated keys do not reach the window (no XTEST on this display)";
  }
  prompts = 0;
  ASSERT_TRUE(doc->IsModified());

  EXPECT_TRUE(PressKey('s', wxMOD_CONTROL, [&] { return prompts > 0 || !doc->IsModified(); }));
  EXPECT_EQ(prompts, 0) << "Ctrl+S ran Save As";
  EXPECT_FALSE(doc->IsModified());
  CMU50Project saved;
  int valid = 0;
  ASSERT_EQ(LoadProjectFile(path, saved, valid), 0u);
  EXPECT_EQ(saved.m_nHwNumber, 6510);

  CQT40Doc::SetFileNamePrompt(nullptr);
  doc->Modify(false);
  StopApp();
}

}  // namespace
