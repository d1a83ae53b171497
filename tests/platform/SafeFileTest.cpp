/*
 * Tests the platform file layer in throwaway folders. WriteFileSafely must create or replace a
 * regular file, follow links to the file they name, and refuse folders, FIFOs, devices and link
 * loops; on any failure it must leave the old content and no temporary file behind. ReadWholeFile
 * must read regular files up to a byte limit, refuse everything else unread, and let a caller's
 * check of the first bytes stop the read. CauseFromErrno and FileErrorStringId map errno values
 * and causes to the FileCause codes and message ids these results report. Most tests count the
 * folder's entries afterwards to prove that nothing was left over.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/SafeFile.h"
#include "tests/support/TempFolder.h"

using namespace qt40;
using qt40test::CTempFolder;
using qt40test::ReadText;
using qt40test::WriteText;
namespace fs = std::filesystem;

namespace {

// Passes the string's bytes and length, so an empty text writes a zero-length file. The replace
// flag keeps its default, which, as the first test shows, replaces an existing target.
FileCause Write(const std::string& path, const std::string& text) {
  return WriteFileSafely(path, text.data(), text.size());
}

size_t EntryCount(const fs::path& folder) {
  // Counts every entry, hidden names included, because directory_iterator skips only . and ..; a
  // count of 1 after a save means no temporary file stayed next to the target.
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TEST(SafeFile, CreatesAndReplacesKeepingTheFileMode) {
  CTempFolder dir;
  const std::string path = dir / "project.bdg";
  ASSERT_EQ(Write(path, "first"), FileCause::None);
  EXPECT_EQ(ReadText(path), "first");

  // Sets the mode to owner read/write plus group read, so the next replacement can be checked to
  // carry that mode over rather than getting a default one.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(Write(path, std::string(100000, 'x')), FileCause::None);
  EXPECT_EQ(ReadText(path), std::string(100000, 'x'));
  // Masking with perms::all drops everything but the nine rwx bits before comparing.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // An empty text must still succeed and truncate the target to zero bytes.
  ASSERT_EQ(Write(path, ""), FileCause::None);
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_EQ(EntryCount(dir.Path()), 1u) << "no temporary file may stay behind";
}

TEST(SafeFile, ReplacesTheFileALinkNamesAndKeepsTheLink) {
  CTempFolder dir;
  WriteText(dir / "real.bdg", "old");
  fs::create_symlink(dir / "real.bdg", dir / "link.bdg");
  // Writing through the link must replace the file it points to and not the link itself: the link
  // survives and real.bdg holds the new text.
  ASSERT_EQ(Write(dir / "link.bdg", "new"), FileCause::None);
  EXPECT_TRUE(fs::is_symlink(dir / "link.bdg"));
  EXPECT_EQ(ReadText(dir / "real.bdg"), "new");

  // A link whose file is not there yet (through a second, relative link)
  // gets that file; the links stay.
  fs::create_directory(dir / "sub");
  // dangling.bdg points to sub/hop.bdg, which points to later.bdg. The second target is relative
  // to sub, so the file must appear as sub/later.bdg, which proves each hop is resolved against
  // the folder of its own link.
  fs::create_symlink("sub/hop.bdg", dir / "dangling.bdg");
  fs::create_symlink("later.bdg", dir / "sub/hop.bdg");
  ASSERT_EQ(Write(dir / "dangling.bdg", "first"), FileCause::None);
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.bdg"));
  EXPECT_TRUE(fs::is_symlink(dir / "sub/hop.bdg"));
  EXPECT_EQ(ReadText(dir / "sub/later.bdg"), "first");

  // A loop of links leads to no file: nothing is replaced.
  fs::create_symlink("loop-b.bdg", dir / "loop-a.bdg");
  fs::create_symlink("loop-a.bdg", dir / "loop-b.bdg");
  // Two links naming each other never reach a file, so the write reports NotRegular and loop-a.bdg
  // is not replaced.
  EXPECT_EQ(Write(dir / "loop-a.bdg", "x"), FileCause::NotRegular);
  EXPECT_TRUE(fs::is_symlink(dir / "loop-a.bdg"));
}

TEST(SafeFile, ReadOnlyFolderLeavesTargetUntouched) {
  CTempFolder dir;
  const std::string path = dir / "project.bdg";
  WriteText(path, "precious");
  // Without write permission on the folder, the save cannot place its temporary beside the target
  // and must report AccessDenied. The child exits 0 only on that cause, 1 on any other, and 2 if
  // it cannot drop root.
  fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  // Permissions do not bind root: the write then runs in a child without it.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
        _exit(Write(path, "replacement") == FileCause::AccessDenied ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Gives the owner full rights back before the checks and before the folder is discarded.
  fs::permissions(dir.Path(), fs::perms::owner_all);
  EXPECT_EQ(ReadText(path), "precious");
  EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

TEST(SafeFile, WriteFailingMidwayLeavesTargetUntouched) {
  CTempFolder dir;
  const std::string path = dir / "project.bdg";
  WriteText(path, "precious");

  // The file size limit cuts the write off after 4 KiB.
  rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Ignoring SIGXFSZ turns going past the size limit into a failing write instead of a signal that
  // ends the process.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered, so the saved value can be set back afterwards without
  // privilege.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // 64 KiB is sixteen times the 4096-byte limit, so the write is cut off partway.
  FileCause cause = Write(path, std::string(64 * 1024, 'y'));
  // The limit and the handler are restored right after the write, so the checks and the rest of
  // the run work under the saved settings.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  // A write cut off by the size limit counts as DiskFull. The unchanged content and the single
  // entry show that the partial temporary was dropped and the target kept.
  EXPECT_EQ(cause, FileCause::DiskFull);
  EXPECT_EQ(ReadText(path), "precious");
  EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

TEST(SafeFile, BadTargetsAreRefused) {
  CTempFolder dir;
  fs::create_directory(dir / "folder");
  // A folder at the target path is refused; the last check confirms it is still a folder.
  EXPECT_EQ(Write(dir / "folder", "x"), FileCause::NotRegular);
  // NotRegular and AccessDenied share one message id, so the user sees the same text for both.
  EXPECT_EQ(FileErrorStringId(FileCause::NotRegular), FileErrorStringId(FileCause::AccessDenied));
  // A missing parent folder gives NotFound; it is not created.
  EXPECT_EQ(Write(dir / "missing/project.bdg", "x"), FileCause::NotFound);
  // An empty path is classed as BadPath.
  EXPECT_EQ(Write("", "x"), FileCause::BadPath);
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST(SafeFile, ReadWholeFile) {
  CTempFolder dir;
  // Four bytes with an embedded NUL and 0xFF, built with an explicit length, so a read that
  // stopped at the NUL would fail the comparison.
  std::string binary("a\0b\xff", 4);
  WriteText(dir / "data", binary);
  // The vector starts with other bytes, so the check shows that a successful read replaces its
  // contents instead of appending to them.
  std::vector<uint8_t> bytes{1, 2, 3};
  ASSERT_EQ(ReadWholeFile(dir / "data", bytes), FileCause::None);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), binary);

  // A failed read must also clear the output vector.
  EXPECT_EQ(ReadWholeFile(dir / "none", bytes), FileCause::NotFound);
  EXPECT_TRUE(bytes.empty());

  // A file above the limit, or a device without an end, is not read at all.
  ASSERT_EQ(ReadWholeFile(dir / "data", bytes, 4), FileCause::None);
  EXPECT_EQ(ReadWholeFile(dir / "data", bytes, 3), FileCause::TooLarge);
  EXPECT_TRUE(bytes.empty());
  // TooLarge shares the generic message id.
  EXPECT_EQ(FileErrorStringId(FileCause::TooLarge), FileErrorStringId(FileCause::Generic));
}

TEST(SafeFile, CauseFromErrno) {
  // Several errno values fold into one cause. 0 gives None, and an errno without its own mapping,
  // here EINVAL, falls back to Generic.
  const std::pair<int, FileCause> cases[] = {
      {0, FileCause::None},           {ENOENT, FileCause::NotFound},
      {EACCES, FileCause::AccessDenied}, {EPERM, FileCause::AccessDenied},
      {EROFS, FileCause::AccessDenied},  {ENOSPC, FileCause::DiskFull},
      {EDQUOT, FileCause::DiskFull},     {ENAMETOOLONG, FileCause::BadPath},
      {ENOTDIR, FileCause::BadPath},     {EMFILE, FileCause::TooManyOpen},
      {ENFILE, FileCause::TooManyOpen},  {EIO, FileCause::HardIO},
      {EINVAL, FileCause::Generic},
  };
  for (auto [err, cause] : cases) EXPECT_EQ(CauseFromErrno(err), cause) << "errno " << err;
}

TEST(SafeFile, OnlyRegularFilesAreReplaced) {
  CTempFolder dir;
  fs::create_directory(dir / "folder");
  // A named pipe is a non-regular target that the save must refuse.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "fifo", dir / "to-fifo");
  // A link to /dev/null must neither be replaced nor lead to the device being touched; the check
  // after the loop confirms /dev/null is still a character device.
  fs::create_symlink("/dev/null", dir / "to-null");
  for (const std::string name : {"folder", "fifo", "to-fifo", "to-null"}) {
    SCOPED_TRACE(name);
    // symlink_status looks at the entry itself, so a link or FIFO replaced by a regular file would
    // show up as a changed type.
    const fs::file_status before = fs::symlink_status(dir / name);
    EXPECT_EQ(Write(dir / name, "x"), FileCause::NotRegular);
    EXPECT_EQ(fs::symlink_status(dir / name).type(), before.type());
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // These four are exactly the entries the test made; a fifth would be a leftover temporary.
  EXPECT_EQ(EntryCount(dir.Path()), 4u) << "no temporary file may stay behind";
}

TEST(SafeFile, WithoutReplaceAnExistingFileStays) {
  CTempFolder dir;
  const std::string path = dir / "project.bdg";
  // With replace false, a missing target is still created.
  ASSERT_EQ(WriteFileSafely(path, "new", 3, false), FileCause::None);
  EXPECT_EQ(ReadText(path), "new");
  // With replace false, an existing target gives Exists and keeps its text.
  EXPECT_EQ(WriteFileSafely(path, "other", 5, false), FileCause::Exists);
  EXPECT_EQ(ReadText(path), "new");
  EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

TEST(SafeFile, OnlyRegularFilesAreRead) {
  CTempFolder dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::vector<uint8_t> bytes{1};
  // None of these may block or fill the memory: each is refused unread.
  for (const std::string& path : {dir.Path(), dir / "fifo", std::string("/dev/zero"), std::string("/dev/null")}) {
    // Each refusal must also empty the vector, which started with one byte.
    EXPECT_EQ(ReadWholeFile(path, bytes), FileCause::NotRegular) << path;
    EXPECT_TRUE(bytes.empty()) << path;
  }
}

TEST(SafeFile, AFileWithAForeignStartIsNotReadOn) {
  CTempFolder dir;
  // One MiB of the same byte, far more than the start the check is shown.
  WriteText(dir / "big", std::string(1 << 20, 'z'));
  size_t seen = 0;
  std::vector<uint8_t> bytes;
  // Records how many leading bytes the check was handed, then rejects them.
  const auto refuse = [&seen](std::span<const uint8_t> start) {
    seen = start.size();
    return false;
  };
  // Rejecting the start gives InvalidFile and leaves the output empty.
  EXPECT_EQ(ReadWholeFile(dir / "big", bytes, kReadLimitBytes, refuse), FileCause::InvalidFile);
  EXPECT_GT(seen, 0u);
  // The start handed over is non-empty and at most 64 KiB, so the check sees a prefix and not the
  // whole 1 MiB file.
  EXPECT_LE(seen, size_t{64} << 10);
  EXPECT_TRUE(bytes.empty());
  // A check that accepts the start lets the read go on to the full 1 MiB.
  ASSERT_EQ(ReadWholeFile(dir / "big", bytes, kReadLimitBytes, [](std::span<const uint8_t>) { return true; }),
            FileCause::None);
  EXPECT_EQ(bytes.size(), size_t{1} << 20);
}

TEST(SafeFile, TemporariesOfKilledSavesAreRemoved) {
  CTempFolder dir;
  const std::string path = dir / "project.bdg";
  // Temporaries are named as a dot, the target's name, a dot and six characters. This one holds no
  // lock, so the next save of project.bdg removes it.
  WriteText(dir / ".project.bdg.aB3xY9", "left by a killed save");
  WriteText(dir / ".project.bdg.Live01", "being written");
  WriteText(dir / ".other.bdg.aB3xY9", "another target's");
  // toolong has seven characters after the dot and does not fit the six-character pattern, and
  // .other.bdg belongs to another target, so both must stay.
  WriteText(dir / ".project.bdg.toolong", "not of the pattern");
  // A save still running holds its temporary locked.
  const int live = open((dir / ".project.bdg.Live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  // The save itself succeeds while it clears the unlocked leftovers of its own target.
  ASSERT_EQ(Write(path, "new"), FileCause::None);
  close(live);
  EXPECT_FALSE(fs::exists(dir / ".project.bdg.aB3xY9"));
  EXPECT_TRUE(fs::exists(dir / ".project.bdg.Live01"));
  EXPECT_TRUE(fs::exists(dir / ".other.bdg.aB3xY9"));
  EXPECT_TRUE(fs::exists(dir / ".project.bdg.toolong"));
  EXPECT_EQ(ReadText(path), "new");
}
