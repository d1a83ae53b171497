// The pieces of the engineering archive that its commands rely on without
// seeing them: the commit messages read back as written, the lock between
// runs, and a commit that changes nothing.
#include <gtest/gtest.h>

#include "fleet/ArchiveLock.h"
#include "fleet/ArchiveVersion.h"
#include "fleet/EngineeringArchive.h"
#include "tests/support/TempFolder.h"

using namespace qt40::fleet;
using namespace qt40test;

// Four entries cover each combination of the two flags across both kinds; the first message line
// counts the entries by kind, and VersionEntries must return every field as written and in order.
TEST(ArchivePieces, CommitMessagesReadBackAsWritten) {
  const std::vector<CVersionEntry> entries = {
      {"new", "ttyUSB0/3", false, false},
      {"changed", "usb-FTDI_A1-if00-port0/12", true, false},
      {"new", "tcp-host-4001/99", false, true},
      {"changed", "pts-4/7", true, true},
  };
  const std::string backup = BackupCommitMessage(entries, "anna", "station-2");
  EXPECT_EQ(backup.substr(0, backup.find('\n')), "backup: 2 new, 2 changed");
  const std::vector<CVersionEntry> read = VersionEntries(backup);
  ASSERT_EQ(read.size(), entries.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].kind, entries[i].kind) << i;
    EXPECT_EQ(read[i].place, entries[i].place) << i;
    EXPECT_EQ(read[i].unexpected, entries[i].unexpected) << i;
    EXPECT_EQ(read[i].stripped, entries[i].stripped) << i;
  }
  // The host passed when the message was built is read back under Host.
  EXPECT_EQ(MessageFields(backup)["Host"], "station-2");

  // A project named like a version line is no version of its own.
  const std::string download = DownloadCommitMessage({"download", "ttyS0/1", false, false}, "new: x/1.bdg",
                                                     std::string(64, 'a'), false, "anna", "station-2");
  ASSERT_EQ(VersionEntries(download).size(), 1u) << download;
  EXPECT_EQ(VersionEntries(download)[0].place, "ttyS0/1");
  const auto fields = MessageFields(download);
  EXPECT_EQ(fields.at("Project"), "new: x/1.bdg");
  // The false passed for the read-back is reported as "different".
  EXPECT_EQ(fields.at("Read-back"), "different");
  // A project whose second line looks like a version line must not add a second entry either.
  const std::string twoLines = DownloadCommitMessage({"download", "ttyS0/1", false, false}, "a\nchanged: y/2",
                                                     std::string(64, 'a'), true, "anna", "station-2");
  EXPECT_EQ(VersionEntries(twoLines).size(), 1u) << twoLines;
  // The widely known SHA-256 digest of "abc" checks the hash helper on its own.
  EXPECT_EQ(Sha256Hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// With 0 as the second argument, the second Take fails at once and names another run in its error;
// destroying the first lock releases it, so the third Take succeeds.
TEST(ArchivePieces, ARunWaitsForTheLockAndFailsClearlyWhenItStaysTaken) {
  CTempFolder folder;
  std::string error;
  auto first = std::make_unique<CArchiveLock>();
  ASSERT_TRUE(first->Take(folder.Path(), 0, error)) << error;
  CArchiveLock second;
  EXPECT_FALSE(second.Take(folder.Path(), 0, error));
  EXPECT_NE(error.find("locked by another run"), std::string::npos) << error;
  first.reset();
  CArchiveLock third;
  EXPECT_TRUE(third.Take(folder.Path(), 0, error)) << error;
}

// Two bare repositories are made, and only one gets the lock file. OpenArchiveLocked must take the
// one holding the lock file as a run of its own to finish, and refuse the other with an error
// saying it did not make it.
TEST(ArchivePieces, AnArchiveAKilledRunBeganIsFinishedAndAForeignOneIsNot) {
  CTempFolder folder;
  CGitLibrary library;
  for (const bool begunByUs : {true, false}) {
    const std::string path = folder.File(begunByUs ? "ours" : "foreign");
    // The libgit2 handle is freed right away; only the repository left on disk matters to
    // OpenArchiveLocked.
    git_repository* raw = nullptr;
    ASSERT_EQ(git_repository_init(&raw, path.c_str(), 1), 0);
    git_repository_free(raw);
    if (begunByUs) WriteText(path + "/" + kArchiveLockFile, "");
    CEngineeringArchive archive;
    CArchiveLock lock;
    std::string error;
    EXPECT_EQ(OpenArchiveLocked(archive, lock, path, 0, error), begunByUs) << error;
    if (!begunByUs) {
      EXPECT_NE(error.find("did not make"), std::string::npos) << error;
    }
  }
}

// A commit that changes nothing returns an empty id and records no commit; true as the last
// argument forces a commit anyway, whose parent is the first one.
TEST(ArchivePieces, ACommitOfWhatIsThereAlreadyMakesNone) {
  CTempFolder folder;
  CEngineeringArchive archive;
  std::string error;
  ASSERT_TRUE(archive.Open(folder.File("a"), error)) << error;
  std::string first;
  ASSERT_TRUE(archive.Commit({{"l/1/engineering.bdg", "x"}}, "m\n", "n", "n@h", first, error)) << error;
  // A commit id comes back as the 40 hexadecimal characters of a full git object id.
  ASSERT_EQ(first.size(), 40u);
  std::string again;
  ASSERT_TRUE(archive.Commit({{"l/1/engineering.bdg", "x"}}, "m\n", "n", "n@h", again, error)) << error;
  EXPECT_EQ(again, "");
  ASSERT_TRUE(archive.Commit({{"l/1/engineering.bdg", "x"}}, "m\n", "n", "n@h", again, error, true)) << error;
  EXPECT_EQ(archive.ParentOf(again), first) << "an event on record commits all the same";
  // ReadFile looks a path up in a given commit and returns nullopt for a path that commit does not
  // hold.
  EXPECT_EQ(archive.ReadFile(first, "l/1/engineering.bdg", error), std::optional<std::string>("x"));
  EXPECT_EQ(archive.ReadFile(first, "l/2/engineering.bdg", error), std::nullopt);
}
