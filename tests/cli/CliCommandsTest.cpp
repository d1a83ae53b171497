// Each command of qt40 end to end: the real program against mu50sim on a
// pseudo-terminal (or the built-in simulated device), real project files.
#include <termios.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/ExitStatus.h"
#include "cli/LinkOptions.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "drivers/link/Rs485Settings.h"
#include "platform/SettingsStore.h"
#include "fleet/JsonDocument.h"
#include "drivers/link/PortList.h"
#include "project/MU50.h"
#include "project/ProjectFileIo.h"
#include "tests/support/BinDir.h"
#include "tests/support/ChildProcess.h"

using namespace qt40::project;

using namespace qt40test;
using namespace qt40::cli;
using namespace qt40::fleet;

namespace {

// Runs the real qt40 program as a child process, against a simulator on a pseudo-terminal or the
// built-in "SIM" port, and checks its exit status, its standard output and error, and the project
// and settings files it leaves behind. The CliCommands fixture gives each test a fresh temporary
// folder, and Qt40 and UploadFrom run the program there, so relative files and the settings file
// under its config subfolder stay inside it. Some tests run the program under strace to inject
// system-call faults. Others start it in the background, wait through /proc/locks until it holds
// the line, and act while the transfer is under way. A small pseudo-terminal helper serves as
// standard input for the password prompt tests.
class CliCommands : public ::testing::Test {
protected:
  // gtest builds a new fixture for each test, so every test starts with an empty folder, and
  // File() names a path inside it.
  CTempFolder m_folder;

  // Each env entry has the form NAME=value. The result carries the exit status and the captured
  // standard output and error.
  CRunResult Qt40(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return RunQt40(args, m_folder, env);
  }
  // Upload from a simulator into a file of the folder.
  CRunResult UploadFrom(const CSimProcess& sim, const std::string& file,
                        std::vector<std::string> extra = {}, const std::vector<std::string>& env = {}) {
    // Extra options go after the file argument, so these tests also show that options such as
    // --force are accepted after the positional file.
    std::vector<std::string> args{"upload", "--port", sim.Path(), m_folder.File(file)};
    args.insert(args.end(), extra.begin(), extra.end());
    return Qt40(args, env);
  }
};

}  // namespace

// The expected text is the exact four-line view, so any change to the label padding breaks this
// test.
TEST_F(CliCommands, InfoPrintsTheIdentityAsTheInfoView) {
  // An empty path leaves nothing to connect to, so the test stops here rather than reporting a
  // misleading port error.
  CSimProcess sim({"--blocks", "3"});
  ASSERT_FALSE(sim.Path().empty());
  CRunResult r = Qt40({"info", "--port", sim.Path()});
  ASSERT_EQ(r.exitStatus, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "HW-Code:          MU50-212-03100\n"
            "SW-Code:          TQX-1234-0007\n"
            "Operat. version:  1\n"
            "Password:         no\n");
}

TEST_F(CliCommands, InfoOverModbus) {
  // A simulator told its address answers that one; one told none answers any.
  for (auto [simAddress, address] : {std::pair<const char*, const char*>{"5", "5"}, {nullptr, "1"}}) {
    std::vector<std::string> simArgs{"--protocol", "modbus", "--baud", "19200"};
    if (simAddress) simArgs.insert(simArgs.end(), {"--address", simAddress});
    CSimProcess sim(simArgs);
    ASSERT_FALSE(sim.Path().empty());
    // The protocol and speed must match the simulator's own --protocol modbus --baud 19200, or no
    // answer would be understood.
    CRunResult r = Qt40({"info", "--port", sim.Path(), "--protocol", "modbus", "--address", address, "--baud", "19200"});
    ASSERT_EQ(r.exitStatus, kExitOk) << "address " << address << ": " << r.err;
    EXPECT_NE(r.out.find("MU50-212-03100"), std::string::npos) << r.out;
  }
}

TEST_F(CliCommands, TraceShowsEachFrameWithTimeStamp) {
  CSimProcess sim({});
  // The trace goes to standard error. Each pattern uses (^|\n) to anchor the time stamp at a line
  // start, because std::regex without multiline mode matches ^ only at the start of the whole
  // string.
  CRunResult r = Qt40({"info", "--port", sim.Path(), "--address", "0", "--trace"});
  ASSERT_EQ(r.exitStatus, kExitOk) << r.err;
  std::regex sent(R"((^|\n)\d\d:\d\d:\d\d\.\d{3} -> <02>MU0021,0,1<03>)");
  std::regex received(R"((^|\n)\d\d:\d\d:\d\d\.\d{3} <- <02>21=121<03>)");
  EXPECT_TRUE(std::regex_search(r.err, sent)) << r.err;
  EXPECT_TRUE(std::regex_search(r.err, received)) << r.err;
  // The same port without --trace must print no frame arrows at all.
  CRunResult quiet = Qt40({"info", "--port", sim.Path()});
  EXPECT_EQ(quiet.err.find("->"), std::string::npos) << quiet.err;
}

TEST_F(CliCommands, UploadWritesAFileThatShowReadsAsJson) {
  CSimProcess sim({"--blocks", "12"});
  CRunResult r = UploadFrom(sim, "a.bdg");
  ASSERT_EQ(r.exitStatus, kExitOk) << r.err;
  EXPECT_NE(r.err.find("The engineering was uploaded successfully from device."), std::string::npos);
  // The runner captures output through pipes rather than a terminal, so the upload must stay
  // silent about its progress and print only the final message.
  EXPECT_EQ(r.err.find("Upload structure..."), std::string::npos) << "no progress without a terminal";

  CRunResult text = Qt40({"show", m_folder.File("a.bdg")});
  ASSERT_EQ(text.exitStatus, kExitOk) << text.err;
  EXPECT_NE(text.out.find("HW-Code:          MU50-212-03100"), std::string::npos) << text.out;
  // The count of 12 texts comes straight from the simulator's --blocks 12.
  EXPECT_NE(text.out.find("structure (12 texts)"), std::string::npos) << text.out;

  // The JSON is written to a file so that the Python check below can open it by path.
  CRunResult json = Qt40({"show", "--json", m_folder.File("a.bdg")});
  ASSERT_EQ(json.exitStatus, kExitOk) << json.err;
  std::string jsonFile = m_folder.File("a.json");
  {
    FILE* f = fopen(jsonFile.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(json.out.data(), 1, json.out.size(), f);
    fclose(f);
  }
  // A failed assert makes Python exit non-zero, so one exit status covers every check. The JSON
  // must hold the identity, exactly seven named lists with 12 structure texts, and no password key
  // for this device.
  std::string check = "import json,sys\n"
                      "d=json.load(open(sys.argv[1]))\n"
                      "assert d['info']['hwCode']=='MU50-212-03100', d['info']\n"
                      "assert d['identity']['hwNumber']==1203\n"
                      "assert len(d['lists']['structure'])==12\n"
                      "assert all(t.startswith('B4,') for t in d['lists']['structure'])\n"
                      "assert set(d['lists'])=={'structure','params85','paramsB3','paramsIndexed',"
                      "'params80','paramsExtended','paramsSystem'}\n"
                      "assert 'password' not in d\n";
  // This needs a Python 3 interpreter at /usr/bin/python3.
  CRunResult py = RunProgram("/usr/bin/python3", {"-c", check, jsonFile}, m_folder);
  EXPECT_EQ(py.exitStatus, 0) << py.err << json.out;
}

TEST_F(CliCommands, ExistingFileIsKeptWithoutForce) {
  CSimProcess sim({"--blocks", "2"});
  std::string target = m_folder.File("keep.bdg");
  ASSERT_EQ(UploadFrom(sim, "keep.bdg").exitStatus, kExitOk);
  // The bytes of the first upload, so the refused second upload can be shown to leave the file
  // untouched.
  std::string before = ReadText(target);
  CRunResult again = UploadFrom(sim, "keep.bdg");
  // Without --force an existing target is a file error, and the message points the user to
  // --force.
  EXPECT_EQ(again.exitStatus, kExitFile);
  EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
  EXPECT_EQ(ReadText(target), before);
  // The same upload with --force replaces the file.
  EXPECT_EQ(UploadFrom(sim, "keep.bdg", {"--force"}).exitStatus, kExitOk);
}

TEST_F(CliCommands, ProtectedDeviceWithPasswordFile) {
  CSimProcess sim({"--blocks", "4", "--password", "Geheim12", "--password-state", "2"});
  std::string pwFile = m_folder.File("pw.txt");
  {
    // The trailing newline is not taken as part of the password, since the upload below succeeds.
    FILE* f = fopen(pwFile.c_str(), "wb");
    fputs("Geheim12\n", f);
    fclose(f);
  }
  CRunResult r = UploadFrom(sim, "p.bdg", {"--password-file", pwFile, "--same-password-only"});
  ASSERT_EQ(r.exitStatus, kExitOk) << r.err;
  // The stored password shows in the JSON only with --reveal-password. The file format string is
  // checked as well.
  CRunResult shown = Qt40({"show", "--json", "--reveal-password", m_folder.File("p.bdg")});
  EXPECT_NE(shown.out.find("\"password\": \"Geheim12\""), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\"fileFormat\": \"QT40-V1.1\""), std::string::npos) << shown.out;
  // The environment serves as well.
  CRunResult env = UploadFrom(sim, "e.bdg", {}, {"QT40_PASSWORD=Geheim12"});
  EXPECT_EQ(env.exitStatus, kExitOk) << env.err;
}

TEST_F(CliCommands, WrongOrMissingPasswordWritesNoFile) {
  // Five attempts leave room for the one wrong password sent here.
  CSimProcess sim({"--blocks", "4", "--password", "Geheim12", "--password-state", "2", "--attempts", "5"});
  CRunResult wrong = UploadFrom(sim, "w.bdg", {}, {"QT40_PASSWORD=falsch"});
  // Each failure has its own status: a wrong password gives kExitPassword, no password at all
  // gives kExitCancelled, and an unreadable password file gives kExitFile. No case creates the
  // target.
  EXPECT_EQ(wrong.exitStatus, kExitPassword);
  EXPECT_NE(wrong.err.find("Wrong password!"), std::string::npos) << wrong.err;
  EXPECT_FALSE(FileExists(m_folder.File("w.bdg")));

  // No file, no environment variable and no terminal to prompt on: the upload is cancelled, and
  // the message points to --password-file.
  CRunResult missing = UploadFrom(sim, "m.bdg");
  EXPECT_EQ(missing.exitStatus, kExitCancelled);
  EXPECT_NE(missing.err.find("--password-file"), std::string::npos) << missing.err;
  EXPECT_FALSE(FileExists(m_folder.File("m.bdg")));

  // A named password file that does not exist is a file error, not a cancel.
  CRunResult noFile = UploadFrom(sim, "n.bdg", {"--password-file", m_folder.File("absent.txt")});
  EXPECT_EQ(noFile.exitStatus, kExitFile);
  EXPECT_FALSE(FileExists(m_folder.File("n.bdg")));
}

TEST_F(CliCommands, AnEmptyPasswordIsNoneAndAPasswordFileOneShortLine) {
  CSimProcess sim({"--blocks", "2", "--password", "Geheim12", "--password-state", "2", "--attempts", "3"});
  // Each case fails before any password is sent. An empty file, a file holding only a newline, or
  // an empty QT40_PASSWORD count as no password. A first line that is empty and followed by more
  // text, a line of 256 or 100000 characters, or a second line all break the one-line,
  // 255-character rule.
  struct Case {
    std::string fileText;  // empty with env: no file, QT40_PASSWORD as given
    const char* env;
    int exitStatus;
    const char* message;
  } cases[] = {
      {"", nullptr, kExitCancelled, "--password-file"},
      {"\n", nullptr, kExitCancelled, "--password-file"},
      {"\r\nGeheim12", nullptr, kExitFile, "must hold one line of at most 255 characters"},
      {"", "QT40_PASSWORD=", kExitCancelled, "--password-file"},
      {std::string(256, 'p'), nullptr, kExitFile, "must hold one line of at most 255 characters"},
      {std::string(100000, 'p'), nullptr, kExitFile, "must hold one line of at most 255 characters"},
      {"Geheim12\nsecond line\n", nullptr, kExitFile, "must hold one line of at most 255 characters"},
  };
  // Each case rewrites pw.txt unless it uses the environment instead.
  for (const Case& c : cases) {
    // Only the first 20 characters go into the trace, so the 100000-character case keeps the log
    // readable.
    SCOPED_TRACE(c.fileText.substr(0, 20) + (c.env ? c.env : ""));
    // --trace puts every frame sent into standard error, which the check below searches.
    std::vector<std::string> extra{"--trace"};
    std::vector<std::string> env;
    if (c.env) {
      env.push_back(c.env);
    } else {
      WriteText(m_folder.File("pw.txt"), c.fileText);
      extra.insert(extra.end(), {"--password-file", m_folder.File("pw.txt")});
    }
    CRunResult r = UploadFrom(sim, "x.bdg", extra, env);
    EXPECT_EQ(r.exitStatus, c.exitStatus) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Per its failure message, this text in the trace would mean a password frame went out.
    EXPECT_EQ(r.err.find("B2,0,81"), std::string::npos) << "a password was sent: " << r.err;
    EXPECT_FALSE(FileExists(m_folder.File("x.bdg")));
  }
  // None of the device's attempts was used: the right password still opens it.
  WriteText(m_folder.File("pw.txt"), "Geheim12\r\n");
  // A CRLF line end is accepted: the device opens with the right password after all the refused
  // cases.
  EXPECT_EQ(UploadFrom(sim, "x.bdg", {"--password-file", m_folder.File("pw.txt")}).exitStatus, kExitOk);
}

TEST_F(CliCommands, UnreachablePortLeavesFilesAlone) {
  // A path inside the test folder that surely names no device.
  std::string port = m_folder.File("no-such-tty");
  CRunResult r = Qt40({"upload", "--port", port, m_folder.File("u.bdg")});
  // An unopenable port is kExitPort, and no target file is created.
  EXPECT_EQ(r.exitStatus, kExitPort);
  EXPECT_NE(r.err.find("The selected COM-Port is not available"), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(m_folder.File("u.bdg")));

  std::string existing = m_folder.File("old.bdg");
  {
    FILE* f = fopen(existing.c_str(), "wb");
    fputs("old content", f);
    fclose(f);
  }
  // Even with --force the existing file keeps its content, because the port fails before anything
  // is written.
  EXPECT_EQ(Qt40({"upload", "--port", port, "--force", existing}).exitStatus, kExitPort);
  EXPECT_EQ(ReadText(existing), "old content");
  // info reports the same port status.
  EXPECT_EQ(Qt40({"info", "--port", port}).exitStatus, kExitPort);
}

namespace {
// Whether /proc/locks shows a lock of process pid.
bool HoldsALock(pid_t pid) {
  // The pattern matches a /proc/locks line of the form "N: FLOCK <type> <mode> <pid> ...", so only
  // flock locks count. The space after the pid keeps pid 12 from matching a line for pid 123.
  const std::regex entry("^\\d+: FLOCK +\\S+ +\\S+ +" + std::to_string(pid) + " ");
  const std::string locks = ReadText("/proc/locks");
  // Lines are tested one at a time, since ^ in the pattern binds only to the start of the searched
  // string.
  size_t begin = 0;
  while (begin < locks.size()) {
    size_t end = locks.find('\n', begin);
    if (end == std::string::npos) end = locks.size();
    if (std::regex_search(locks.substr(begin, end - begin), entry)) return true;
    // The scan steps past the newline. On the last line without one, end equals the size and the
    // loop ends.
    begin = end + 1;
  }
  return false;
}
}  // namespace

TEST_F(CliCommands, TwoTransfersOnOneLineNeverMix) {
  CSimProcess sim({"--blocks", "150"});
  ASSERT_FALSE(sim.Path().empty());
  CTempFolder firstFolder("first");
  CTempFolder secondFolder("second");
  // The first upload takes the line and then waits for its password on
  // standard input, so the second comes while the first surely holds the
  // line, however slow the machine.
  int password[2];
  // O_CLOEXEC keeps both ends out of the programs started later, so the test's own close of the
  // write end is what ends the first upload's input.
  ASSERT_EQ(pipe2(password, O_CLOEXEC), 0);
  const pid_t first = StartProgram(
      "qt40", {"upload", "--port", sim.Path(), "--password-file", "-", firstFolder.File("a.bdg")}, firstFolder, {},
      password[0]);
  // The child has its own copy of the read end. The test keeps only the write end.
  close(password[0]);
  // Polls for up to 500 times 2 ms, about one second, until the first upload holds its lock.
  for (int i = 0; i < 500 && !HoldsALock(first); ++i) usleep(2000);
  // The result is kept rather than asserted at once, so the first upload is always released and
  // reaped before the test can stop.
  const bool held = HoldsALock(first);
  // The second upload runs in its own folder with --trace, so any frame it sent would show in its
  // error output.
  CRunResult second = RunQt40({"upload", "--port", sim.Path(), "--trace", secondFolder.File("b.bdg")}, secondFolder);
  // Seven bytes and then end of input let the first upload go on.
  EXPECT_EQ(write(password[1], "unused\n", 7), 7);
  close(password[1]);
  CRunResult firstResult = WaitProgram(first, firstFolder);
  ASSERT_TRUE(held) << "the first upload did not take the line";

  EXPECT_EQ(second.exitStatus, kExitPort) << second.err;
  // The refusal names the port and the process id of the upload that holds it.
  EXPECT_NE(second.err.find("The selected COM-Port is not available\n" + sim.Path() +
                            " is in use by another program (process " + std::to_string(first) + ")."),
            std::string::npos)
      << second.err;
  // A refused upload must not have touched the line at all.
  EXPECT_EQ(second.err.find("->"), std::string::npos) << "the refused upload sent something: " << second.err;
  EXPECT_FALSE(FileExists(secondFolder.File("b.bdg")));

  ASSERT_EQ(firstResult.exitStatus, kExitOk) << firstResult.err;
  ASSERT_EQ(UploadFrom(sim, "alone.bdg").exitStatus, kExitOk);
  // Equal bytes from the first upload and from a later lone upload show that the refused attempt
  // did not disturb the first transfer.
  EXPECT_EQ(ReadBytes(firstFolder.File("a.bdg")), ReadBytes(m_folder.File("alone.bdg")));
}

// The names in folder that a save leaves behind as temporaries.
std::vector<std::string> Temporaries(const std::string& folder) {
  // Collects entries whose names start with ".a.bdg.". rfind with position 0 is a prefix test, so
  // only temporaries of a target named a.bdg are found.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind(".a.bdg.", 0) == 0) names.push_back(entry.path().filename());
  return names;
}

TEST_F(CliCommands, AFileThatAppearsDuringTheUploadStays) {
  CSimProcess sim({"--blocks", "150"});
  ASSERT_FALSE(sim.Path().empty());
  CTempFolder folder("race");
  const std::string target = folder.File("a.bdg");
  // Not forced, so the upload must refuse a target that exists when it saves, not only one that
  // existed when it started.
  const pid_t upload = StartProgram("qt40", {"upload", "--port", sim.Path(), target}, folder, {}, -1);
  for (int i = 0; i < 500 && !HoldsALock(upload); ++i) usleep(2000);
  // The lock shows that the transfer has begun before the competing file appears.
  ASSERT_TRUE(HoldsALock(upload));
  // The file appears while the upload is still running.
  WriteText(target, "saved meanwhile");
  CRunResult r = WaitProgram(upload, folder);
  EXPECT_EQ(r.exitStatus, kExitFile) << r.err;
  // The late refusal has the same message as one found at start, and no success message.
  EXPECT_NE(r.err.find(target + " already exists; use --force to overwrite it."), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("successfully"), std::string::npos) << r.err;
  EXPECT_EQ(ReadText(target), "saved meanwhile");
  // The refused save removes its temporary file.
  EXPECT_TRUE(Temporaries(folder.Path()).empty());
}

TEST_F(CliCommands, OnlyRegularFilesAreReadOrReplaced) {
  const std::string fifo = m_folder.File("fifo.bdg");
  // A FIFO, a symbolic link to /dev/null and a folder, all with a project file extension. None of
  // them may be read or replaced.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string toNull = m_folder.File("null.bdg");
  std::filesystem::create_symlink("/dev/null", toNull);
  const std::string folder = m_folder.File("folder.bdg");
  std::filesystem::create_directory(folder);
  // A real project file made through the built-in simulated port, as the good side of diff.
  ASSERT_EQ(Qt40({"upload", "--port", "SIM", m_folder.File("real.bdg")}).exitStatus, kExitOk);
  const std::string good = m_folder.File("real.bdg");

  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {{fifo, " is not a regular file."}, {toNull, " is not a regular file."},
               {"/dev/zero", " is not a regular file."}, {folder, " is a folder, not a file."}};
  for (const Case& c : cases) {
    // The expected error is two lines: the denial, then the reason for the given path.
    const std::string message = "Access to " + c.path + " was denied.\n" + c.path + c.reason;
    // The same rule is checked for each command that reads or writes a project file.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", c.path}, std::vector<std::string>{"diff", good, c.path},
          std::vector<std::string>{"download", "--port", "SIM", c.path},
          std::vector<std::string>{"upload", "--port", "SIM", "--force", c.path}}) {
      if (args[0] == "upload" && c.path == "/dev/zero") continue;
      CRunResult r = Qt40(args);
      EXPECT_EQ(r.exitStatus, kExitFile) << args[0] << " " << c.path << ": " << r.err;
      EXPECT_NE(r.err.find(message), std::string::npos) << args[0] << " " << c.path << ": " << r.err;
    }
  }
  // The FIFO and the link are still there afterwards; nothing was put in their place.
  EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(std::filesystem::is_symlink(toNull));

  // A link to a regular file is followed; the file behind it is replaced.
  const std::string link = m_folder.File("link.bdg");
  // A link to a regular file is followed.
  std::filesystem::create_symlink(good, link);
  WriteText(good, "\x09QT40-V1.0");
  ASSERT_EQ(Qt40({"upload", "--port", "SIM", "--force", link}).exitStatus, kExitOk);
  // The link is still a link, so the save replaced the file behind it rather than the link itself.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_GT(std::filesystem::file_size(good), 10u);

  // A file that does not begin as a project file is refused from its start.
  WriteText(m_folder.File("text.bdg"), std::string(1 << 20, 'x'));
  // The 1 << 20 bytes, 1048576 'x' characters, are refused with a format error.
  CRunResult text = Qt40({"show", m_folder.File("text.bdg")});
  EXPECT_EQ(text.exitStatus, kExitFile);
  EXPECT_NE(text.err.find("Unexpected file format."), std::string::npos) << text.err;
}

TEST_F(CliCommands, AFailingSaveKeepsTheOldFileAndNoTemporary) {
  // Faults injected into the system calls of the save: the file is the old
  // one or the new one, never anything else, and the exit status tells which.
  if (std::system("strace -o /dev/null -e inject=fsync:error=EIO true 2>/dev/null") != 0)
    GTEST_SKIP() << "strace cannot run here";
  // A plain upload first gives the bytes that every successful save below must reproduce.
  ASSERT_EQ(Qt40({"upload", "--port", "SIM", m_folder.File("new.bdg")}).exitStatus, kExitOk);
  const std::vector<uint8_t> fresh = ReadBytes(m_folder.File("new.bdg"));
  // when=1 and when=2 pick the first or second fsync. The cases expect a forced save to end in
  // rename, an unforced one in renameat2, and link when renameat2 fails with EINVAL. Any failure
  // must leave either the old file or none, and no temporary.
  struct Case {
    const char* faults;  // strace's injection options
    bool force;
    int exitStatus;
  } cases[] = {
      {"inject=fsync:error=EIO:when=1", true, kExitFile},
      {"inject=fchmod:error=EPERM", true, kExitFile},
      {"inject=rename:error=EIO", true, kExitFile},
      {"inject=renameat2:error=EIO", false, kExitFile},
      // A file system without the no-replace rename: a hard link stands in.
      {"inject=renameat2:error=EINVAL", false, kExitOk},
      {"inject=renameat2:error=EINVAL -e inject=link:error=EEXIST", false, kExitFile},
      {"inject=fsync:error=EIO:when=2", true, kExitOk},  // the folder's sync: the new file is in place
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    const std::string target = m_folder.File("a.bdg");
    // Unforced cases start with no target, forced ones with the text "old", so the outcome shows
    // which file is left.
    std::filesystem::remove(target);
    if (c.force) WriteText(target, "old");
    // Runs through the shell with the test folder as working directory and its config subfolder as
    // XDG_CONFIG_HOME. strace -f follows child processes, and the program's error output is
    // dropped.
    const std::string line = "cd '" + m_folder.Path() + "' && XDG_CONFIG_HOME='" + m_folder.Path() +
                             "/config' strace -f -o /dev/null -e " + c.faults + " '" + BinDir() +
                             "/qt40' upload --port SIM " + (c.force ? "--force " : "") + "a.bdg 2>/dev/null";
    const int status = std::system(line.c_str());
    // std::system returns a wait status. WIFEXITED is false if the program died from a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
    // A success must leave exactly the fresh bytes. A forced failure must leave the old text, and
    // an unforced failure no file.
    if (c.exitStatus == kExitOk)
      EXPECT_EQ(ReadBytes(target), fresh);
    else if (c.force)
      EXPECT_EQ(ReadText(target), "old");
    else
      EXPECT_FALSE(FileExists(target));
    EXPECT_TRUE(Temporaries(m_folder.Path()).empty());
  }
}

TEST_F(CliCommands, EveryMessageHasItsTextWithoutTheModule) {
  // qt40 and its libraries without any language module beside them.
  CTempFolder bin("bin");
  // Copies qt40 and every .so library except those whose names start with QT40L2 into a separate
  // folder, so the program runs without them.
  for (const auto& entry : std::filesystem::directory_iterator(BinDir())) {
    const std::string name = entry.path().filename();
    // The size check comes before compare, so names of three characters or fewer never reach an
    // out-of-range compare.
    if (name == "qt40" || (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0 &&
                           name.rfind("QT40L2", 0) != 0))
      std::filesystem::copy_file(entry.path(), bin.File(name));
  }
  const std::string qt40 = bin.File("qt40");
  // A file with no project header, for the format error case.
  WriteText(m_folder.File("bad.bdg"), "no project");
  // Each kind of failure, and a success, whose text must still appear in full. QT40_SIM_OPTIONS
  // gives options to the built-in simulated device.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int exitStatus;
    std::string message;
  } cases[] = {
      {{"show", m_folder.File("absent.bdg")}, {}, kExitFile, m_folder.File("absent.bdg") + " was not found."},
      {{"show", m_folder.File("bad.bdg")}, {}, kExitFile, "Unexpected file format."},
      {{"info", "--port", m_folder.File("no-tty")}, {}, kExitPort, "The selected COM-Port is not available"},
      {{"info", "--port", "SIM"}, {"QT40_SIM_OPTIONS=--fault nak@2"}, kExitCommunication,
       "An error occured during communication."},
      {{"upload", "--port", "SIM", m_folder.File("u.bdg")},
       {"QT40_SIM_OPTIONS=--password abc --password-state 2", "QT40_PASSWORD=wrong"}, kExitPassword,
       "Wrong password!"},
      {{"upload", "--port", "SIM", m_folder.File("u.bdg")}, {}, kExitOk,
       "The engineering was uploaded successfully from device."},
  };
  for (const Case& c : cases) {
    // Runs the copied program, not the one in the build folder.
    CRunResult r = RunProgram(qt40, c.args, m_folder, c.env);
    EXPECT_EQ(r.exitStatus, c.exitStatus) << c.args[0] << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[0] << ": " << r.err;
    // No message may fall back to a generic "File error", and none may be empty.
    EXPECT_EQ(r.err.find("File error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("DLL-Error\n\n"), std::string::npos) << "an empty message: " << r.err;
  }
}

TEST_F(CliCommands, DownloadThenUploadGivesAnEqualDiff) {
  CSimProcess source({"--blocks", "25"});
  ASSERT_EQ(UploadFrom(source, "a.bdg").exitStatus, kExitOk);
  // The target simulator starts with no texts, so everything in it afterwards came from the
  // download.
  CSimProcess target({"--blocks", "0"});
  // The device's own address and speed settings travel only when asked for.
  CRunResult down = Qt40({"download", "--port", target.Path(), "--transmit-address", m_folder.File("a.bdg")});
  ASSERT_EQ(down.exitStatus, kExitOk) << down.err;
  EXPECT_NE(down.err.find("The engineering was downloaded successfully to device."), std::string::npos);
  // Uploading back from the target gives a file to compare with the source.
  ASSERT_EQ(UploadFrom(target, "b.bdg").exitStatus, kExitOk);

  CRunResult same = Qt40({"diff", m_folder.File("a.bdg"), m_folder.File("b.bdg")});
  // Equal files give kExitOk and print nothing.
  EXPECT_EQ(same.exitStatus, kExitOk) << same.out;
  EXPECT_EQ(same.out, "");

  CSimProcess other({"--blocks", "26"});
  ASSERT_EQ(UploadFrom(other, "c.bdg").exitStatus, kExitOk);
  CRunResult differ = Qt40({"diff", m_folder.File("a.bdg"), m_folder.File("c.bdg")});
  // 25 against 26 texts gives kExitDifferent and a one-line summary of the structure list.
  EXPECT_EQ(differ.exitStatus, kExitDifferent);
  EXPECT_NE(differ.out.find("[structure] 25 | 26 texts"), std::string::npos) << differ.out;
}

// A download refused by its own rules is "refused"; a stored text that the
// link cannot carry fails with the same status -1, but is a communication failure.
TEST_F(CliCommands, DownloadRefusalIsToldFromAFailedRequest) {
  // Each case pairs a protocol with a change to the project, and gives the status and message the
  // download must end with.
  struct Case {
    const char* protocol;
    bool samePasswordOnly;
    const char* extraText;
    int exitStatus;
    const char* message;
  };
  for (Case c : {Case{"iso1745", true, nullptr, kExitRefused, "Password of engineering and device do not match."},
                 Case{"modbus", false, "99,0,35=1", kExitCommunication, "An error occured during communication."}}) {
    // The simulator and every qt40 call below use the same protocol and address 5.
    CSimProcess sim({"--blocks", "2", "--protocol", c.protocol, "--address", "5"});
    std::vector<std::string> link{"--port", sim.Path(), "--protocol", c.protocol, "--address", "5"};
    std::vector<std::string> up{"upload", "--force", m_folder.File("a.bdg")};
    up.insert(up.end(), link.begin(), link.end());
    ASSERT_EQ(Qt40(up).exitStatus, kExitOk) << c.protocol;

    // The uploaded project is loaded, changed and saved as b.bdg. LoadProjectFile and
    // SaveProjectFile return 0 on success, and valid passes from one to the other unchanged.
    CMU50Project mu50;
    int valid = 0;
    ASSERT_EQ(LoadProjectFile(m_folder.File("a.bdg"), mu50, valid), 0u);
    // The flag is turned on for the first case and off for the second.
    mu50.m_bSamePasswordOnly = c.samePasswordOnly;
    // The second case appends a system text, which this modbus link cannot carry.
    if (c.extraText) mu50.m_paramsSystem.push_back(c.extraText);
    ASSERT_EQ(SaveProjectFile(m_folder.File("b.bdg"), mu50, valid), 0u);

    std::vector<std::string> down{"download", m_folder.File("b.bdg")};
    down.insert(down.end(), link.begin(), link.end());
    CRunResult r = Qt40(down);
    EXPECT_EQ(r.exitStatus, c.exitStatus) << c.protocol << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(CliCommands, BuiltInSimulatorAndSettings) {
  // qt40 registers the built-in device at start: both protocols reach it.
  for (const char* protocol : {"iso1745", "modbus"})
    EXPECT_EQ(Qt40({"info", "--port", "SIM", "--protocol", protocol, "--address", "1"}).exitStatus, kExitOk)
        << protocol;

  // Nothing stored and no port named: no transfer at all.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"upload", m_folder.File("demo.bdg"), "--force"},
        std::vector<std::string>{"download", m_folder.File("demo.bdg")}, std::vector<std::string>{"info"}}) {
    // Without a stored port and without --port, each transfer command stops with a usage error
    // before any transfer.
    CRunResult none = Qt40(args);
    EXPECT_EQ(none.exitStatus, kExitUsage) << args[0] << ": " << none.err;
    EXPECT_NE(none.err.find("name one with --port"), std::string::npos) << none.err;
    EXPECT_EQ(none.err.find("successfully"), std::string::npos) << none.err;
  }
  // The refused upload did not create the file, even with --force.
  EXPECT_FALSE(FileExists(m_folder.File("demo.bdg")));
  // Named, the built-in simulated device serves; nothing is written back.
  CRunResult r = Qt40({"upload", "--port", "SIM", m_folder.File("demo.bdg"), "--force"});
  ASSERT_EQ(r.exitStatus, kExitOk) << r.err;
  // The settings file the program uses under the test folder's config subfolder.
  std::string ini = m_folder.Path() + "/config/Orvanto GmbH/QT40_new.ini";
  // A run without --save-settings writes no settings file.
  EXPECT_FALSE(FileExists(ini));
  EXPECT_EQ(Qt40({"show", m_folder.File("demo.bdg")}).exitStatus, kExitOk);

  // Modbus has no device at address 0 (broadcast): the built-in device answers at 1.
  std::vector<std::string> simAt1{"QT40_SIM_OPTIONS=--address 1"};
  // The built-in device is told to answer at address 1, and the run saves its link settings.
  ASSERT_EQ(Qt40({"info", "--port", "SIM", "--baud", "19200", "--protocol", "modbus", "--address", "1",
                  "--save-settings"}, simAt1).exitStatus,
            kExitOk);
  // The file holds the port, speed, protocol and address of the run, as the values below.
  std::string stored = ReadText(ini);
  EXPECT_NE(stored.find("ComPort=9"), std::string::npos) << stored;
  EXPECT_NE(stored.find("Baudrate=19200"), std::string::npos) << stored;
  EXPECT_NE(stored.find("ComType=1"), std::string::npos) << stored;
  EXPECT_NE(stored.find("Address=1"), std::string::npos) << stored;
  // The stored values are the defaults of the next run.
  EXPECT_EQ(Qt40({"info"}, simAt1).exitStatus, kExitOk);
}

TEST_F(CliCommands, SettingsAreSavedAsOneAndOnlyForAPortThatOpened) {
  // Each run reads and writes this settings file under the test folder.
  const std::string ini = m_folder.Path() + "/config/Orvanto GmbH/QT40_new.ini";
  std::filesystem::create_directories(m_folder.Path() + "/config/Orvanto GmbH");
  const std::string old = "[Settings]\nComPort=9\nBaudrate=9600\n";
  WriteText(ini, old);

  // A port that is not there changes nothing.
  CRunResult bogus = Qt40({"info", "--port", "/dev/bogus-qt40", "--baud", "19200", "--save-settings"});
  // A port that fails to open saves nothing, and the old file keeps every byte.
  EXPECT_EQ(bogus.exitStatus, kExitPort) << bogus.err;
  EXPECT_EQ(ReadText(ini), old);

  // Probes whether strace can inject faults here. The checks above still ran if it cannot.
  const bool haveStrace = std::system("strace -o /dev/null -e inject=fsync:error=EIO true 2>/dev/null") == 0;
  if (!haveStrace) GTEST_SKIP() << "strace cannot run here";
  // Traces the rename calls of the run into the file "calls" for counting below.
  const std::string run = "cd '" + m_folder.Path() + "' && XDG_CONFIG_HOME='" + m_folder.Path() +
                          "/config' strace -f -e trace=rename,renameat,renameat2 -o '" + m_folder.File("calls") +
                          "' ";
  // The same command is run twice: once with a failing rename, once normally.
  const std::string qt40 = " '" + BinDir() + "/qt40' info --port SIM --baud 19200 --save-settings";
  // A failed write is told and leaves the old file whole.
  int status = std::system((run + "-e inject=rename:error=EIO" + qt40 + " >/dev/null 2>'" +
                            m_folder.File("err") + "'").c_str());
  // A run that itself succeeded ends with kExitFile when its settings could not be saved, and says
  // so.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitFile);
  EXPECT_NE(ReadText(m_folder.File("err")).find("qt40: settings not saved:"), std::string::npos)
      << ReadText(m_folder.File("err"));
  // The failed save leaves the old settings file whole.
  EXPECT_EQ(ReadText(ini), old);

  // All values in one write: one rename of the settings file.
  status = std::system((run + qt40 + " >/dev/null 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitOk);
  // Counts rename calls whose path argument ends exactly in the settings file name. The closing
  // quote keeps longer names, such as a temporary, from counting.
  const std::string calls = ReadText(m_folder.File("calls"));
  size_t renames = 0;
  for (size_t at = calls.find("QT40_new.ini\""); at != std::string::npos; at = calls.find("QT40_new.ini\"", at + 1))
    ++renames;
  // All values go into the file with a single rename.
  EXPECT_EQ(renames, 1u) << calls;
  EXPECT_NE(ReadText(ini).find("Baudrate=19200"), std::string::npos) << ReadText(ini);
}

TEST_F(CliCommands, SavedDevicePathNeverTakesOverAnotherDevicesPort) {
  const std::string folder = m_folder.Path() + "/config/Orvanto GmbH";
  std::filesystem::create_directories(folder);
  const std::string ini = folder + "/QT40_new.ini";
  {
    // COM1 already names another device.
    FILE* f = fopen(ini.c_str(), "w");
    fputs("[Ports]\nCOM1=/dev/ttyUSB0\n", f);
    fclose(f);
  }
  CSimProcess sim({});
  // The simulator's path is stored by a run that opened it.
  ASSERT_EQ(Qt40({"info", "--port", sim.Path(), "--save-settings"}).exitStatus, kExitOk);
  const std::string stored = ReadText(ini);
  // COM1 keeps its device, and the simulator takes COM2, the first free entry.
  EXPECT_NE(stored.find("COM1=/dev/ttyUSB0"), std::string::npos) << stored;
  EXPECT_NE(stored.find("COM2=" + sim.Path()), std::string::npos) << stored;
  // ComPort counts from 0, as the ports JSON below shows COM1 as comPort 0, so 1 selects COM2.
  EXPECT_NE(stored.find("ComPort=1"), std::string::npos) << stored;
}

TEST_F(CliCommands, SavedPortKeepsTheRs485ModeTheRunUsed) {
  const std::string folder = m_folder.Path() + "/config/Orvanto GmbH";
  std::filesystem::create_directories(folder);
  const std::string ini = folder + "/QT40_new.ini";
  // An RS-485 mode set for COM1 while it was the PC's own port.
  const std::string old = "[Ports]\nCOM1RS485=rts-on-send,0,0\n";
  // COM1 has an RS-485 mode but no device path.
  WriteText(ini, old);
  CSimProcess sim({});
  ASSERT_FALSE(sim.Path().empty());

  // A pseudo-terminal has no RS-485 mode: the port is not available and nothing is kept.
  CRunResult refused = Qt40({"info", "--port", sim.Path(), "--rs485", "--save-settings"});
  // RS-485 mode on a pseudo-terminal fails as an unavailable port, and the settings file stays as
  // it was.
  EXPECT_EQ(refused.exitStatus, kExitPort) << refused.err;
  EXPECT_EQ(ReadText(ini), old);

  // The device that takes COM1 was used without RS-485 and keeps it off.
  ASSERT_EQ(Qt40({"info", "--port", sim.Path(), "--save-settings"}).exitStatus, kExitOk);
  // The simulator takes COM1, which had no device, and its RS-485 mode is written as off.
  const std::string stored = ReadText(ini);
  EXPECT_NE(stored.find("COM1=" + sim.Path()), std::string::npos) << stored;
  EXPECT_NE(stored.find("COM1RS485=off"), std::string::npos) << stored;
}

// --rs485 with --save-settings becomes the COM entry's setting. A line that
// accepts RS-485 mode needs a UART: the settings are saved here as by a
// command whose line opened.
TEST(CliSaveSettings, Rs485OptionsBecomeTheComEntrysSetting) {
  // The test runs in this process, not as a child, so the settings file location is set through
  // the environment.
  qt40test::CTempFolder folder;
  // setenv with overwrite 1 changes this whole process's environment from here on.
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  qt40::SettingsStore().Reset();
  // The settings file path as the store gives it after the reset.
  const std::string ini = qt40::SettingsStore().FilePath();
  const std::string adapter = folder.File("ttyUSB3");
  struct Case {
    const char* port;
    const char* mode;
    const char* delays;
    int exitStatus;  // the command's
    std::string expected;  // in the file afterwards; empty: no RS-485 key at all
  };
  // Lower-case com3 is written as COM3. A mode of "true" is written as rts-on-send, and empty
  // delays as 0,0. The adapter path takes COM1 because COM3 is taken. With kExitPort as the
  // command's status, no RS-485 key is written.
  const Case cases[] = {
      {"COM3", "rts-after-send", "5,10", kExitOk, "COM3RS485=rts-after-send,5,10"},
      {"com3", "true", "", kExitOk, "COM3RS485=rts-on-send,0,0"},
      // A device path takes the first free entry with the mode given.
      {adapter.c_str(), "true", "0,100", kExitOk, "COM1=" + adapter + "\nCOM1RS485=rts-on-send,0,100"},
      // A port that did not open keeps nothing.
      {"COM3", "rts-after-send", "", kExitPort, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::create_directories(std::filesystem::path(ini).parent_path());
    // Every case starts from the same file, with COM3 mapped to a path in the folder where no
    // device exists.
    WriteText(ini, "[Ports]\nCOM3=" + folder.File("nodevice") + "\n");
    qt40::SettingsStore().Reset();
    CLinkOptions options;
    options.strPort = c.port;
    options.strRs485 = c.mode;
    options.strRs485Delays = c.delays;
    options.bSaveSettings = true;
    qt40::comm::CCommunication communication;
    std::string error;
    // ApplyLinkOptions must succeed for every case, since the port itself is never opened here.
    ASSERT_EQ(ApplyLinkOptions(options, communication, error), 0) << c.port << ": " << error;
    std::ostringstream err;
    // The front end writes to a string stream, so any message shows in a failure report.
    CTerminalFrontEnd frontEnd(err, {});
    // The command's own status comes back unchanged in each of these cases.
    EXPECT_EQ(SaveLinkSettings(options, communication, 0, c.exitStatus, frontEnd), c.exitStatus) << err.str();
    const std::string stored = ReadText(ini);
    if (c.expected.empty())
      EXPECT_EQ(stored.find("RS485"), std::string::npos) << stored;
    else
      EXPECT_NE(stored.find(c.expected), std::string::npos) << c.port << ":\n" << stored;
  }
  // Undoes process-wide state this test set, so later tests in the process do not see it.
  qt40::SetRs485Override(std::nullopt);
  qt40::SettingsStore().Reset();
}

TEST_F(CliCommands, UsageAndFileErrors) {
  EXPECT_EQ(Qt40({}).exitStatus, kExitUsage);
  // LPT1, an unknown baud rate and modbus address 0 are all usage errors. The broadcast message
  // asks for a device address.
  EXPECT_EQ(Qt40({"info", "--port", "LPT1"}).exitStatus, kExitUsage);
  EXPECT_EQ(Qt40({"info", "--baud", "1234"}).exitStatus, kExitUsage);
  CRunResult broadcast = Qt40({"info", "--port", "SIM", "--protocol", "modbus", "--address", "0"});
  EXPECT_EQ(broadcast.exitStatus, kExitUsage);
  EXPECT_NE(broadcast.err.find("give --address"), std::string::npos) << broadcast.err;
  EXPECT_EQ(Qt40({"upload"}).exitStatus, kExitUsage);
  // --help succeeds, and its text names --password-file and the exit codes.
  CRunResult help = Qt40({"upload", "--help"});
  EXPECT_EQ(help.exitStatus, kExitOk);
  EXPECT_NE(help.out.find("--password-file"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("8  file error"), std::string::npos) << help.out;

  std::string foreign = m_folder.File("foreign.bdg");
  {
    FILE* f = fopen(foreign.c_str(), "wb");
    // A file with a header the program does not accept, for the format error below.
    fputs("\x09QT40-V9.9\x01\x02", f);
    fclose(f);
  }
  CRunResult bad = Qt40({"show", foreign});
  EXPECT_EQ(bad.exitStatus, kExitFile);
  EXPECT_NE(bad.err.find("Unexpected file format."), std::string::npos) << bad.err;
  // A missing file is also a file error.
  EXPECT_EQ(Qt40({"show", m_folder.File("absent.bdg")}).exitStatus, kExitFile);

  // Output that cannot be written is a failure, not "equal" or success.
  ASSERT_EQ(Qt40({"upload", "--port", "SIM", "--force", m_folder.File("a.bdg")}).exitStatus, kExitOk);
  CMU50Project mu50;
  int valid = 0;
  ASSERT_EQ(LoadProjectFile(m_folder.File("a.bdg"), mu50, valid), 0u);
  // b.bdg differs from a.bdg by one system text, so diff has something to print.
  mu50.m_paramsSystem.push_back("99,0,35=1");
  ASSERT_EQ(SaveProjectFile(m_folder.File("b.bdg"), mu50, valid), 0u);
  // Each command writes its standard output to /dev/full, where every write fails. Each must end
  // with kExitFile rather than success or "equal".
  for (const std::string command : {"show a.bdg", "diff a.bdg b.bdg", "info --port SIM"}) {
    const std::string line = "cd '" + m_folder.Path() + "' && XDG_CONFIG_HOME='" + m_folder.Path() +
                             "/config' '" + BinDir() + "/qt40' " + command +
                             " >/dev/full 2>/dev/null";
    const int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), kExitFile) << command;
  }
  // Downloading a file that does not exist fails as a file error.
  EXPECT_EQ(Qt40({"download", "--port", "SIM", m_folder.File("absent.bdg")}).exitStatus, kExitFile);
}

namespace {

// The controlling side of a pseudo-terminal that serves as qt40's standard input.
class CTerminal {
public:
  // Opens the controlling side, then the terminal side by its name. If any step fails the terminal
  // side stays -1, which tests check through Slave(). O_NOCTTY keeps the test process from taking
  // it as its controlling terminal.
  CTerminal() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0)
      m_slave = open(ptsname(m_master), O_RDWR | O_NOCTTY);
  }
  // Closes only the descriptors that were opened.
  ~CTerminal() {
    if (m_slave >= 0) close(m_slave);
    if (m_master >= 0) close(m_master);
  }
  // Copying is forbidden, so no two objects close the same descriptors.
  CTerminal(const CTerminal&) = delete;
  CTerminal& operator=(const CTerminal&) = delete;
  int Slave() const { return m_slave; }
  // Bytes written to the controlling side arrive as typed input on the terminal side. A short
  // write fails the test.
  void Type(const std::string& text) { ASSERT_EQ(write(m_master, text.data(), text.size()), ssize_t(text.size())); }
  // What the terminal shows (echo).
  std::string Shown() {
    std::string text;
    char buffer[256];
    // A poll timeout of 0 never blocks: reading stops as soon as nothing more is waiting.
    pollfd wait{m_master, POLLIN, 0};
    while (poll(&wait, 1, 0) > 0) {
      ssize_t n = read(m_master, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }

private:
  // Both descriptors start at -1, so the destructor closes only what was opened.
  int m_master = -1;
  int m_slave = -1;
};

// Waits until the file holds the text count times.
bool WaitForText(const std::string& path, const std::string& text, int count) {
  // Re-reads the whole file up to 500 times at 10 ms, about five seconds in all. Matches may
  // overlap, because each search starts one character after the last match.
  for (int i = 0; i < 500; ++i) {
    std::string content = ReadText(path);
    int found = 0;
    for (size_t at = content.find(text); at != std::string::npos; at = content.find(text, at + 1)) ++found;
    if (found >= count) return true;
    usleep(10000);
  }
  return false;
}

}  // namespace

TEST_F(CliCommands, PasswordPromptOnATerminalWithoutEcho) {
  CSimProcess sim({"--blocks", "2", "--password", "Geheim12", "--password-state", "2", "--attempts", "5"});
  CTerminal terminal;
  ASSERT_GE(terminal.Slave(), 0);
  // The terminal side becomes the upload's standard input, so it can prompt for a password there.
  pid_t pid = StartProgram("qt40", {"upload", "--port", sim.Path(), m_folder.File("t.bdg")}, m_folder, {},
                           terminal.Slave());
  // Waits for the prompt-th "Password: " in the error output before typing. On a time-out it kills
  // the upload, so WaitProgram in the failure message returns.
  auto typeAtPrompt = [&](int prompt, const std::string& text) {
    if (WaitForText(m_folder.File(".err"), "Password: ", prompt)) {
      terminal.Type(text);
      return true;
    }
    kill(pid, SIGKILL);
    return false;
  };
  // The first password typed is wrong.
  ASSERT_TRUE(typeAtPrompt(1, "falsch\n")) << WaitProgram(pid, m_folder).err;
  // A wrong password typed at the terminal may be corrected there.
  ASSERT_TRUE(typeAtPrompt(2, "Geheim12\n")) << WaitProgram(pid, m_folder).err;
  CRunResult r = WaitProgram(pid, m_folder);
  EXPECT_EQ(r.exitStatus, kExitOk) << r.err;
  // The wrong password is reported, and the upload goes on after the second prompt.
  EXPECT_NE(r.err.find("Wrong password!"), std::string::npos) << r.err;
  // The typed passwords must not be echoed.
  std::string shown = terminal.Shown();
  EXPECT_EQ(shown.find("Geheim12"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("falsch"), std::string::npos) << shown;
  EXPECT_TRUE(FileExists(m_folder.File("t.bdg")));
}

TEST_F(CliCommands, InterruptedPasswordPromptGivesTheEchoBack) {
  CSimProcess sim({"--blocks", "1", "--password", "Geheim12", "--password-state", "2"});
  CTerminal terminal;
  ASSERT_GE(terminal.Slave(), 0);
  pid_t pid = StartProgram("qt40", {"upload", "--port", sim.Path(), m_folder.File("t.bdg")}, m_folder, {},
                           terminal.Slave());
  // Without a prompt the upload is killed, and the checks below fail.
  if (!WaitForText(m_folder.File(".err"), "Password: ", 1)) kill(pid, SIGKILL);
  termios during{};
  // The attributes are read through the test's own descriptor of the terminal the upload uses.
  ASSERT_EQ(tcgetattr(terminal.Slave(), &during), 0);
  EXPECT_EQ(during.c_lflag & ECHO, 0u);
  // SIGINT stands for Ctrl-C at the prompt.
  kill(pid, SIGINT);
  WaitProgram(pid, m_folder);
  termios after{};
  ASSERT_EQ(tcgetattr(terminal.Slave(), &after), 0);
  // Echo is back on after the interrupted upload has ended, and no file was written.
  EXPECT_NE(after.c_lflag & ECHO, 0u) << "Ctrl-C at the prompt left the terminal without echo";
  EXPECT_FALSE(FileExists(m_folder.File("t.bdg")));
}

TEST_F(CliCommands, PortsListsEachComNumberWithItsDeviceThenTheOthers) {
  // A real pseudo-terminal serves as a COM device that exists.
  int pty = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(pty, 0);
  const std::string ptyPath = ptsname(pty);
  std::filesystem::create_directories(m_folder.Path() + "/config/Orvanto GmbH");
  // COM1 names the pseudo-terminal and COM3 a device path that does not exist.
  std::ofstream(m_folder.Path() + "/config/Orvanto GmbH/QT40_new.ini")
      << "[Ports]\nCOM1=" << ptyPath << "\nCOM3=/nonexistent/ttyGone\n";

  CRunResult text = Qt40({"ports"});
  ASSERT_EQ(text.exitStatus, kExitOk) << text.err;
  std::istringstream lines(text.out);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  // At least the eight COM rows, then the heading of the other ports at row index 9.
  ASSERT_GE(rows.size(), 10u) << text.out;
  EXPECT_EQ(rows[0].rfind("COM1  " + ptyPath, 0), 0u) << rows[0];
  EXPECT_NE(rows[0].find("present"), std::string::npos) << rows[0];
  EXPECT_EQ(rows[0].find("(default)"), std::string::npos) << rows[0];
  // An unconfigured COMn shows /dev/ttyS(n-1) marked "(default)": COM2 shows /dev/ttyS1, and COM8
  // shows /dev/ttyS7.
  EXPECT_EQ(rows[1].rfind("COM2  /dev/ttyS1", 0), 0u) << rows[1];
  EXPECT_NE(rows[1].find("(default)"), std::string::npos) << rows[1];
  EXPECT_EQ(rows[2].rfind("COM3  /nonexistent/ttyGone", 0), 0u) << rows[2];
  EXPECT_NE(rows[2].find("missing"), std::string::npos) << rows[2];
  EXPECT_EQ(rows[7].rfind("COM8  /dev/ttyS7", 0), 0u) << rows[7];
  EXPECT_EQ(rows[9].rfind("Other serial ports:", 0), 0u) << rows[9];

  CRunResult json = Qt40({"ports", "--json"});
  ASSERT_EQ(json.exitStatus, kExitOk) << json.err;
  // The JSON lists the same eight COM entries, with comPort counting from 0.
  const CJson ports = CJson::parse(json.out);
  ASSERT_EQ(ports["com"].size(), 8u) << json.out;
  EXPECT_EQ(ports["com"][0], CJson({{"name", "COM1"}, {"comPort", 0}, {"device", ptyPath},
                                    {"configured", true}, {"exists", true}, {"usb", nullptr}}));
  EXPECT_EQ(ports["com"][2], CJson({{"name", "COM3"}, {"comPort", 2}, {"device", "/nonexistent/ttyGone"},
                                    {"configured", true}, {"exists", false}, {"usb", nullptr}}));
  // Whatever the system lists besides the COM devices, the tool shows it in both forms.
  std::vector<std::string> others;
  for (const CJson& port : ports["other"]) others.push_back(port["device"].get<std::string>());
  // Every serial port the listing functions find apart from the COM entries must appear under
  // "other". The pseudo-terminal is skipped, since it is already COM1.
  for (const qt40::CSerialPortFound& port :
       qt40::UnnamedSerialPorts(qt40::ListComPorts(), qt40::ListSerialPorts())) {
    if (port.path == ptyPath) continue;
    EXPECT_NE(std::find(others.begin(), others.end(), port.path), others.end()) << port.path;
  }
  close(pty);
}

// The tool's own errors say whose they are and name what was not understood.
TEST(CliUsage, ErrorsNameTheToolAndTheWord) {
  CTempFolder folder;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each error output must start with its message. For the bad address range, only the "qt40: "
  // prefix is checked.
  const Case cases[] = {
      {{"foo"}, "qt40: 'foo' is no command or option of qt40"},
      {{"--bogus"}, "qt40: '--bogus' is no command or option of qt40"},
      {{"info", "--bogus"}, "qt40: The following argument was not expected: --bogus"},
      {{"info", "--port", "COM9"}, "qt40: unknown port \"COM9\""},
      {{"scan", "--port", "SIM", "--addresses", "5-x"}, "qt40: "},
  };
  for (const Case& c : cases) {
    CRunResult r = RunQt40(c.args, folder);
    EXPECT_EQ(r.exitStatus, kExitUsage) << c.args[0];
    // rfind from position 0 is a prefix test.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
  }
}

// --timeout is the answer time-out of the command's channel; --quiet leaves
// success to the exit status.
TEST(CliUsage, TimeoutAndQuiet) {
  CTempFolder folder;
  // The test expects this simulator to answer later than 50 ms but within 1000 ms.
  CSimProcess slow({"--pace", "--turnaround", "250"});
  ASSERT_FALSE(slow.Path().empty());
  // A time-out shorter than the answer time fails as a communication error with "No connection
  // possible."
  CRunResult late = RunQt40({"info", "--port", slow.Path(), "--timeout", "50"}, folder);
  EXPECT_EQ(late.exitStatus, kExitCommunication) << late.err;
  EXPECT_NE(late.err.find("No connection possible."), std::string::npos) << late.err;
  CRunResult patient = RunQt40({"info", "--port", slow.Path(), "--timeout", "1000"}, folder);
  EXPECT_EQ(patient.exitStatus, kExitOk) << patient.err;

  CSimProcess sim({"--blocks", "2"});
  // -q is the short form of --quiet. A successful quiet run prints nothing to standard error.
  CRunResult quiet = RunQt40({"upload", "-q", "--port", sim.Path(), folder.File("a.bdg")}, folder);
  EXPECT_EQ(quiet.exitStatus, kExitOk);
  EXPECT_EQ(quiet.err, "");
  // verify against the file just uploaded succeeds and stays silent with --quiet.
  CRunResult verify = RunQt40({"verify", "--quiet", "--port", sim.Path(), folder.File("a.bdg")}, folder);
  EXPECT_EQ(verify.exitStatus, kExitOk);
  EXPECT_EQ(verify.err, "");
}
