// Outside Modbus peers: a stock Modbus master against mu50sim, and the driver
// against a Python Modbus server, each over a pseudo-terminal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "drivers/fldcom/fldcom.h"
#include "drivers/link/PortMap.h"

extern char** environ;

namespace {

bool HaveTool(const char* path) { return access(path, X_OK) == 0; }

// A child process whose standard output or error is read line by line;
// terminated and reaped when the object goes.
class CChild {
public:
  CChild(const std::vector<std::string>& args, bool readStderr) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], readStderr ? 2 : 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&m_nPid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_nPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    m_nFd = fds[0];
  }
  ~CChild() {
    if (m_nPid > 0) {
      kill(m_nPid, SIGTERM);
      waitpid(m_nPid, nullptr, 0);
    }
    if (m_nFd >= 0) close(m_nFd);
  }
  CChild(const CChild&) = delete;
  CChild& operator=(const CChild&) = delete;

  // The next line of output within timeoutMs; empty on time-out or end.
  std::string ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
      if (size_t nl = m_strBuffer.find('\n'); nl != std::string::npos) {
        std::string line = m_strBuffer.substr(0, nl);
        m_strBuffer.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0 || m_nFd < 0) return {};
      pollfd p{m_nFd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) return {};
      char chunk[256];
      const ssize_t n = read(m_nFd, chunk, sizeof chunk);
      if (n <= 0) return {};
      m_strBuffer.append(chunk, static_cast<size_t>(n));
    }
  }

private:
  pid_t m_nPid = -1;
  int m_nFd = -1;
  std::string m_strBuffer;
};

std::string RunCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    pclose(pipe);
  }
  return output;
}

std::string BinDir() {
  const char* dir = std::getenv("QT40_BIN_DIR");
  return dir ? dir : ".";
}

TEST(ModbusPeers, StockMasterReadsAndWritesTheSimulator) {
  if (!HaveTool("/usr/bin/mbpoll")) GTEST_SKIP() << "mbpoll is not installed";
  CChild sim({BinDir() + "/mu50sim", "--protocol", "modbus", "--pty", "--address", "1"}, false);
  const std::string path = sim.ReadLine(5000);
  ASSERT_FALSE(path.empty());
  const std::string master = "/usr/bin/mbpoll -m rtu -a 1 -b 19200 -P even -d 8 -s 1 -t 4 -0 -1 -o 1 ";

  // Registers 32 and 33: identity values 21,0,1 and 22,0,1.
  std::string output = RunCommand(master + "-r 32 -c 2 " + path + " 2>&1");
  EXPECT_NE(output.find("[32]: \t121"), std::string::npos) << output;
  EXPECT_NE(output.find("[33]: \t107"), std::string::npos) << output;

  // Register 21: 22,0,4, the attempts allowed.
  output = RunCommand(master + "-r 21 " + path + " 9 2>&1");
  EXPECT_NE(output.find("Written 1 references"), std::string::npos) << output;
  output = RunCommand(master + "-r 21 -c 1 " + path + " 2>&1");
  EXPECT_NE(output.find("[21]: \t9"), std::string::npos) << output;
}

TEST(ModbusPeers, DriverTalksToAPythonModbusServer) {
  if (!HaveTool("/usr/bin/socat") || !HaveTool("/usr/bin/python3")) GTEST_SKIP() << "socat or python3 missing";
  if (std::system("/usr/bin/python3 -c 'import pymodbus.server, serial' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-pymodbus is not installed";

  CChild pair({"/usr/bin/socat", "-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"}, true);
  std::vector<std::string> ptys;
  while (ptys.size() < 2) {
    const std::string line = pair.ReadLine(5000);
    ASSERT_FALSE(line.empty()) << "socat made no pseudo-terminals";
    if (size_t at = line.find("PTY is "); at != std::string::npos) ptys.push_back(line.substr(at + 7));
  }
  const char* sourceDir = std::getenv("QT40_SOURCE_DIR");
  const std::string script =
      std::string(sourceDir ? sourceDir : QT40_TEST_SOURCE_DIR) + "/tests/fldcom/pymodbus_server.py";
  CChild server({"/usr/bin/python3", script, ptys[0]}, true);

  constexpr uint32_t kPort = 6;
  qt40::SetPortPath(kPort, ptys[1]);
  const uint32_t handle = FcOpenPort(kPort, 19200, 2, 8, 1, 1, 500);
  qt40::SetPortPath(kPort, "");
  ASSERT_NE(handle, 0u);

  // The server needs a moment to start: ask until it answers.
  uint8_t bytes[4] = {};
  uint16_t status = FC_ERR_TIMEOUT;
  for (int attempt = 0; attempt < 30 && status != 0; ++attempt) status = FcRead(handle, 1, 10, 2, bytes);
  ASSERT_EQ(status, 0);
  EXPECT_EQ((bytes[0] << 8) | bytes[1], 1234);
  EXPECT_EQ((bytes[2] << 8) | bytes[3], 0xFFFB);

  const uint8_t written[4] = {0x12, 0x34, 0xAB, 0xCD};
  EXPECT_EQ(FcWrite(handle, 1, 40, 2, written), 0);
  EXPECT_EQ(FcRead(handle, 1, 40, 2, bytes), 0);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(written, written + 4));
  // A slave the server does not know stays silent.
  EXPECT_EQ(FcRead(handle, 9, 10, 1, bytes), FC_ERR_TIMEOUT);
  EXPECT_EQ(FcClosePort(handle), 0);
}

}  // namespace
