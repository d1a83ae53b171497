// The engineering archive end to end: backups and downloads of devices that
// mu50sim serves, kept as versions in a git repository that the real git
// program reads. Every test here needs git and skips without it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/ExitStatus.h"
#include "tests/support/ChildProcess.h"

using namespace qt40test;
using namespace qt40::cli;

namespace {

bool GitInstalled() { return RunCommand("git --version 2>/dev/null").rfind("git version", 0) == 0; }

#define REQUIRE_GIT() \
  if (!GitInstalled()) GTEST_SKIP() << "git is not installed: the archive's tests need the real git program"

std::string Git(const std::string& archive, const std::string& args) {
  return RunCommand("git -C '" + archive + "' " + args + " 2>&1");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "place -> change" of a backup's archive lines, and its commit ("-": none).
struct CArchiveOutput {
  std::map<std::string, std::string> changes;
  std::string commit;
};

CArchiveOutput ArchiveOutput(const std::string& out) {
  CArchiveOutput result;
  for (const std::string& line : Lines(out)) {
    if (line.rfind("archive\tcommit\t", 0) == 0) {
      result.commit = line.substr(15);
    } else if (line.rfind("archive\t", 0) == 0) {
      const size_t place = line.rfind('\t');
      const size_t change = line.rfind('\t', place - 1);
      result.changes[line.substr(place + 1)] = line.substr(change + 1, place - change - 1);
    }
  }
  return result;
}

// Every file of the repository with its size and content time: what must
// stay as it was when a run changes nothing.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files[entry.path().string()] = std::to_string(entry.file_size()) + "@" +
                                   std::to_string(entry.last_write_time().time_since_epoch().count());
  }
  return files;
}

// The schema's verdict on a document of the kind definition: empty when valid.
std::string SchemaErrors(const std::string& definition, const std::string& document, const CTempFolder& folder) {
  const std::string source = QT40_TEST_SOURCE_DIR;
  const std::string file = folder.File("document.json");
  WriteText(file, document);
  CRunResult check = RunProgram("/usr/bin/python3",
                                {source + "/tests/cli/check_json_schema.py", source + "/doc/qt40-json.schema.json",
                                 definition, file},
                                folder);
  return check.exitStatus == 0 ? std::string() : "exit " + std::to_string(check.exitStatus) + ": " + check.err;
}

// The summary of the newest backup run in dir.
std::string NewestSummary(const std::string& dir) {
  std::string newest;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("backup-", 0) == 0 && name.ends_with(".json") && entry.path().string() > newest)
      newest = entry.path().string();
  }
  return newest.empty() ? std::string() : ReadText(newest);
}

// A line as the user names it: a link to the pseudo-terminal of whichever
// simulator serves it now, so that another simulator can take the line over.
class CNamedLine {
public:
  CNamedLine(const CTempFolder& folder, const std::vector<std::string>& simArgs) : m_strPath(folder.File("line")) {
    Serve(simArgs);
  }
  void Serve(const std::vector<std::string>& simArgs) {
    m_sim.reset();
    m_sim = std::make_unique<CSimProcess>(simArgs);
    std::filesystem::remove(m_strPath);
    std::filesystem::create_symlink(m_sim->Path(), m_strPath);
  }
  const std::string& Path() const { return m_strPath; }
  bool Ready() const { return m_sim && !m_sim->Path().empty(); }

private:
  std::string m_strPath;
  std::unique_ptr<CSimProcess> m_sim;
};

}  // namespace

TEST(ArchiveGit, VersionsOfBackupsAndDownloadsAndTheChangesFound) {
  REQUIRE_GIT();
  CTempFolder folder;
  const std::string archive = folder.File("archive");
  const std::string dir = folder.File("files");
  CNamedLine line(folder, {"--devices", "3,7"});
  ASSERT_TRUE(line.Ready());
  const std::vector<std::string> backup = {"backup", "--port", line.Path(), "--protocol", "iso1745",
                                           "--addresses", "1-8", "--archive", archive, dir};

  // The first backup finds every device new, in one commit.
  CRunResult first = RunQt40(backup, folder);
  ASSERT_EQ(first.exitStatus, kExitOk) << first.err;
  const CArchiveOutput firstRun = ArchiveOutput(first.out);
  ASSERT_EQ(firstRun.changes.size(), 2u) << first.out;
  for (const auto& [place, change] : firstRun.changes) EXPECT_EQ(change, "new") << place;
  const std::string place3 = firstRun.changes.begin()->first;
  const std::string place7 = std::next(firstRun.changes.begin())->first;
  EXPECT_TRUE(place7.ends_with("/7")) << place7;
  EXPECT_EQ(firstRun.commit.size(), 40u) << first.out;
  EXPECT_EQ(Git(archive, "rev-parse HEAD"), firstRun.commit + "\n");

  // The second finds them unchanged and leaves the repository as it was.
  const auto before = Snapshot(archive);
  CRunResult second = RunQt40(backup, folder);
  ASSERT_EQ(second.exitStatus, kExitOk) << second.err;
  const CArchiveOutput secondRun = ArchiveOutput(second.out);
  EXPECT_EQ(secondRun.commit, "-");
  for (const auto& [place, change] : secondRun.changes) EXPECT_EQ(change, "unchanged") << place;
  EXPECT_EQ(Snapshot(archive), before);

  // Another engineering downloaded through the tool is a download version.
  {
    CSimProcess other({"--devices", "7", "--blocks", "4"});
    ASSERT_FALSE(other.Path().empty());
    CRunResult up = RunQt40({"upload", "--port", other.Path(), "--protocol", "iso1745", "--address", "7",
                             folder.File("other.bdg")},
                            folder);
    ASSERT_EQ(up.exitStatus, kExitOk) << up.err;
  }
  CRunResult down = RunQt40({"download", "--port", line.Path(), "--protocol", "iso1745", "--address", "7",
                             "--archive", archive, folder.File("other.bdg")},
                            folder);
  ASSERT_EQ(down.exitStatus, kExitOk) << down.err;

  // So the third backup finds that device as the download left it.
  CRunResult third = RunQt40(backup, folder);
  ASSERT_EQ(third.exitStatus, kExitOk) << third.err;
  CArchiveOutput thirdRun = ArchiveOutput(third.out);
  EXPECT_EQ(thirdRun.changes[place7], "unchanged") << third.out;
  EXPECT_EQ(thirdRun.commit, "-");
  CRunResult verify = RunQt40({"verify", "--port", line.Path(), "--protocol", "iso1745", "--address", "7",
                               "--archive", archive, "archive:" + line.Path() + "/7"},
                              folder);
  EXPECT_EQ(verify.exitStatus, kExitOk) << verify.out << verify.err;

  // Another device at 7 with its own engineering, behind the tool's back:
  // the fourth backup finds it changed, unexpectedly, and the hook fires once.
  line.Serve({"--devices", "3,7", "--blocks", "13"});
  ASSERT_TRUE(line.Ready());
  std::vector<std::string> withHook = backup;
  withHook.insert(withHook.end() - 1,
                  {"--on-change", "sh -c 'echo \"$QT40_PLACE $QT40_CHANGE $QT40_ADDRESS\" >> hook.log'"});
  CRunResult fourth = RunQt40(withHook, folder);
  ASSERT_EQ(fourth.exitStatus, kExitOk) << fourth.err;
  CArchiveOutput fourthRun = ArchiveOutput(fourth.out);
  EXPECT_EQ(fourthRun.changes[place3], "unchanged") << fourth.out;
  EXPECT_EQ(fourthRun.changes[place7], "changed") << fourth.out;
  EXPECT_NE(fourth.err.find("no download on record"), std::string::npos) << fourth.err;
  EXPECT_EQ(ReadText(folder.File("hook.log")), place7 + " changed 7\n");
  const std::string summary = NewestSummary(dir);
  EXPECT_EQ(SchemaErrors("backup", summary, folder), "") << summary;
  EXPECT_EQ(nlohmann::json::parse(summary)["archive"]["commit"], fourthRun.commit);

  // git reads it all: three commits (backup, download, backup) and no fault.
  EXPECT_EQ(Lines(Git(archive, "log --format=%s")),
            (std::vector<std::string>{"backup: 0 new, 1 changed", "download: " + place7 + " from " +
                                      folder.File("other.bdg"), "backup: 2 new, 0 changed"}));
  EXPECT_EQ(RunCommand("git -C '" + archive + "' fsck --strict >/dev/null 2>&1; echo $?"), "0\n");
  // The diffs show the engineering as text.
  const std::string patch = Git(archive, "log -p");
  EXPECT_NE(patch.find("+HW-Code:"), std::string::npos) << patch;
  EXPECT_EQ(patch.find("Binary files"), std::string::npos) << patch;

  // history lists what each version was, and for the download its project.
  CRunResult history = RunQt40({"history", "--archive", archive, "--port", line.Path(), "--address", "7", "--json"},
                               folder);
  ASSERT_EQ(history.exitStatus, kExitOk) << history.err;
  EXPECT_EQ(SchemaErrors("history", history.out, folder), "") << history.out;
  const nlohmann::json versions = nlohmann::json::parse(history.out)["versions"];
  ASSERT_EQ(versions.size(), 3u) << history.out;
  EXPECT_EQ(versions[0]["kind"], "changed");
  EXPECT_EQ(versions[0]["unexpected"], true);
  EXPECT_EQ(versions[1]["kind"], "download");
  EXPECT_EQ(versions[1]["project"]["readBackEqual"], true);
  EXPECT_EQ(versions[1]["project"]["sha256"].get<std::string>().size(), 64u);
  EXPECT_EQ(versions[2]["kind"], "new");
  EXPECT_EQ(versions[2]["info"]["hwCode"], "MU50-212-10100");

  // The differences of the last version, and an older version read whole.
  CRunResult diff = RunQt40({"history", "--archive", archive, "--diff", "HEAD"}, folder);
  EXPECT_EQ(diff.exitStatus, kExitDifferent) << diff.err;
  EXPECT_EQ(diff.out.rfind("--- " + place7 + "@", 0), 0u) << diff.out;
  CRunResult twoVersions = RunQt40({"history", "--archive", archive, "--diff", "HEAD~2", "HEAD~1",
                                    "--address", "3"}, folder);
  EXPECT_EQ(twoVersions.exitStatus, kExitOk) << twoVersions.out;
  CRunResult shown = RunQt40({"show", "--archive", archive, "archive:" + line.Path() + "/7@HEAD~1", "--json"}, folder);
  ASSERT_EQ(shown.exitStatus, kExitOk) << shown.err;
  CRunResult project = RunQt40({"show", folder.File("other.bdg"), "--json"}, folder);
  // The blocks downloaded; address and speed stay the device's own.
  for (const char* list : {"structure", "params85", "paramsIndexed"})
    EXPECT_EQ(nlohmann::json::parse(shown.out)["lists"][list], nlohmann::json::parse(project.out)["lists"][list])
        << list;
}

TEST(ArchiveGit, AFolderNotOursOrALockedRepositoryFailsAndKeepsTheFiles) {
  REQUIRE_GIT();
  CTempFolder folder;
  CSimProcess sim({"--devices", "5"});
  ASSERT_FALSE(sim.Path().empty());
  const std::string foreignRepo = folder.File("repo");
  RunCommand("git init -q '" + foreignRepo + "'");
  const std::string plainFolder = folder.File("plain");
  std::filesystem::create_directory(plainFolder);
  WriteText(plainFolder + "/notes.txt", "mine\n");
  const std::string locked = folder.File("locked");

  struct CCase {
    std::string archive;
    std::string message;
  };
  const CCase cases[] = {
      {foreignRepo, "git repository that qt40 did not make"},
      {plainFolder, "holds other files"},
      {locked, "locked"},
  };
  // An archive whose branch a killed git left locked.
  ASSERT_EQ(RunQt40({"backup", "--port", sim.Path(), "--addresses", "5", "--archive", locked, folder.File("first")},
                    folder)
                .exitStatus,
            kExitOk);
  WriteText(locked + "/refs/heads/main.lock", "");
  const std::string head = Git(locked, "rev-parse HEAD");
  std::filesystem::remove_all(folder.File("first"));
  // A changed device, so that the run has something to write.
  CSimProcess changed({"--devices", "5", "--blocks", "2"});
  ASSERT_FALSE(changed.Path().empty());

  for (const CCase& c : cases) {
    const std::string dir = folder.File("files-" + std::filesystem::path(c.archive).filename().string());
    const auto before = Snapshot(c.archive);
    CRunResult r = RunQt40({"backup", "--port", changed.Path(), "--addresses", "5", "--archive", c.archive, dir},
                           folder);
    EXPECT_EQ(r.exitStatus, kExitFile) << c.archive << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Objects written before the branch was found locked are no version:
    // the branch and every file of the others stay.
    if (c.archive == locked)
      EXPECT_EQ(Git(locked, "rev-parse HEAD"), head);
    else
      EXPECT_EQ(Snapshot(c.archive), before) << c.archive;
    size_t projects = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) projects += entry.path().extension() == ".bdg";
    EXPECT_EQ(projects, 1u) << "the run's file is in its folder all the same";
  }
}

TEST(ArchiveGit, StrippedVersionsFromTheSettingsSaySoAndAreNoSourceOfADownload) {
  REQUIRE_GIT();
  CTempFolder folder;
  const std::string archive = folder.File("archive");
  CSimProcess sim({"--devices", "6:secret"});
  ASSERT_FALSE(sim.Path().empty());
  WriteText(folder.File("pw"), "secret\n");
  // The archive and the choice as the settings hold them.
  std::filesystem::create_directories(folder.File("config/Orvanto GmbH"));
  WriteText(folder.File("config/Orvanto GmbH/QT40_new.ini"), "[Archive]\nFolder=" + archive + "\nStripPasswords=1\n");
  CRunResult r = RunQt40({"backup", "--port", sim.Path(), "--addresses", "6", "--password-file", folder.File("pw"),
                          folder.File("files")},
                         folder);
  ASSERT_EQ(r.exitStatus, kExitOk) << r.err;
  // The file of the run keeps the password, the archive's version not.
  CRunResult archived = RunQt40({"show", "archive:" + sim.Path() + "/6", "--json",
                                 "--reveal-password"},
                                folder);
  ASSERT_EQ(archived.exitStatus, kExitOk) << archived.err;
  EXPECT_EQ(nlohmann::json::parse(archived.out)["password"], "");
  EXPECT_EQ(nlohmann::json::parse(archived.out)["passwordSet"], true);

  CRunResult history = RunQt40({"history", "--json"}, folder);
  const nlohmann::json version = nlohmann::json::parse(history.out)["versions"][0];
  EXPECT_EQ(version["passwordStripped"], true);
  EXPECT_EQ(version["passwordSet"], true);

  CRunResult down = RunQt40({"download", "--port", sim.Path(), "--address", "6", "archive:" + sim.Path() + "/6"},
                            folder);
  EXPECT_EQ(down.exitStatus, kExitFile);
  EXPECT_NE(down.err.find("without its engineering password"), std::string::npos) << down.err;
}

TEST(ArchiveGit, TwoRunsAtTheSameTimeBothLand) {
  REQUIRE_GIT();
  CTempFolder folder;
  const std::string archive = folder.File("archive");
  CSimProcess a({"--devices", "1,2"});
  CSimProcess b({"--devices", "4,5"});
  ASSERT_FALSE(a.Path().empty());
  ASSERT_FALSE(b.Path().empty());
  const pid_t first = StartProgram("qt40", {"backup", "--port", a.Path(), "--addresses", "1-5", "--archive", archive,
                                            folder.File("a")},
                                   folder, {}, -1);
  const pid_t second = StartProgram("qt40", {"backup", "--port", b.Path(), "--addresses", "1-5", "--archive", archive,
                                             folder.File("b")},
                                    folder, {}, -1);
  const CRunResult ra = WaitProgram(first, folder);
  const CRunResult rb = WaitProgram(second, folder);
  EXPECT_EQ(ra.exitStatus, kExitOk) << ra.err;
  EXPECT_EQ(rb.exitStatus, kExitOk) << rb.err;
  EXPECT_EQ(Lines(Git(archive, "log --format=%s")),
            (std::vector<std::string>{"backup: 2 new, 0 changed", "backup: 2 new, 0 changed"}));
  EXPECT_EQ(Lines(Git(archive, "ls-tree -r --name-only HEAD")).size(), 9u) << "four devices and .gitattributes";
  EXPECT_EQ(RunCommand("git -C '" + archive + "' fsck --strict >/dev/null 2>&1; echo $?"), "0\n");
}

TEST(ArchiveGit, TwoStationsShareOneRemoteAndAFailedPushIsTold) {
  REQUIRE_GIT();
  CTempFolder folder;
  const std::string central = folder.File("central.git");
  RunCommand("git init -q --bare -b main '" + central + "'");
  CSimProcess a({"--devices", "1,2"});
  CSimProcess b({"--devices", "4"});
  ASSERT_FALSE(a.Path().empty());
  ASSERT_FALSE(b.Path().empty());
  // The second station pushes after the first: its push is refused, it
  // takes the first one's versions and lands on top of them.
  for (const auto& [station, port] : {std::pair{"a", a.Path()}, std::pair{"b", b.Path()}}) {
    CRunResult r = RunQt40({"backup", "--port", port, "--addresses", "1-4", "--archive", folder.File(station),
                            "--push", central, folder.File(std::string("files-") + station)},
                           folder);
    EXPECT_EQ(r.exitStatus, kExitOk) << station << ": " << r.err;
  }
  EXPECT_EQ(Lines(Git(central, "log --format=%s main")),
            (std::vector<std::string>{"backup: 1 new, 0 changed", "backup: 2 new, 0 changed"}));
  EXPECT_EQ(Lines(Git(central, "ls-tree -r --name-only main")).size(), 7u);
  EXPECT_EQ(Git(folder.File("b"), "rev-parse main"), Git(central, "rev-parse main"));
  EXPECT_EQ(RunCommand("git -C '" + central + "' fsck --strict >/dev/null 2>&1; echo $?"), "0\n");

  // A remote that is not there: told, and the version stays in the archive.
  CSimProcess changed({"--devices", "4", "--blocks", "3"});
  ASSERT_FALSE(changed.Path().empty());
  CRunResult r = RunQt40({"backup", "--port", changed.Path(), "--addresses", "4", "--archive", folder.File("c"),
                          "--push", folder.File("nowhere.git"), folder.File("files-c")},
                         folder);
  EXPECT_EQ(r.exitStatus, kExitFile) << r.err;
  EXPECT_NE(r.err.find("push"), std::string::npos) << r.err;
  EXPECT_EQ(Lines(Git(folder.File("c"), "log --format=%s")), (std::vector<std::string>{"backup: 1 new, 0 changed"}));
}

TEST(ArchiveGit, ARunKilledAtAnyMomentLeavesEveryEarlierVersion) {
  REQUIRE_GIT();
  CTempFolder folder;
  const std::string archive = folder.File("archive");
  // Two devices that take turns at one place, so that every run has a
  // version to write.
  CSimProcess first({"--devices", "2", "--blocks", "3"});
  CSimProcess second({"--devices", "2", "--blocks", "4"});
  ASSERT_FALSE(first.Path().empty());
  ASSERT_FALSE(second.Path().empty());
  const std::string line = folder.File("line");
  const auto serve = [&line](const CSimProcess& sim) {
    std::filesystem::remove(line);
    std::filesystem::create_symlink(sim.Path(), line);
  };
  const std::vector<std::string> backup = {"backup", "--port", line, "--addresses", "2", "--archive", archive,
                                           folder.File("files")};
  serve(first);
  ASSERT_EQ(RunQt40(backup, folder).exitStatus, kExitOk);
  // Kills spread over a run's whole length land in the upload, the writing
  // of the objects and the move of the branch alike; whichever they hit,
  // the versions before stay and the next run works.
  for (int delayMs = 0; delayMs <= 1400; delayMs += 200) {
    const std::string before = Git(archive, "rev-parse HEAD");
    serve(delayMs % 400 == 0 ? second : first);
    const pid_t run = StartProgram("qt40", backup, folder, {}, -1);
    usleep(static_cast<useconds_t>(delayMs) * 1000);
    kill(run, SIGKILL);
    WaitProgram(run, folder);
    EXPECT_EQ(RunCommand("git -C '" + archive + "' fsck --strict >/dev/null 2>&1; echo $?"), "0\n") << delayMs;
    EXPECT_EQ(RunCommand("git -C '" + archive + "' merge-base --is-ancestor " + before.substr(0, 40) +
                         " HEAD; echo $?"),
              "0\n")
        << delayMs;
  }
  CRunResult after = RunQt40(backup, folder);
  EXPECT_EQ(after.exitStatus, kExitOk) << after.err;
}
