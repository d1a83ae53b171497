// mu50sim as a program: started on a pseudo-terminal, talked to by a plain
// terminal client that writes frames and reads the bytes that come back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include "drivers/link/IsoFrame.h"
#include "project/MU50.h"
#include "project/ProjectFileIo.h"
#include "tests/support/ChildProcess.h"

namespace {

class CMu50sim {
public:
  explicit CMu50sim(const std::vector<std::string>& args) : m_sim(args), m_strPath(m_sim.Path()) {
    if (!m_strPath.empty()) {
      m_nFd = open(m_strPath.c_str(), O_RDWR | O_NOCTTY);
      termios settings {};
      tcgetattr(m_nFd, &settings);
      cfmakeraw(&settings);
      tcsetattr(m_nFd, TCSANOW, &settings);
    }
  }
  ~CMu50sim() {
    if (m_nFd >= 0) close(m_nFd);
  }
  // Exit status after SIGTERM, for the clean-stop check.
  int Stop() { return m_sim.Stop(); }

  bool Ready() const { return m_nFd >= 0; }

  // Writes bytes and collects what comes back until the line is quiet.
  std::string Exchange(const std::string& bytes, int quietMs = 300) {
    if (write(m_nFd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return "write failed";
    std::string answer;
    pollfd entry{m_nFd, POLLIN, 0};
    char chunk[256];
    while (poll(&entry, 1, quietMs) > 0) {
      ssize_t got = read(m_nFd, chunk, sizeof chunk);
      if (got <= 0) break;
      answer.append(chunk, static_cast<size_t>(got));
    }
    return answer;
  }

private:
  qt40test::CSimProcess m_sim;
  std::string m_strPath;
  int m_nFd = -1;
};

const std::string kAck(1, '\x06');
const std::string kNak(1, '\x15');

TEST(Mu50sim, AnswersFramesOnItsPseudoTerminal) {
  CMu50sim sim({"--address", "7", "--ident21", "12", "--blocks", "4"});
  ASSERT_TRUE(sim.Ready());
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU0721,0,1")), qt40::BuildIsoFrame("21=12"));
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU07B4,4,0")), qt40::BuildIsoFrame("B4,4,0=90,0,0,0,0,0,0"));
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU0721,0,0=1")), kAck);
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU0021,0,1"), 150), "") << "another address";
  std::string damaged = qt40::BuildIsoFrame("MU0721,0,1");
  damaged.back() = static_cast<char>(damaged.back() ^ 0x20);
  EXPECT_EQ(sim.Exchange(damaged), kNak);
  EXPECT_EQ(sim.Stop(), 0) << "SIGTERM ends it cleanly";
}

TEST(Mu50sim, InjectedFaultAndRepeatAfterNak) {
  CMu50sim sim({"--fault", "bad-bcc@1"});
  ASSERT_TRUE(sim.Ready());
  std::string good = qt40::BuildIsoFrame("25=7");
  std::string first = sim.Exchange(qt40::BuildIsoFrame("MU0025,0,1"));
  ASSERT_EQ(first.size(), good.size());
  EXPECT_NE(first, good);
  EXPECT_EQ(sim.Exchange(kNak), good) << "a NAK asks for the answer again";
}

TEST(Mu50sim, PreloadsTheEngineeringOfAProjectFile) {
  CMU50 mu50;
  mu50.m_fileProject.m_structure = {"B4,2,0=93,0,0,0,0,0,0"};
  mu50.m_fileProject.m_params85 = {"B2,2,85=85,2,93,0"};
  mu50.m_fileProject.m_paramsExtended = {"31,2,1=12.500", "23,2,0=5.000"};
  mu50.m_fileProject.m_paramsSystem = {"72,0,35=3"};
  std::string path = (std::filesystem::temp_directory_path() /
                      ("mu50sim-load-" + std::to_string(getpid()) + ".bdg")).string();
  int valid = 1;
  ASSERT_EQ(SaveProjectFile(path, mu50, valid), 0u);
  CMu50sim sim({"--load", path, "--op-version", "5"});
  std::filesystem::remove(path);
  ASSERT_TRUE(sim.Ready());
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU00B4,1,0")), qt40::BuildIsoFrame("B4,1,0=0,0,0,0,0,0,2"));
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU00B4,2,0")), qt40::BuildIsoFrame("B4,2,0=93,0,0,0,0,0,0"));
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU00B2,2,85")), qt40::BuildIsoFrame("B2,2,85=85,2,93,0"));
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU0031,2,1")), qt40::BuildIsoFrame("31=12.500"));
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU0072,0,35")), qt40::BuildIsoFrame("72=3"));
}

}  // namespace
