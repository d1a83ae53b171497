// Outside Modbus peers: a stock Modbus master against mu50sim, and the driver
// against a Python Modbus server, each over a pseudo-terminal.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "drivers/fldcom/fldcom.h"
#include "tests/support/BinDir.h"
#include "tests/support/ChildProcess.h"

namespace {

// Only checks that the path exists and is executable by this process, so a tool installed anywhere
// else counts as missing and the test that needs it is skipped rather than failed.
bool HaveTool(const char* path) { return access(path, X_OK) == 0; }

using qt40test::BinDir;
using qt40test::CChildProcess;
using qt40test::RunCommand;

TEST(ModbusPeers, StockMasterReadsAndWritesTheSimulator) {
  if (!HaveTool("/usr/bin/mbpoll")) GTEST_SKIP() << "mbpoll is not installed";
  CChildProcess sim({BinDir() + "/mu50sim", "--protocol", "modbus", "--pty", "--address", "1", "--baud", "19200"});
  // mu50sim is started on a pseudo-terminal, and its first output line is taken as the path of
  // that line; an empty result within 5000 ms means the simulator never came up.
  const std::string path = sim.ReadLine(5000);
  ASSERT_FALSE(path.empty());
  // Every mbpoll call shares these settings: RTU mode, slave 1, 19200 baud, even parity, 8 data
  // bits, 1 stop bit, holding registers (-t 4), zero-based register numbers (-0), a single poll
  // (-1) and a one-second timeout (-o 1).
  const std::string master = "/usr/bin/mbpoll -m rtu -a 1 -b 19200 -P even -d 8 -s 1 -t 4 -0 -1 -o 1 ";

  // Registers 32 and 33: identity values 21,0,1 and 22,0,1.
  std::string output = RunCommand(master + "-r 32 -c 2 " + path + " 2>&1");
  // mbpoll prints each register as its number in brackets, a tab and the value; searching the
  // whole output keeps the check independent of the header text around it.
  EXPECT_NE(output.find("[32]: \t121"), std::string::npos) << output;
  EXPECT_NE(output.find("[33]: \t107"), std::string::npos) << output;

  // Register 21: 22,0,4, the attempts allowed.
  output = RunCommand(master + "-r 21 " + path + " 9 2>&1");
  // The value 9 after the device path makes mbpoll write instead of read; the read that follows
  // shows whether the simulator kept the value.
  EXPECT_NE(output.find("Written 1 references"), std::string::npos) << output;
  output = RunCommand(master + "-r 21 -c 1 " + path + " 2>&1");
  EXPECT_NE(output.find("[21]: \t9"), std::string::npos) << output;
}

TEST(ModbusPeers, DriverTalksToAPythonModbusServer) {
  if (!HaveTool("/usr/bin/socat") || !HaveTool("/usr/bin/python3")) GTEST_SKIP() << "socat or python3 missing";
  // The import is tried with python3 itself, so a missing pymodbus or serial module skips the test
  // instead of letting the server die after it starts.
  if (std::system("/usr/bin/python3 -c 'import pymodbus.server, serial' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-pymodbus is not installed";

  // socat joins two pseudo-terminals back to back and, at this log level, names each one on
  // stderr; one end goes to the server, the other to the driver.
  CChildProcess pair({"/usr/bin/socat", "-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"}, CChildProcess::EStream::Err);
  std::vector<std::string> ptys;
  while (ptys.size() < 2) {
    const std::string line = pair.ReadLine(5000);
    ASSERT_FALSE(line.empty()) << "socat made no pseudo-terminals";
    // The path is everything after the seven characters of "PTY is "; other log lines are passed
    // over until two paths are found.
    if (size_t at = line.find("PTY is "); at != std::string::npos) ptys.push_back(line.substr(at + 7));
  }
  // The environment variable overrides the source directory built into the test, so the server
  // script is still found when the tests run from another place.
  const char* sourceDir = std::getenv("QT40_SOURCE_DIR");
  const std::string script =
      std::string(sourceDir ? sourceDir : QT40_TEST_SOURCE_DIR) + "/tests/fldcom/pymodbus_server.py";
  CChildProcess server({"/usr/bin/python3", script, ptys[0]}, CChildProcess::EStream::Err);

  const uint32_t handle = FcOpenNamedPort(ptys[1].c_str(), 19200, 2, 8, 1, 1, 500);
  ASSERT_NE(handle, 0u);

  // The server needs a moment to start: ask until it answers.
  uint8_t bytes[4] = {};
  uint16_t status = FC_ERR_TIMEOUT;
  // Up to 30 reads, each waiting at most the 500 ms given at open, give the server about 15
  // seconds to start before the test fails.
  for (int attempt = 0; attempt < 30 && status != 0; ++attempt) status = FcRead(handle, 1, 10, 2, bytes);
  ASSERT_EQ(status, 0);
  // Registers arrive high byte first, so each pair of bytes is joined into one 16-bit value.
  EXPECT_EQ((bytes[0] << 8) | bytes[1], 1234);
  EXPECT_EQ((bytes[2] << 8) | bytes[3], 0xFFFB);

  const uint8_t written[4] = {0x12, 0x34, 0xAB, 0xCD};
  // Two registers starting at 40 are written and read back; the round trip must return the same
  // four bytes in the same order.
  EXPECT_EQ(FcWrite(handle, 1, 40, 2, written), 0);
  EXPECT_EQ(FcRead(handle, 1, 40, 2, bytes), 0);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(written, written + 4));
  // A slave the server does not know stays silent.
  EXPECT_EQ(FcRead(handle, 9, 10, 1, bytes), FC_ERR_TIMEOUT);
  EXPECT_EQ(FcClosePort(handle), 0);
}

}  // namespace
