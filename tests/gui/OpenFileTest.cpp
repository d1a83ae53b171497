// Projects named on the command line, and opening the file that is already
// the open document.
#include <gtest/gtest.h>

#include "app/MainFrame.h"
#include "app/QT40App.h"
#include "document/QT40Doc.h"
#include "document/QT40View.h"
#include "platform/FrontEnd.h"
#include "project/ProjectFileIo.h"
#include <filesystem>
#include <gtest/gtest-spi.h>
#include "tests/gui/AppHarness.h"

using namespace qt40::project;

using namespace guitest;

namespace {

// Saves a small project with fixed fields and the given hardware number; a non-zero return from
// SaveProjectFile fails the calling test, and the path is returned either way.
std::string WriteProject(const std::string& dir, const std::string& name, int hwNumber) {
  CMU50Project mu50;
  CMU50Project& p = mu50;
  p.m_nOpVersion = 31;
  p.m_nHwNumber = hwNumber;
  p.m_nHwVariant = 456;
  p.m_nSwNumber = 7384;
  p.m_nSwVersion = 1234;
  p.m_nPasswordState = 1;
  p.m_bSamePasswordOnly = 1;
  int valid = 1;
  const std::string path = dir + "/" + name;
  EXPECT_EQ(SaveProjectFile(path, mu50, valid), 0u);
  return path;
}

// Null rather than a crash when View() gives no view.
CQT40Doc* Document() { return View() ? View()->GetDocument() : nullptr; }

TEST(OpenFile, ProjectOnTheCommandLineIsShown) {
  // A project saved under another name (Save As with "All Files") opens too.
  const std::string other = WriteProject(MakeTempDir("projects"), "plant.bak", 1203);
  // The extension is .bak, yet the title shows the file opened under its own name.
  StartApp({"g", {other}, ""});
  EXPECT_EQ(Frame().GetTitle(), "plant.bak - Downloader QT/MU50");
  StopApp();

  const std::string path = WriteProject(MakeTempDir("projects"), "plant.bdg", 1203);
  StartApp({"g", {path}, ""});
  EXPECT_EQ(Frame().GetTitle(), "plant.bdg - Downloader QT/MU50");
  CQT40View* view = View();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->m_strFileHwCode, "MU50-212-03450");
  EXPECT_EQ(view->m_strFileSwCode, "TQX-7384-1234");
  EXPECT_EQ(view->m_strFileOpVersion, "1");
  EXPECT_EQ(view->m_strFilePassword, "yes (equality)");
  // The device fields stay at dashes since nothing has been read from a device.
  EXPECT_EQ(view->m_strDeviceHwCode, "----");
  EXPECT_EQ(view->m_strDevicePassword, "----");
  StopApp();
}

TEST(OpenFile, RelativePathOnTheCommandLineBecomesTheFullPath) {
  const std::string dir = MakeTempDir("projects");
  const std::string path = WriteProject(dir, "plant.bdg", 1203);
  const std::filesystem::path before = std::filesystem::current_path();
  // The working directory is changed only for the start and restored at once, so later code sees
  // the old one; the document must still report the full path.
  std::filesystem::current_path(dir);
  StartApp({"g", {"plant.bdg"}, ""});
  std::filesystem::current_path(before);
  CQT40Doc* doc = Document();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetFilename(), path);
  // The same file opened by its full path is the open document.
  auto& frontEnd = TheApp().FrontEnd();
  frontEnd.ClearShownBoxes();
  // One scripted No answers the question about the already open file; exactly one box shows that
  // the full path was matched to the relative one.
  frontEnd.StartScript({qt40::IDNO});
  EXPECT_EQ(TheApp().OpenDocumentFile(path), doc);
  EXPECT_EQ(frontEnd.ShownBoxes().size(), 1u);
  StopApp();
}

TEST(OpenFile, MissingProjectOnTheCommandLineEndsTheStart) {
  const std::string missing = MakeTempDir("projects") + "/missing.bdg";
  CStartOptions options{"g", {missing}, ""};
  ::testing::ScopedTrace trace(__FILE__, __LINE__, "expected start failure");
  // StartApp must report a non-fatal failure containing that text; the expected failure is
  // absorbed, so the test itself still passes.
  EXPECT_NONFATAL_FAILURE(StartApp(options), "did not start");
  // The exit step still stored the settings.
  EXPECT_TRUE(std::filesystem::exists(SettingsFilePath()));
}

TEST(OpenFile, ReopeningTheOpenFileAsksWhetherToRestoreIt) {
  const std::string path = WriteProject(MakeTempDir("projects"), "plant.bdg", 1203);
  StartApp({"g", {path}, ""});
  CQT40Doc* doc = Document();
  ASSERT_NE(doc, nullptr);
  // A change in memory, marked as modified, so the two answers can be told apart by what remains.
  doc->m_MU50.m_fileProject.m_nHwNumber = 6510;
  doc->Modify(true);
  auto& frontEnd = TheApp().FrontEnd();

  // No: the document stays as it is, changes and all.
  frontEnd.ClearShownBoxes();
  frontEnd.StartScript({qt40::IDNO});
  EXPECT_EQ(TheApp().OpenDocumentFile(path), doc);
  ASSERT_EQ(frontEnd.ShownBoxes().size(), 1u);
  // The question names the full path; MB_DEFBUTTON2 makes No, which keeps the changes, the
  // default.
  EXPECT_EQ(frontEnd.ShownBoxes()[0].text,
            path + " has already been opened.\nWould You like to restore the last stored version?");
  EXPECT_EQ(frontEnd.ShownBoxes()[0].style,
            qt40::MB_YESNO | qt40::MB_ICONEXCLAMATION | qt40::MB_DEFBUTTON2);
  // No keeps the same document object and its edit: 6510 and still modified.
  ASSERT_EQ(Document(), doc);
  EXPECT_EQ(doc->m_MU50.m_fileProject.m_nHwNumber, 6510);
  EXPECT_TRUE(doc->IsModified());

  // Yes: read again from disk, without a question about the changes.
  frontEnd.ClearShownBoxes();
  frontEnd.StartScript({qt40::IDYES});
  wxDocument* reopened = TheApp().OpenDocumentFile(path);
  ASSERT_NE(reopened, nullptr);
  // Still one box: Yes discards the edit without a further question about saving it.
  EXPECT_EQ(frontEnd.ShownBoxes().size(), 1u);
  CQT40Doc* now = Document();
  ASSERT_NE(now, nullptr);
  // 1203 is what WriteProject stored, so the document was read again from disk.
  EXPECT_EQ(now->m_MU50.m_fileProject.m_nHwNumber, 1203);
  EXPECT_FALSE(now->IsModified());
  EXPECT_EQ(now->GetFilename(), path);
  EXPECT_EQ(View()->m_strFileHwCode, "MU50-212-03450");
  StopApp();
}

TEST(OpenFile, SamePathInOtherLetterCaseIsNotAsked) {
  const std::string dir = MakeTempDir("projects");
  const std::string path = WriteProject(dir, "plant.bdg", 1203);
  // A second file whose name differs only in letter case, with its own hardware number 6300.
  const std::string other = WriteProject(dir, "PLANT.bdg", 6300);
  StartApp({"g", {path}, ""});
  auto& frontEnd = TheApp().FrontEnd();
  frontEnd.ClearShownBoxes();
  ASSERT_NE(TheApp().OpenDocumentFile(other), nullptr);
  // No question: the two paths are treated as different files, and 6300 shows the second file's
  // contents were loaded.
  EXPECT_TRUE(frontEnd.ShownBoxes().empty());
  EXPECT_EQ(Document()->m_MU50.m_fileProject.m_nHwNumber, 6300);
  StopApp();
}

}  // namespace
