// The driver modes a serial line asks for: low latency, given back on close,
// and RS-485 as the port's setting says, with the requests recorded where no
// driver here has the mode; and on real pseudo-terminals, which have neither,
// that a refused RS-485 mode is told and a refused low latency is not.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "drivers/link/Rs485Settings.h"
#include "drivers/link/SerialIoctl.h"
#include "drivers/link/SerialPort.h"
#include "tests/support/ChildProcess.h"

namespace {

// The other side of a pseudo-terminal and the path of the line.
class CPty {
public:
  CPty() {
    m_nMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_nMaster >= 0 && grantpt(m_nMaster) == 0 && unlockpt(m_nMaster) == 0) m_strPath = ptsname(m_nMaster);
  }
  ~CPty() {
    if (m_nMaster >= 0) ::close(m_nMaster);
  }
  CPty(const CPty&) = delete;
  CPty& operator=(const CPty&) = delete;
  const std::string& Path() const { return m_strPath; }
  int Master() const { return m_nMaster; }

private:
  int m_nMaster = -1;
  std::string m_strPath;
};

// A driver with the serial modes, as far as the line asks it: what was asked
// and with which flags, each request answered as the case says.
struct CRecordedCall {
  unsigned long request;
  int flags;
};
struct CFakeDriver {
  int flags = 0;                 // what TIOCGSERIAL reports
  int getError = 0;              // errno of TIOCGSERIAL, 0: it succeeds
  int setError = 0;              // errno of TIOCSSERIAL
  std::vector<CRecordedCall> calls;
  serial_rs485 rs485{};          // the driver's RS-485 mode
  int rs485Error = 0;            // errno of TIOCSRS485
  std::vector<serial_rs485> rs485Set;  // every TIOCSRS485, in order
};
CFakeDriver g_driver;

int FakeIoctl(int, unsigned long request, void* argument) {
  auto* serial = static_cast<serial_struct*>(argument);
  if (request == TIOCGRS485) {
    *static_cast<serial_rs485*>(argument) = g_driver.rs485;
    return 0;
  }
  if (request == TIOCSRS485) {
    g_driver.rs485Set.push_back(*static_cast<serial_rs485*>(argument));
    if (g_driver.rs485Error != 0) return errno = g_driver.rs485Error, -1;
    g_driver.rs485 = g_driver.rs485Set.back();
    return 0;
  }
  if (request == TIOCGSERIAL) {
    g_driver.calls.push_back({request, 0});
    if (g_driver.getError != 0) return errno = g_driver.getError, -1;
    *serial = {};
    serial->flags = g_driver.flags;
    return 0;
  }
  if (request == TIOCSSERIAL) {
    g_driver.calls.push_back({request, serial->flags});
    if (g_driver.setError != 0) return errno = g_driver.setError, -1;
    g_driver.flags = serial->flags;
    return 0;
  }
  return errno = ENOTTY, -1;
}

class CFakeIoctlScope {
public:
  CFakeIoctlScope() : m_pPrevious(qt40::SetSerialIoctl(&FakeIoctl)) {}
  ~CFakeIoctlScope() { qt40::SetSerialIoctl(m_pPrevious); }
  CFakeIoctlScope(const CFakeIoctlScope&) = delete;
  CFakeIoctlScope& operator=(const CFakeIoctlScope&) = delete;

private:
  qt40::SerialIoctlFn m_pPrevious;
};

// Opens the line, sends a byte to the other side, closes it: the calls of
// the open and those of the close.
void OpenUseClose(const CPty& pty, std::vector<CRecordedCall>& onOpen, std::vector<CRecordedCall>& onClose) {
  qt40::CSerialPort port;
  ASSERT_EQ(port.Open(pty.Path(), 9600, 7, qt40::Parity::Even), 0);
  onOpen = std::exchange(g_driver.calls, {});
  const uint8_t byte = 0x05;
  ASSERT_TRUE(port.Write(&byte, 1));
  uint8_t got = 0;
  ASSERT_EQ(::read(pty.Master(), &got, 1), 1) << "the line is used whatever the driver said";
  EXPECT_EQ(got, byte);
  port.Close();
  onClose = std::exchange(g_driver.calls, {});
}

TEST(LowLatencyMode, AskedOnOpenAndGivenBackOnClose) {
  constexpr int kOther = ASYNC_SKIP_TEST;  // a flag the line must leave alone
  struct CCase {
    const char* what;
    int flags, getError, setError;
    std::vector<CRecordedCall> onOpen, onClose;
  };
  const CCase cases[] = {
      {"granted", kOther, 0, 0,
       {{TIOCGSERIAL, 0}, {TIOCSSERIAL, kOther | ASYNC_LOW_LATENCY}},
       {{TIOCGSERIAL, 0}, {TIOCSSERIAL, kOther}}},
      {"already low latency: nothing to give back", ASYNC_LOW_LATENCY, 0, 0, {{TIOCGSERIAL, 0}}, {}},
      {"refused (EPERM)", kOther, 0, EPERM, {{TIOCGSERIAL, 0}, {TIOCSSERIAL, kOther | ASYNC_LOW_LATENCY}}, {}},
      {"no such mode (ENOTTY)", 0, ENOTTY, 0, {{TIOCGSERIAL, 0}}, {}},
  };
  CPty pty;
  ASSERT_FALSE(pty.Path().empty());
  CFakeIoctlScope fake;
  for (const CCase& c : cases) {
    g_driver = {c.flags, c.getError, c.setError, {}};
    std::vector<CRecordedCall> onOpen, onClose;
    OpenUseClose(pty, onOpen, onClose);
    auto same = [](const std::vector<CRecordedCall>& a, const std::vector<CRecordedCall>& b) {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (a[i].request != b[i].request || a[i].flags != b[i].flags) return false;
      return true;
    };
    EXPECT_TRUE(same(onOpen, c.onOpen)) << c.what << ": open";
    EXPECT_TRUE(same(onClose, c.onClose)) << c.what << ": close";
  }
}

TEST(LowLatencyMode, GivenBackByTheLineAMoveLeavesBehind) {
  CPty pty;
  CFakeIoctlScope fake;
  g_driver = {};
  {
    qt40::CSerialPort first;
    ASSERT_EQ(first.Open(pty.Path(), 9600, 7, qt40::Parity::Even), 0);
    qt40::CSerialPort moved(std::move(first));
    first.Close();
    EXPECT_EQ(g_driver.flags, ASYNC_LOW_LATENCY) << "the moved-from line gives nothing back";
  }
  EXPECT_EQ(g_driver.flags, 0);
}

TEST(Rs485Settings, PortMapValuesReadAndWrittenBack) {
  struct CCase {
    const char* value;
    std::optional<qt40::CRs485Settings> settings;
  };
  const CCase cases[] = {
      {"", qt40::CRs485Settings{}},
      {"off", qt40::CRs485Settings{}},
      {"rts-on-send", qt40::CRs485Settings{true, true, 0, 0}},
      {"rts-after-send,5,10", qt40::CRs485Settings{true, false, 5, 10}},
      {" rts-on-send , 1 , 100 ", qt40::CRs485Settings{true, true, 1, 100}},
      {"rts-on-send,101,0", std::nullopt},
      {"rts-on-send,5", std::nullopt},
      {"rts-on-send,-1,0", std::nullopt},
      {"rts-on-send,1,2,3", std::nullopt},
      {"on", std::nullopt},
  };
  for (const CCase& c : cases) {
    EXPECT_EQ(qt40::ParseRs485Value(c.value), c.settings) << '"' << c.value << '"';
    if (c.settings) {
      EXPECT_EQ(qt40::ParseRs485Value(qt40::Rs485Value(*c.settings)), c.settings) << c.value;
    }
  }
}

TEST(Rs485Mode, SetOnOpenAsAskedAndGivenBackOnClose) {
  struct CCase {
    qt40::CRs485Settings settings;
    uint32_t flags;
  };
  const CCase cases[] = {
      {{true, true, 0, 0}, SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND},
      {{true, false, 5, 10}, SER_RS485_ENABLED | SER_RS485_RTS_AFTER_SEND},
  };
  CPty pty;
  CFakeIoctlScope fake;
  for (const CCase& c : cases) {
    g_driver = {};
    g_driver.rs485.flags = SER_RS485_RX_DURING_TX;  // the mode before: given back as it was
    {
      qt40::CSerialPort port;
      ASSERT_EQ(port.Open(pty.Path(), 9600, 8, qt40::Parity::Even, 1, c.settings), 0);
      ASSERT_EQ(g_driver.rs485Set.size(), 1u);
      EXPECT_EQ(g_driver.rs485Set[0].flags, c.flags);
      EXPECT_EQ(g_driver.rs485Set[0].delay_rts_before_send, static_cast<uint32_t>(c.settings.delayBeforeMs));
      EXPECT_EQ(g_driver.rs485Set[0].delay_rts_after_send, static_cast<uint32_t>(c.settings.delayAfterMs));
    }
    ASSERT_EQ(g_driver.rs485Set.size(), 2u);
    EXPECT_EQ(g_driver.rs485.flags, static_cast<uint32_t>(SER_RS485_RX_DURING_TX));
  }

  // A port without the setting leaves the driver's mode alone.
  g_driver = {};
  {
    qt40::CSerialPort port;
    ASSERT_EQ(port.Open(pty.Path(), 9600, 8, qt40::Parity::Even), 0);
  }
  EXPECT_TRUE(g_driver.rs485Set.empty());

  // A refusal fails the open with the reason, and the low latency it had is given back.
  g_driver = {};
  g_driver.rs485Error = EPERM;
  qt40::CSerialPort refused;
  EXPECT_EQ(refused.Open(pty.Path(), 9600, 8, qt40::Parity::Even, 1, {true, true, 0, 0}), EPERM);
  EXPECT_FALSE(refused.IsOpen());
  EXPECT_EQ(qt40::LastPortErrorText(), pty.Path() + " cannot be switched to RS-485 (rts-on-send): " +
                                           std::strerror(EPERM) + " (TIOCSRS485: " + std::strerror(EPERM) + ").");
  EXPECT_EQ(g_driver.flags, 0) << "low latency given back";
}

TEST(Rs485Mode, APseudoTerminalRefusesItClearly) {
  CPty pty;
  qt40::CSerialPort port;
  EXPECT_EQ(port.Open(pty.Path(), 9600, 7, qt40::Parity::Even, 1, {true, false, 0, 0}), ENOTTY);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(qt40::LastPortErrorText(), pty.Path() +
                                           " cannot be switched to RS-485 (rts-after-send): its driver has no "
                                           "RS-485 mode (TIOCSRS485: " + std::strerror(ENOTTY) + ").");
  // The line itself is fine: without RS-485 it opens.
  EXPECT_EQ(port.Open(pty.Path(), 9600, 7, qt40::Parity::Even), 0);
}

// As a user meets it: qt40 and mu50sim on a simulated device's pseudo-terminal.
TEST(Rs485Mode, RefusedLineIsAPortNotAvailableWithTheReason) {
  using qt40test::CRunResult;
  constexpr int kExitUsage = 2, kExitPort = 3;
  qt40test::CTempFolder folder;
  qt40test::CSimProcess sim({});
  ASSERT_FALSE(sim.Path().empty());
  const std::string reason = sim.Path() + " cannot be switched to RS-485 (rts-on-send): its driver has no RS-485 mode";

  CRunResult given = qt40test::RunQt40({"info", "--port", sim.Path(), "--rs485", "--rs485-delays", "1,2"}, folder);
  EXPECT_EQ(given.exitStatus, kExitPort) << given.err;
  EXPECT_NE(given.err.find("The selected COM-Port is not available\n" + reason), std::string::npos) << given.err;

  // A bare --rs485 leaves the project file after it to the command.
  CRunResult upload = qt40test::RunQt40({"upload", "--port", sim.Path(), "--rs485", folder.File("a.bdg")}, folder);
  EXPECT_EQ(upload.exitStatus, kExitPort) << upload.err;

  // The port map's setting for the COM entry, whether named or reached by its path.
  std::filesystem::create_directories(folder.File("config/Orvanto GmbH"));
  qt40test::WriteText(folder.File("config/Orvanto GmbH/QT40_new.ini"),
                      "[Ports]\nCOM2=" + sim.Path() + "\nCOM2RS485=rts-on-send,0,0\n");
  for (const char* port : {"COM2", sim.Path().c_str()}) {
    CRunResult stored = qt40test::RunQt40({"info", "--port", port}, folder);
    EXPECT_EQ(stored.exitStatus, kExitPort) << port;
    EXPECT_NE(stored.err.find(reason), std::string::npos) << stored.err;
  }
  // The command line's setting wins over the port map's; a value the map cannot mean is told.
  CRunResult forced = qt40test::RunQt40({"scan", "--port", "COM2", "--rs485=rts-after-send", "--addresses", "1"}, folder);
  EXPECT_NE(forced.err.find("(rts-after-send)"), std::string::npos) << forced.err;
  qt40test::WriteText(folder.File("config/Orvanto GmbH/QT40_new.ini"),
                      "[Ports]\nCOM2=" + sim.Path() + "\nCOM2RS485=yes\n");
  CRunResult bad = qt40test::RunQt40({"info", "--port", "COM2"}, folder);
  EXPECT_EQ(bad.exitStatus, kExitPort);
  EXPECT_NE(bad.err.find("COM2RS485=yes in section [Ports]"), std::string::npos) << bad.err;
  qt40test::WriteText(folder.File("config/Orvanto GmbH/QT40_new.ini"), "[Ports]\nCOM2=" + sim.Path() + "\n");
  EXPECT_EQ(qt40test::RunQt40({"info", "--port", "COM2"}, folder).exitStatus, 0) << "the same line without RS-485";

  // Usage: delays out of range or without --rs485, RS-485 for a line that is no serial device.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", "--port", sim.Path(), "--rs485", "--rs485-delays", "0,101"},
        {"info", "--port", sim.Path(), "--rs485-delays", "1,1"},
        {"info", "--port", sim.Path(), "--rs485=rts-on-receive"},
        {"info", "--port", "SIM", "--rs485"}}) {
    CRunResult usage = qt40test::RunQt40(args, folder);
    EXPECT_EQ(usage.exitStatus, kExitUsage) << args.back() << ": " << usage.err;
    EXPECT_EQ(usage.err.rfind("qt40: ", 0), 0u) << usage.err;
  }

  // The simulated device on a line that refuses.
  CPty pty;
  CRunResult device = qt40test::RunProgram("mu50sim", {"--device", pty.Path(), "--rs485"}, folder);
  EXPECT_EQ(device.exitStatus, 1);
  EXPECT_NE(device.err.find("\n" + pty.Path() + " cannot be switched to RS-485 (rts-on-send)"), std::string::npos)
      << device.err;
}

}  // namespace
