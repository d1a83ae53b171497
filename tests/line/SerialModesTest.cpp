// The driver modes a serial line asks for: low latency, given back on close,
// with the requests recorded where no driver here has the mode.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "drivers/link/SerialIoctl.h"
#include "drivers/link/SerialPort.h"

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
};
CFakeDriver g_driver;

int FakeIoctl(int, unsigned long request, void* argument) {
  auto* serial = static_cast<serial_struct*>(argument);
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

}  // namespace
