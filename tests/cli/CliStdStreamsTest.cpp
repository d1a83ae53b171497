// "-" for standard input and output: projects read from a pipe or a
// redirection, an upload written to one, a password given on standard input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/ExitStatus.h"
#include "tests/support/BinDir.h"
#include "tests/support/ChildProcess.h"

using namespace qt40test;
using namespace qt40::cli;

namespace {

class CliStdStreams : public ::testing::Test {
protected:
  CTempFolder m_folder;

  // qt40 with standard input from a file holding input.
  CRunResult Qt40WithInput(const std::vector<std::string>& args, const std::string& input,
                           const std::vector<std::string>& env = {}) {
    WriteText(m_folder.File("stdin"), input);
    const int fd = open(m_folder.File("stdin").c_str(), O_RDONLY | O_CLOEXEC);
    const pid_t pid = StartProgram("qt40", args, m_folder, env, fd);
    close(fd);
    return WaitProgram(pid, m_folder);
  }
};

}  // namespace

TEST_F(CliStdStreams, ProjectsAndPasswordsThroughStandardStreams) {
  // The device asks for Geheim12, which each upload below supplies.
  CSimProcess sim({"--blocks", "3", "--password", "Geheim12", "--password-state", "2"});
  ASSERT_FALSE(sim.Path().empty());
  const std::string a = m_folder.File("a.bdg");
  // The upload to standard output writes the same bytes as the one to a file.
  CRunResult piped = Qt40WithInput({"upload", "--port", sim.Path(), "--password-file", "-", "-"}, "Geheim12\n");
  ASSERT_EQ(piped.exitStatus, kExitOk) << piped.err;
  EXPECT_NE(piped.err.find("The engineering was uploaded successfully from device."), std::string::npos);
  WriteText(a, piped.out);
  WriteText(m_folder.File("pw.txt"), "Geheim12\n");
  ASSERT_EQ(RunQt40({"upload", "--port", sim.Path(), "--password-file", m_folder.File("pw.txt"),
                     m_folder.File("b.bdg")}, m_folder).exitStatus, kExitOk);
  // Standard output must carry the same bytes as the upload written to a file.
  EXPECT_EQ(piped.out, ReadText(m_folder.File("b.bdg")));
  WriteText(m_folder.File("c.bdg"), "");  // no project

  struct Case {
    std::vector<std::string> args;
    std::string input;  // "@a" for the bytes of a.bdg
    int exitStatus;
    const char* inOut;  // expected in standard output
    const char* inErr;  // expected in standard error
  };
  const std::string garbage = "This is no project file.\n";
  // An empty expected text checks nothing, since finding an empty string matches at 0. The last
  // two cases use standard input twice in one run, which is a usage error.
  const Case cases[] = {
      {{"show", "-"}, "@a", kExitOk, "structure (3 texts)", ""},
      {{"diff", "-", m_folder.File("b.bdg")}, "@a", kExitOk, "", ""},
      {{"diff", m_folder.File("c.bdg"), "-"}, "@a", kExitFile, "", "holds no project"},
      {{"show", "-"}, "", kExitFile, "", "standard input: the file is empty and holds no project."},
      {{"show", "-"}, garbage, kExitFile, "", "Unexpected file format."},
      {{"download", "--port", sim.Path(), "--verify", "-"}, "@a", kExitOk, "", "The device holds the engineering of standard input."},
      // Documents name the project as the command line did, whatever the command.
      {{"show", "--json", "-"}, "@a", kExitOk, "\"file\": \"-\"", ""},
      {{"verify", "--json", "--port", sim.Path(), "-"}, "@a", kExitOk, "\"file\": \"-\"", ""},
      {{"verify", "--port", sim.Path(), "--password-file", "-", m_folder.File("b.bdg")}, "Geheim12\n", kExitOk, "", ""},
      {{"verify", "--port", sim.Path(), "--password-file", "-", "-"}, "@a", kExitUsage, "", "only one thing"},
      {{"diff", "-", "-"}, "@a", kExitUsage, "", "only one thing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args.back());
    // "@a" stands for the piped upload; any other input is used as written.
    CRunResult r = Qt40WithInput(c.args, c.input == "@a" ? piped.out : c.input);
    EXPECT_EQ(r.exitStatus, c.exitStatus) << r.out << r.err;
    EXPECT_NE(r.out.find(c.inOut), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
  }
}

TEST_F(CliStdStreams, AnUploadWritesStandardOutputOnlyWhenItSucceedsAndIsNoTerminal) {
  // A failed upload leaves standard output empty.
  CSimProcess silent({"--blocks", "2", "--fault", "no-answer@5x1000"});
  CRunResult failed = RunQt40({"upload", "--port", silent.Path(), "-"}, m_folder);
  EXPECT_EQ(failed.exitStatus, kExitCommunication) << failed.err;
  // A failed upload must leave nothing on standard output.
  EXPECT_EQ(failed.out, "");

  // A pseudo-terminal is opened and unlocked so that its slave path can receive qt40's standard
  // output.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  CSimProcess sim({"--blocks", "2"});
  // exec makes qt40 replace the shell, so the exit status seen is qt40's own.
  CRunResult r = RunProgram("/bin/sh", {"-c", "exec \"$0\" upload --port \"$1\" - > \"$2\"", BinFile("qt40"),
                                        sim.Path(), terminal}, m_folder);
  EXPECT_EQ(r.exitStatus, kExitUsage) << r.err;
  EXPECT_NE(r.err.find("standard output is a terminal"), std::string::npos) << r.err;
  // Once non-blocking, the read returns at once; a result of 0 or less means no byte waited on the
  // master side.
  fcntl(master, F_SETFL, O_NONBLOCK);
  char byte = 0;
  EXPECT_LE(read(master, &byte, 1), 0) << "something was written to the terminal";
  close(master);
}
