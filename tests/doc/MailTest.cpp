// Send: which file is attached under which name, the temporary copy's life,
// and how the mail tool's outcome is told. A stand-in xdg-email on PATH
// records what it was given.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "DocTestSupport.h"
#include "document/MailAttachment.h"
#include "document/MailLauncher.h"
#include "project/MU50.h"
#include "project/ProjectFileIo.h"

using namespace qt40::project;

using namespace doctest;
namespace fs = std::filesystem;

namespace {

using qt40test::ReadText;

// Starts the tool and waits for the outcome its reaping thread tells.
unsigned RunMailTool(const std::string& attachment) {
  std::promise<unsigned> ended;
  std::future<unsigned> outcome = ended.get_future();
  const unsigned started =
      StartMailTool(attachment, [&ended](unsigned result) { ended.set_value(result); });
  if (started != 0) return started;
  return outcome.get();
}

// PATH holds only a folder with a stand-in mail tool for the test's life.
class CMailToolOnPath {
public:
  explicit CMailToolOnPath(const std::string& script) {
    const char* old = getenv("PATH");
    m_strOldPath = old ? old : "";
    if (!script.empty()) {
      const std::string tool = m_folder.File("xdg-email");
      std::ofstream(tool) << "#!/bin/sh\n" << script;
      chmod(tool.c_str(), 0755);
    }
    setenv("PATH", m_folder.Path().c_str(), 1);
  }
  ~CMailToolOnPath() { setenv("PATH", m_strOldPath.c_str(), 1); }
  std::string File(const std::string& name) const { return m_folder.File(name); }

private:
  CTempFolder m_folder;
  std::string m_strOldPath;
};

TEST(Mail, AttachmentNameComesFromThePathOrTheTitle) {
  const struct {
    const char* path;
    const char* title;
    const char* name;
  } cases[] = {
      {"/home/u/plant 7.bdg", "plant 7.bdg", "plant 7.bdg"},
      {"/home/u/plant", "plant", "plant"},
      {"", "NEU", "NEU.bdg"},
      {"", "line.old", "line.old"},
      {"", "../../etc/x", ".._.._etc_x"},
      {"", "", "NEU.bdg"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CMailAttachment::AttachmentName(c.path, c.title), c.name) << c.path << c.title;
}

TEST(Mail, SavedUnchangedDocumentIsAttachedItself) {
  CTempFolder folder;
  const std::string path = folder.File("plant.bdg");
  CMU50Project mu50;
  int valid = 0;
  ASSERT_EQ(SaveProjectFile(path, mu50, valid), 0u);

  CMailAttachment attachment;
  ASSERT_EQ(attachment.Prepare(path, "plant.bdg", false, mu50), 0u);
  EXPECT_EQ(attachment.Path(), path);
  EXPECT_FALSE(attachment.IsTemporary());
}

TEST(Mail, ModifiedOrNewDocumentGoesAsATemporaryCopyThatIsRemovedAfterwards) {
  CTempFolder folder;
  setenv("TMPDIR", folder.Path().c_str(), 1);
  CMU50Project mu50;
  mu50.m_bSamePasswordOnly = 1;
  std::string copy;
  {
    CMailAttachment attachment;
    ASSERT_EQ(attachment.Prepare("", "NEU", true, mu50), 0u);
    copy = attachment.Path();
    EXPECT_TRUE(attachment.IsTemporary());
    EXPECT_EQ(fs::path(copy).filename(), "NEU.bdg");
    EXPECT_EQ(fs::path(copy).parent_path().parent_path(), fs::path(folder.Path()));
    EXPECT_EQ(ReadText(copy).substr(0, 10), std::string("\x09QT40-V1.1"));

    // A modified document with a file: the copy carries the file's name, the
    // file itself is left alone.
    CMailAttachment second;
    ASSERT_EQ(second.Prepare("/nowhere/plant.bdg", "plant.bdg", true, mu50), 0u);
    EXPECT_EQ(fs::path(second.Path()).filename(), "plant.bdg");
    EXPECT_TRUE(second.IsTemporary());
  }
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(fs::is_empty(folder.Path())) << "no folder left behind";
  unsetenv("TMPDIR");
}

TEST(Mail, HandedOverCopyStaysUntilALaterSendFindsItStale) {
  CTempFolder folder;
  setenv("TMPDIR", folder.Path().c_str(), 1);
  CMU50Project mu50;
  std::string kept;
  {
    CMailAttachment attachment;
    ASSERT_EQ(attachment.Prepare("", "NEU", true, mu50), 0u);
    kept = attachment.Path();
    attachment.Keep();
  }
  ASSERT_TRUE(fs::exists(kept)) << "the mail program still has to read it";

  // A day later the next Send clears it; copies of other programs stay.
  const fs::path keptFolder = fs::path(kept).parent_path();
  fs::last_write_time(keptFolder, fs::file_time_type::clock::now() - std::chrono::hours(25));
  const fs::path foreign = fs::path(folder.Path()) / "other-mail-old";
  fs::create_directory(foreign);
  fs::last_write_time(foreign, fs::file_time_type::clock::now() - std::chrono::hours(25));
  {
    CMailAttachment next;
    ASSERT_EQ(next.Prepare("", "NEU", true, mu50), 0u);
    EXPECT_FALSE(fs::exists(keptFolder));
    EXPECT_TRUE(fs::exists(next.Path())) << "a fresh copy is not stale";
  }
  EXPECT_TRUE(fs::exists(foreign));
  unsetenv("TMPDIR");
}

TEST(Mail, ToolIsGivenTheAttachmentAndItsOutcomeIsTold) {
  {
    CTempFolder out;
    CMailToolOnPath tool("printf '%s\\n' \"$@\" > '" + out.File("args") + "'\n");
    EXPECT_EQ(RunMailTool("/tmp/a b.bdg"), 0u);
    EXPECT_EQ(ReadText(out.File("args")), "--attach\n/tmp/a b.bdg\n");
  }
  {
    CMailToolOnPath tool("exit 4\n");  // the tool ran and failed
    EXPECT_EQ(RunMailTool("/tmp/x.bdg"), IDS_MAIL_SEND_FAILED);
  }
  {
    CMailToolOnPath tool("exit 3\n");  // no mail program on this desktop
    EXPECT_EQ(RunMailTool("/tmp/x.bdg"), IDS_MAIL_LOAD_FAILED);
  }
  {
    CMailToolOnPath tool("");  // no tool at all
    EXPECT_EQ(RunMailTool("/tmp/x.bdg"), IDS_MAIL_LOAD_FAILED);
  }
}

// The mail program may run for as long as the user writes the mail: the
// hand-over returns while the tool still runs, and its end is told later.
TEST(Mail, HandOverReturnsWhileTheToolStillRuns) {
  CTempFolder out;
  CMailToolOnPath tool("while [ ! -e '" + out.File("go") + "' ]; do /bin/sleep 0.05; done\nexit 4\n");
  std::promise<unsigned> ended;
  std::future<unsigned> outcome = ended.get_future();
  ASSERT_EQ(StartMailTool("/tmp/x.bdg", [&ended](unsigned result) { ended.set_value(result); }), 0u);
  EXPECT_EQ(outcome.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  std::ofstream(out.File("go")) << "";
  EXPECT_EQ(outcome.get(), IDS_MAIL_SEND_FAILED);
}

}  // namespace
