// libisolnk.so end to end: the driver opens a real pseudo-terminal by its
// path, the simulated device serves the other side.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "drivers/iso1745/isolnk.h"
#include "drivers/link/FrameTrace.h"
#include "drivers/link/IsoFrame.h"
#include "drivers/link/SerialPort.h"
#include "sim/InProcessDevice.h"
#include "sim/PseudoTerminal.h"
#include "sim/ServedLine.h"
#include "sim/SimDevice.h"

namespace {

class IsolnkTest : public ::testing::Test {
protected:
  // Serves the device with options and opens the driver on it.
  void Start(const mu50::CServeOptions& options, uint32_t flag = 1, uint32_t timeoutMs = 300) {
    std::string error;
    m_line = std::make_unique<mu50::CServedLine>(m_device, options, false, error);
    ASSERT_TRUE(m_line->Running()) << error;
    ASSERT_EQ(IsoOpenNamed(m_line->Path().c_str(), 19200, 7, flag, timeoutMs, &m_handle), 0);
  }
  void TearDown() override {
    // m_handle is still -1 when no open succeeded, so only a real handle gets closed. Clearing the
    // frame trace keeps a test's callback, which captures that test's locals, from outliving the
    // test.
    if (m_handle >= 0) IsoClose(static_cast<uint32_t>(m_handle));
    qt40::SetFrameTrace({});
  }

  int16_t Transfer(const char* request, std::string& answer, uint32_t size = 256) {
    // answer takes the buffer as a C string, so the driver's terminating zero decides where it
    // ends; the length written by IsoTransfer is ignored here.
    std::vector<char> buffer(size, 'x');
    int16_t length = -1;
    int16_t status = IsoTransfer(static_cast<uint32_t>(m_handle), size, buffer.data(), request, &length);
    answer = buffer.data();
    return status;
  }

  // Default serve options with a single fault of the given kind, placed at request number at and
  // applied count times.
  static mu50::CServeOptions WithFault(mu50::FaultKind kind, int at, int count = 1) {
    mu50::CServeOptions options;
    options.fault.kind = kind;
    options.fault.atRequest = at;
    options.fault.count = count;
    return options;
  }

  mu50::CSimDevice m_device;
  std::unique_ptr<mu50::CServedLine> m_line;
  int16_t m_handle = -1;
};

TEST_F(IsolnkTest, ReadAndWrite) {
  Start({});
  std::string answer;
  EXPECT_EQ(Transfer("MU0021,0,1", answer), 0);
  EXPECT_EQ(answer, "21=121");
  EXPECT_EQ(Transfer("MU0021,0,0=1", answer), 0);
  EXPECT_EQ(answer, "\x06");
  EXPECT_EQ(Transfer("MU0021,0,1=5", answer), ISO_ERR_NAK) << "identity is read-only";
  EXPECT_EQ(answer, "");
  EXPECT_EQ(IsoPortQueryNamed(m_line->Path().c_str()), 1);
}

TEST_F(IsolnkTest, InjectedNakAndSilence) {
  Start(WithFault(mu50::FaultKind::Nak, 1));
  std::string answer;
  EXPECT_EQ(Transfer("MU0021,0,1", answer), ISO_ERR_NAK);
  EXPECT_EQ(Transfer("MU0021,0,1", answer), 0) << "only the first request is hit";

  // The handle is closed and reset before Start reopens on a new served line, so TearDown does not
  // close it a second time.
  IsoClose(static_cast<uint32_t>(m_handle));
  m_handle = -1;
  Start(WithFault(mu50::FaultKind::NoAnswer, 2));
  EXPECT_EQ(Transfer("MU0021,0,1", answer), 0);
  // Request 2 gets no answer, so the driver waits out the default 300 ms time-out.
  EXPECT_EQ(Transfer("MU0022,0,1", answer), ISO_ERR_TIMEOUT);
  EXPECT_EQ(Transfer("MU0023,0,1", answer), 0);
  EXPECT_EQ(answer, "23=0") << "a late answer of the silent request may not stand in";
}

TEST_F(IsolnkTest, FrameForAnotherAddressIsIgnored) {
  Start({});
  std::string answer;
  // The request names a different address from the one the served device answers to, so the device
  // neither replies nor records it.
  EXPECT_EQ(Transfer("MU0521,0,1", answer), ISO_ERR_TIMEOUT);
  EXPECT_TRUE(m_device.Requests().empty());
}

TEST_F(IsolnkTest, BadCheckBytesAreAskedAgainUpToThree) {
  struct CCase {
    int corrupted;
    int16_t status;
  };
  // One or two corrupted answers are recovered by asking again. Three corrupted answers exhaust
  // the retries, and the call fails with ISO_ERR_BCC and an empty answer, while the device still
  // counts a single request.
  for (CCase c : {CCase{1, 0}, CCase{2, 0}, CCase{3, ISO_ERR_BCC}}) {
    if (m_handle >= 0) IsoClose(static_cast<uint32_t>(m_handle));
    m_handle = -1;
    m_device.ClearRequests();
    Start(WithFault(mu50::FaultKind::BadBcc, 1, c.corrupted));
    std::string answer;
    EXPECT_EQ(Transfer("MU0025,0,1", answer), c.status) << c.corrupted << " bad answers";
    EXPECT_EQ(answer, c.status == 0 ? "25=7" : "");
    EXPECT_EQ(m_device.Requests().size(), 1u) << "a repeat is not a new request";
  }
}

TEST_F(IsolnkTest, FlagZeroNeverRepeats) {
  std::vector<std::string> sent;
  std::mutex mutex;
  // Sent frames are collected under a mutex, which is also taken before they are read at the end.
  qt40::SetFrameTrace([&](qt40::FrameDirection direction, const uint8_t* bytes, size_t count) {
    std::lock_guard lock(mutex);
    if (direction == qt40::FrameDirection::Sent) sent.emplace_back(reinterpret_cast<const char*>(bytes), count);
  });
  // Flag 0 in place of the default 1: a bad check byte is then returned at once, so exactly one
  // request frame is sent.
  Start(WithFault(mu50::FaultKind::BadBcc, 1), 0);
  std::string answer;
  EXPECT_EQ(Transfer("MU0023,0,4", answer), ISO_ERR_BCC);
  std::lock_guard lock(mutex);
  ASSERT_EQ(sent.size(), 1u) << "no NAK may ask for a repeat";
  EXPECT_EQ(sent[0], qt40::BuildIsoFrame("MU0023,0,4"));
}

TEST_F(IsolnkTest, AnswerLongerThanTheBufferFailsWithoutOverrun) {
  m_device.GenerateBlocks(3);
  Start({});
  std::vector<char> buffer(16, 'x');
  int16_t length = -1;
  // The call is given a size of 5 although the buffer holds 16 bytes. The 'x' bytes from index 5
  // onward prove that the driver wrote only within the size it was given, even though the answer
  // to this request is longer.
  EXPECT_EQ(IsoTransfer(static_cast<uint32_t>(m_handle), 5, buffer.data(), "MU00B2,1,85", &length),
            ISO_ERR_LENGTH);
  EXPECT_STREQ(buffer.data(), "") << "a cut answer must not pass for the device's text";
  EXPECT_EQ(length, 0);
  for (size_t i = 5; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 'x') << "byte " << i << " overrun";
}

TEST(Isolnk, BadHandlesAndPorts) {
  char buffer[8];
  int16_t length = 0;
  int16_t handle = -1;
  EXPECT_EQ(IsoTransfer(4711, sizeof buffer, buffer, "MU0021,0,1", &length), ISO_ERR_HANDLE);
  EXPECT_EQ(IsoClose(65535), ISO_ERR_HANDLE);
  EXPECT_EQ(IsoOpen(12, 9600, 7, 1, 100, &handle), ISO_ERR_PORT) << "port 12 reaches nothing";
  EXPECT_EQ(IsoOpenNamed("/nonexistent/ttyX", 9600, 7, 1, 100, &handle), ISO_ERR_PORT);
}

TEST(Isolnk, ASilentDeviceIsWaitedForTheWholeTimeOut) {
  // An answer in the time-out's last millisecond counts: a wait cut short
  // by rounding would miss it.
  mu50::CPseudoTerminal line;
  std::string error;
  ASSERT_TRUE(line.Create(error)) << error;
  int16_t handle = -1;
  // A 20 ms time-out on a pseudo-terminal that nobody serves; each of the ten rounds checks that
  // the wait lasted at least the full 20 ms.
  ASSERT_EQ(IsoOpenNamed(line.Path().c_str(), 9600, 7, 1, 20, &handle), 0);
  char buffer[32];
  int16_t length = 0;
  for (int i = 0; i < 10; ++i) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(IsoTransfer(static_cast<uint32_t>(handle), sizeof buffer, buffer, "MU0021,0,1", &length),
              ISO_ERR_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20)) << "transfer " << i;
  }
  IsoClose(static_cast<uint32_t>(handle));
}

TEST(Isolnk, BuiltInDeviceOnPortNine) {
  mu50::CSimIdentity identity = mu50::InProcessDevice().Identity();
  identity.ident21 = 4321;
  mu50::InProcessDevice().SetIdentity(identity);
  int16_t handle = -1;
  // Port number 9 resolves to SIM, the built-in device, so the identity set just above shows which
  // device answered.
  ASSERT_EQ(IsoOpen(9, 9600, 7, 1, 1000, &handle), 0);
  char buffer[256];
  int16_t length = 0;
  EXPECT_EQ(IsoTransfer(static_cast<uint32_t>(handle), sizeof buffer, buffer, "MU0021,0,1", &length), 0);
  EXPECT_STREQ(buffer, "21=4321");
  EXPECT_EQ(IsoClose(static_cast<uint32_t>(handle)), 0);
  // The device outlives a closed port: the next open reaches the same one.
  ASSERT_EQ(IsoOpen(9, 9600, 7, 1, 1000, &handle), 0);
  EXPECT_EQ(IsoTransfer(static_cast<uint32_t>(handle), sizeof buffer, buffer, "MU0021,0,1", &length), 0);
  EXPECT_STREQ(buffer, "21=4321");
  // Alone on its line, the built-in device answers whatever address is set.
  EXPECT_EQ(IsoTransfer(static_cast<uint32_t>(handle), sizeof buffer, buffer, "MU4721,0,1", &length), 0);
  EXPECT_STREQ(buffer, "21=4321");
  EXPECT_EQ(IsoClose(static_cast<uint32_t>(handle)), 0);
}

}  // namespace
