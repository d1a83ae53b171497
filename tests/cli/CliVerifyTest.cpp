// qt40 verify and download --verify end to end: the real program against
// mu50sim on pseudo-terminals, over both protocols.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/ExitStatus.h"
#include "project/MU50.h"
#include "project/ProjectFileIo.h"
#include "tests/support/ChildProcess.h"

using namespace qt40::project;

using namespace qt40test;
using namespace qt40::cli;

namespace {

class CliVerify : public ::testing::TestWithParam<const char*> {
protected:
  CTempFolder m_folder;

  std::string Protocol() const { return GetParam(); }
  // A simulated device speaking the protocol of the test.
  std::vector<std::string> SimArgs(std::vector<std::string> args) const {
    args.insert(args.end(), {"--protocol", Protocol()});
    return args;
  }
  CRunResult Qt40(const std::string& command, const CSimProcess& sim, std::vector<std::string> args,
                  const std::vector<std::string>& env = {}) {
    std::vector<std::string> all{command, "--port", sim.Path(), "--protocol", Protocol(), "--address", "1"};
    all.insert(all.end(), args.begin(), args.end());
    return RunQt40(all, m_folder, env);
  }
  // Uploads a device into name, then lets edit change the project file.
  void UploadEdited(const CSimProcess& sim, const std::string& name, const std::function<void(CMU50Project&)>& edit) {
    ASSERT_EQ(Qt40("upload", sim, {m_folder.File(name)}).exitStatus, kExitOk);
    CMU50Project mu50;
    int valid = 0;
    ASSERT_EQ(LoadProjectFile(m_folder.File(name), mu50, valid), 0u);
    edit(mu50);
    ASSERT_EQ(SaveProjectFile(m_folder.File(name), mu50, valid), 0u);
  }
};

void Replace(CProjectEntry& list, const std::string& prefix, const std::string& text) {
  for (std::string& entry : list)
    if (entry.rfind(prefix, 0) == 0) entry = text;
}

}  // namespace

TEST_P(CliVerify, TheDeviceAgainstItsOwnUploadAndAnEditedOne) {
  CSimProcess sim(SimArgs({"--blocks", "5"}));
  ASSERT_FALSE(sim.Path().empty());
  ASSERT_EQ(Qt40("upload", sim, {m_folder.File("a.bdg")}).exitStatus, kExitOk);
  CRunResult same = Qt40("verify", sim, {m_folder.File("a.bdg"), "--transmit-address"});
  EXPECT_EQ(same.exitStatus, kExitOk) << same.out << same.err;
  EXPECT_EQ(same.out, "");
  EXPECT_NE(same.err.find("The device holds the engineering of"), std::string::npos) << same.err;
  EXPECT_EQ(same.err.find("uploaded successfully"), std::string::npos) << same.err;

  UploadEdited(sim, "b.bdg", [](CMU50Project& p) { Replace(p.m_params80, "B2,3,80=", "B2,3,80=80,3,7,0"); });
  CRunResult differ = Qt40("verify", sim, {m_folder.File("b.bdg")});
  EXPECT_EQ(differ.exitStatus, kExitDifferent) << differ.err;
  EXPECT_EQ(differ.out, "--- " + m_folder.File("b.bdg") + "\n+++ device at " + sim.Path() +
                            ", address 1\n[params80] 5 | 5 texts\n- B2,3,80=80,3,7,0\n+ B2,3,80=80,3,1,0\n");
}

// A download that went through verifies as equal: the values the link
// spells its own way (a float written as 1.5 reads back over Modbus as
// 1.500) and the texts the download held back are no difference.
TEST_P(CliVerify, AGoodDownloadVerifies) {
  CSimProcess source(SimArgs({"--blocks", "6"}));
  UploadEdited(source, "a.bdg", [](CMU50Project& p) { Replace(p.m_paramsExtended, "31,4,1=", "31,4,1=4.5"); });
  CSimProcess target(SimArgs({"--blocks", "0"}));
  for (bool transmit : {false, true}) {
    std::vector<std::string> args{"--verify", m_folder.File("a.bdg")};
    if (transmit) args.push_back("--transmit-address");
    CRunResult r = Qt40("download", target, args);
    EXPECT_EQ(r.exitStatus, kExitOk) << "transmit " << transmit << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find("The engineering was downloaded successfully to device."), std::string::npos);
  }
  // Without --transmit-address the simulated device lost its address and
  // speed, which only a comparison of them shows.
  ASSERT_EQ(Qt40("download", target, {m_folder.File("a.bdg")}).exitStatus, kExitOk);
  EXPECT_EQ(Qt40("verify", target, {m_folder.File("a.bdg")}).exitStatus, kExitOk);
  CRunResult address = Qt40("verify", target, {m_folder.File("a.bdg"), "--transmit-address"});
  EXPECT_EQ(address.exitStatus, kExitDifferent);
  EXPECT_NE(address.out.find("- 73,0,35=3\n+ 73,0,35=0\n"), std::string::npos) << address.out;
}

// A device below operating version 5 does not take the settings of newer
// ones: the download holds them back, and they are no difference.
TEST_P(CliVerify, TextsAnOlderDeviceDoesNotTakeAreNoDifference) {
  CSimProcess source(SimArgs({"--blocks", "4"}));
  UploadEdited(source, "a.bdg", [](CMU50Project& p) { p.m_nOpVersion = 4; });
  CMU50Project mu50;
  int valid = 0;
  ASSERT_EQ(LoadProjectFile(m_folder.File("a.bdg"), mu50, valid), 0u);
  ASSERT_EQ(mu50.m_paramsSystem.size(), 8u) << "B2,0,85 and 72 to 78";

  CSimProcess old(SimArgs({"--blocks", "0", "--op-version", "4"}));
  CRunResult r = Qt40("download", old, {"--verify", "--transmit-address", m_folder.File("a.bdg")});
  EXPECT_EQ(r.exitStatus, kExitOk) << r.out << r.err;
}

// A device that acknowledges a write but does not keep it does not hold the
// project. Request 18 is the first parameter text of a 3-block project:
// 11 identity reads, 21,0,0=1, 24,0,0=1, three structure texts, 25,0,0=1.
TEST_P(CliVerify, ALostWriteIsReported) {
  CSimProcess source(SimArgs({"--blocks", "3"}));
  ASSERT_EQ(Qt40("upload", source, {m_folder.File("a.bdg")}).exitStatus, kExitOk);
  CSimProcess lossy(SimArgs({"--blocks", "0", "--fault", "drop@18"}));
  CRunResult r = Qt40("download", lossy, {"--verify", m_folder.File("a.bdg")});
  EXPECT_EQ(r.exitStatus, kExitDifferent) << r.err;
  EXPECT_NE(r.out.find("[params85] 3 | 2 texts\n- B2,1,85=85,1,1,0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("The device does not hold the engineering of"), std::string::npos) << r.err;
}

// The project's password opens the device for the read; a device that
// refuses it does not hold the project.
TEST_P(CliVerify, ThePasswordOfTheProject) {
  CSimProcess source(SimArgs({"--blocks", "2", "--password", "Geheim12", "--password-state", "2"}));
  WriteText(m_folder.File("pw.txt"), "Geheim12\n");
  ASSERT_EQ(Qt40("upload", source, {"--password-file", m_folder.File("pw.txt"), m_folder.File("a.bdg")}).exitStatus,
            kExitOk);
  EXPECT_EQ(Qt40("verify", source, {m_folder.File("a.bdg")}).exitStatus, kExitOk);

  CSimProcess target(SimArgs({"--blocks", "0"}));
  CRunResult down = Qt40("download", target, {"--verify", m_folder.File("a.bdg")});
  EXPECT_EQ(down.exitStatus, kExitOk) << down.out << down.err;

  CSimProcess other(SimArgs({"--blocks", "2", "--password", "Anders", "--password-state", "2"}));
  CRunResult r = Qt40("verify", other, {m_folder.File("a.bdg")});
  EXPECT_EQ(r.exitStatus, kExitDifferent) << r.err;
  EXPECT_NE(r.out.find("password: differs"), std::string::npos) << r.out;
  // With the device's own password the engineering is read: only the password differs.
  WriteText(m_folder.File("other.txt"), "Anders\n");
  CRunResult given = Qt40("verify", other, {"--password-file", m_folder.File("other.txt"), m_folder.File("a.bdg")});
  EXPECT_EQ(given.exitStatus, kExitDifferent) << given.err;
  EXPECT_NE(given.out.find("password: differs (--reveal-password shows both)\n"), std::string::npos) << given.out;
  EXPECT_EQ(given.out.find("[structure]"), std::string::npos) << given.out;
}

TEST_P(CliVerify, FailuresAreTheUploadsStatuses) {
  CSimProcess sim(SimArgs({"--blocks", "2"}));
  ASSERT_EQ(Qt40("upload", sim, {m_folder.File("a.bdg")}).exitStatus, kExitOk);
  CSimProcess silent(SimArgs({"--blocks", "2", "--fault", "no-answer@1x1000"}));
  EXPECT_EQ(Qt40("verify", silent, {m_folder.File("a.bdg")}).exitStatus, kExitCommunication);
  EXPECT_EQ(Qt40("verify", sim, {m_folder.File("absent.bdg")}).exitStatus, kExitFile);
}

INSTANTIATE_TEST_SUITE_P(Protocols, CliVerify, ::testing::Values("iso1745", "modbus"));

// A text with a NUL byte inside is no device text: kept up to the NUL it
// would pass for the device's own, and verify would call a cut text equal.
// Request 12 is the first slot read after the eleven identity reads.
TEST(CliDeviceTexts, AnAnswerWithANulByteIsACommunicationFailure) {
  CTempFolder folder;
  CSimProcess sim({"--blocks", "3", "--protocol", "iso1745"});
  const std::vector<std::string> link{"--port", sim.Path(), "--protocol", "iso1745", "--address", "1"};
  std::vector<std::string> upload{"upload", folder.File("a.bdg")};
  upload.insert(upload.end(), link.begin(), link.end());
  ASSERT_EQ(RunQt40(upload, folder).exitStatus, kExitOk);

  CSimProcess damaged({"--blocks", "3", "--protocol", "iso1745", "--fault", "nul@12"});
  std::vector<std::string> verify{"verify", folder.File("a.bdg"), "--port", damaged.Path(), "--protocol",
                                  "iso1745", "--address", "1"};
  CRunResult r = RunQt40(verify, folder);
  EXPECT_EQ(r.exitStatus, kExitCommunication) << r.out << r.err;
  EXPECT_NE(r.err.find("-109"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("01B4,1,0"), std::string::npos) << "the message names the request: " << r.err;
  EXPECT_EQ(r.err.find("holds the engineering"), std::string::npos) << r.err;
}
