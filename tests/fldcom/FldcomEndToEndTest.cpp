// The channel over the real Modbus driver against the simulated device on a
// pseudo-terminal.

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "comm/Communication.h"
#include "drivers/fldcom/FcStatus.h"
#include "drivers/fldcom/fldcom.h"
#include "drivers/link/FrameTrace.h"
#include "drivers/link/SerialPort.h"
#include "protocol/RtuFrame.h"
#include "sim/InProcessDevice.h"
#include "sim/PseudoTerminal.h"
#include "sim/ServedLine.h"
#include "sim/SimDevice.h"

using namespace qt40::comm;

namespace {

class FldcomEndToEnd : public ::testing::Test {
protected:
  void SetUp() override { m_xDevice.GenerateBlocks(6); }
  void TearDown() override {
    m_xChannel.Close();
    qt40::SetFrameTrace({});
  }

  // Serves the device on a new line and points the channel at it.
  void Serve(mu50::CFault fault = {}, int address = 1) {
    mu50::CServeOptions options;
    options.address = address;
    options.fault = fault;
    m_pLine.reset();
    std::string error;
    m_pLine = std::make_unique<mu50::CServedLine>(m_xDevice, options, true, error);
    ASSERT_TRUE(m_pLine->Running()) << error;
    m_xChannel.ComType = 1;
    m_xChannel.Port = m_pLine->Path();
    m_xChannel.Address = 1;
    m_xChannel.Baudrate = 19200;
    m_xChannel.DataBits = 8;
    m_xChannel.TimeOut = 300;
    ASSERT_EQ(m_xChannel.Open().Status(), 0);
  }

  std::string Ask(const char* command, int blockIndex = -1, int expected = 0) {
    std::string answer;
    EXPECT_EQ(m_xChannel.Request(command, answer, blockIndex).Status(), expected) << command;
    return answer;
  }

  std::string DeviceAnswer(const std::string& command) { return m_xDevice.Execute(command).text; }

  mu50::CSimDevice m_xDevice;
  std::unique_ptr<mu50::CServedLine> m_pLine;
  CCommunication m_xChannel;
};

TEST_F(FldcomEndToEnd, ReadsAndWritesDeviceRegisters) {
  Serve();
  EXPECT_EQ(Ask("21,0,1"), "21=121");
  EXPECT_EQ(Ask("24,0,1"), "24=1234");
  EXPECT_EQ(Ask("26,0,1"), "26=-1");
  EXPECT_EQ(Ask("22,0,4=5"), "\x06");
  EXPECT_EQ(Ask("22,0,4"), "22=5");
  EXPECT_EQ(m_xDevice.Password().attemptsAllowed, 5);
}

TEST_F(FldcomEndToEnd, ReadsAndWritesBlockFloats) {
  Serve();
  const std::optional<int> slot = m_xDevice.SlotOfBlockIndex(1);
  ASSERT_TRUE(slot);
  const std::string address = "31," + std::to_string(*slot) + ",1";
  EXPECT_EQ(Ask(address.c_str(), 1), "31=" + std::to_string(*slot) + ".500");
  EXPECT_EQ(Ask((address + "=-12.25").c_str(), 1), "\x06");
  EXPECT_EQ(Ask(address.c_str(), 1), "31=-12.250");
  // A block index the device does not have: illegal address.
  Ask(address.c_str(), 29, -10);
}

TEST_F(FldcomEndToEnd, ADownloadPlacesBlockFloatsByTheEngineeringItWrites) {
  // The device holds extended blocks in slots 4, 5 and 6; the download puts
  // them in slots 2 and 5, so block index 0 means slot 2 from now on.
  Serve();
  Ask("21,0,0=1");
  Ask("B4,2,0=93,0,0,0,0,0,0");
  Ask("B4,5,0=90,0,0,0,0,0,0");
  Ask("31,2,1=7.25", 0);
  Ask("31,5,1=8.5", 1);
  Ask("21,0,0=0");
  EXPECT_EQ(DeviceAnswer("31,2,1"), "31=7.25");
  EXPECT_EQ(DeviceAnswer("31,5,1"), "31=8.5");
  EXPECT_EQ(DeviceAnswer("31,4,1"), "31=0");
  EXPECT_EQ(Ask("31,2,1", 0), "31=7.250");
}

TEST_F(FldcomEndToEnd, CarriesBlockTextsBothWays) {
  Serve();
  // Even and odd lengths; the odd one travels with a padded index.
  for (const char* command : {"B4,1,0", "B4,2,0", "B4,12,0", "B2,3,85", "B2,0,85"}) {
    const std::string expected = DeviceAnswer(command);
    ASSERT_FALSE(expected.empty()) << command;
    EXPECT_EQ(Ask(command), expected);
  }
  EXPECT_EQ(Ask("B2,3,85=85,3,17,1"), "");
  EXPECT_EQ(Ask("B2,3,85"), "B2,3,85=85,3,17,1");
  EXPECT_EQ(Ask("B2,3,0=1"), "");  // odd: sent as B2,3,00=1
  EXPECT_EQ(Ask("B2,3,0"), "B2,3,0=1");
}

TEST_F(FldcomEndToEnd, FaultsOfTheDeviceBecomeChannelStatuses) {
  struct {
    mu50::FaultKind kind;
    int exceptionCode;
    const char* command;
    int status;
  } cases[] = {
      {mu50::FaultKind::NoAnswer, 0, "21,0,1", -7},
      {mu50::FaultKind::NoAnswer, 0, "B4,1,0", -7},
      {mu50::FaultKind::Nak, 0, "21,0,1", -108},
      {mu50::FaultKind::Nak, 0, "21,0,4=1", -105},
      {mu50::FaultKind::Nak, 0, "B2,1,85=1", -105},
      {mu50::FaultKind::ModbusException, 6, "21,0,1", -3},
      {mu50::FaultKind::ModbusException, 6, "B4,1,0", -3},
      {mu50::FaultKind::ModbusException, 4, "21,0,1", -10},
      {mu50::FaultKind::BadBcc, 0, "21,0,1", -102},
      {mu50::FaultKind::BadBcc, 0, "B4,1,0", -102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    m_xChannel.Close();
    Serve({c.kind, 2, c.exceptionCode});
    EXPECT_EQ(Ask("21,0,1"), "21=121");  // request 1 passes
    Ask(c.command, -1, c.status);
    EXPECT_EQ(m_xChannel.LastAnswer, "");
    EXPECT_EQ(Ask("21,0,1"), "21=121");  // and the line recovers
  }
}

TEST_F(FldcomEndToEnd, ReopensTheSameLine) {
  Serve();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(m_xChannel.Close().Status(), 0);
    EXPECT_FALSE(m_xChannel.IsOpen());
    ASSERT_EQ(m_xChannel.Open().Status(), 0) << round;
    EXPECT_EQ(Ask("21,0,1"), "21=121");
  }
}

TEST_F(FldcomEndToEnd, FramesForAnotherSlaveGoUnanswered) {
  Serve({}, 2);
  Ask("21,0,1", -1, -7);
  m_xChannel.Address = 2;
  EXPECT_EQ(Ask("21,0,1"), "21=121");
}

TEST_F(FldcomEndToEnd, TracesEveryFrameWithItsCrc) {
  std::vector<std::pair<qt40::FrameDirection, std::vector<uint8_t>>> frames;
  qt40::SetFrameTrace([&frames](qt40::FrameDirection direction, const uint8_t* bytes, size_t count) {
    frames.emplace_back(direction, std::vector<uint8_t>(bytes, bytes + count));
  });
  Serve();
  Ask("21,0,1");
  Ask("B4,1,0");
  ASSERT_EQ(frames.size(), 4u);
  using D = qt40::FrameDirection;
  EXPECT_EQ(frames[0].first, D::Sent);
  EXPECT_EQ(frames[0].second, (std::vector<uint8_t>{1, 3, 0, 32, 0, 1, 0x85, 0xC0}));
  EXPECT_EQ(frames[1].first, D::Received);
  EXPECT_EQ(frames[1].second.size(), 7u);
  EXPECT_EQ(frames[2].first, D::Sent);
  EXPECT_EQ(std::string(frames[2].second.begin() + 3, frames[2].second.end() - 2), "B4,1,0");
  EXPECT_EQ(frames[3].first, D::Received);
  EXPECT_EQ(frames[3].second[1], 65);
}

TEST_F(FldcomEndToEnd, DriverRefusals) {
  // The driver's own handle on the served line, which the channel lets go first.
  Serve();
  ASSERT_EQ(m_xChannel.Close().Status(), 0);
  const uint32_t handle = FcOpenNamedPort(m_pLine->Path().c_str(), 19200, 2, 8, 1, 1, 300);
  ASSERT_NE(handle, 0u);
  uint8_t bytes[4] = {};
  EXPECT_EQ(FcRead(handle, 1, 3, 1, bytes), qt40::FC_ERR_ILLEGAL_ADDRESS);  // an empty entry
  EXPECT_EQ(FcRead(handle, 1, 33473, 2, bytes), qt40::FC_ERR_ILLEGAL_ADDRESS);  // half a float
  EXPECT_EQ(FcRead(handle, 1, 1, 0, bytes), qt40::FC_ERR_ARGUMENT);
  EXPECT_EQ(FcRead(handle + 100, 1, 1, 1, bytes), qt40::FC_ERR_HANDLE);
  EXPECT_EQ(FcClosePort(handle + 100), qt40::FC_ERR_HANDLE);
  // Two device registers in one request.
  ASSERT_EQ(FcRead(handle, 1, 5, 2, bytes), 0);
  EXPECT_EQ((bytes[0] << 8) | bytes[1], 0);    // 21,0,0: no transfer under way
  EXPECT_EQ((bytes[2] << 8) | bytes[3], 0);
  EXPECT_EQ(FcClosePort(handle), 0);
}

// The device side of a line played by hand: one register-read request in,
// an answer with value out after delay.
bool AnswerRead(int fd, uint16_t value, std::chrono::milliseconds delay) {
  uint8_t request[8];
  size_t got = 0;
  while (got < sizeof request) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 2000) != 1) return false;
    const ssize_t n = read(fd, request + got, sizeof request - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  std::this_thread::sleep_for(delay);
  std::vector<uint8_t> answer = {request[0], 3, 2, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  qt40::AppendRtuCrc(answer);
  return write(fd, answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
}

TEST(FldcomLine, AnAnswerAfterTheTimeOutIsNeverTakenForTheNext) {
  // The first answer comes after the driver gave up; read as the answer to
  // the next request, it would hand over the wrong value without an error.
  mu50::CPseudoTerminal line;
  std::string error;
  ASSERT_TRUE(line.Create(error)) << error;
  const uint32_t handle = FcOpenNamedPort(line.Path().c_str(), 19200, 2, 8, 1, 1, 100);
  ASSERT_NE(handle, 0u);
  std::thread device([fd = line.DeviceFd()] {
    EXPECT_TRUE(AnswerRead(fd, 0x1111, std::chrono::milliseconds(200)));
    EXPECT_TRUE(AnswerRead(fd, 0x2222, std::chrono::milliseconds(0)));
  });
  uint8_t bytes[2] = {};
  EXPECT_EQ(FcRead(handle, 1, 32, 1, bytes), FC_ERR_TIMEOUT);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the late answer is in
  EXPECT_EQ(FcRead(handle, 1, 32, 1, bytes), 0);
  EXPECT_EQ((bytes[0] << 8) | bytes[1], 0x2222);
  device.join();
  FcClosePort(handle);
}

TEST(FldcomLine, ASilentDeviceIsWaitedForTheWholeTimeOut) {
  // Registers through libmodbus and block texts through the driver's own
  // reader alike: a wait cut short would miss an answer in its last moment.
  mu50::CPseudoTerminal line;
  std::string error;
  ASSERT_TRUE(line.Create(error)) << error;
  const uint32_t handle = FcOpenNamedPort(line.Path().c_str(), 19200, 2, 8, 1, 1, 20);
  ASSERT_NE(handle, 0u);
  const uint8_t request[4] = {'2', '1', ',', '0'};
  uint8_t answer[256] = {};
  uint8_t words = 0;
  uint8_t bytes[2] = {};
  for (int i = 0; i < 10; ++i) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FcRead(handle, 1, 32, 1, bytes), FC_ERR_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20)) << "read " << i;
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(FcBlockReadWrite(handle, 1, 0, 0, 0, 2, request, answer, &words), FC_ERR_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20)) << "block text " << i;
  }
  FcClosePort(handle);
}

TEST(FldcomOpen, UnreachablePortsGiveNoHandle) {
  EXPECT_EQ(FcOpenNamedPort("/nonexistent/ttyQT40", 19200, 2, 8, 1, 1, 100), 0u);
  EXPECT_EQ(FcOpenPort(1000, 19200, 2, 8, 1, 1, 100), 0u);
}

TEST(FldcomOpen, SimOfTheChannelReachesTheBuiltInDevice) {
  mu50::CServeOptions options = mu50::InProcessServeOptions();
  options.address = 3;
  mu50::SetInProcessServeOptions(options);
  CCommunication channel;
  channel.ComType = 1;
  channel.Port = "SIM";
  channel.Address = 3;
  channel.DataBits = 8;
  ASSERT_EQ(channel.OpenWithoutRepeats().Status(), 0);
  std::string answer;
  EXPECT_EQ(channel.Request("25,0,1", answer, -1).Status(), 0);
  EXPECT_EQ(answer, "25=" + std::to_string(mu50::InProcessDevice().Identity().swVersion));
  EXPECT_EQ(channel.Close().Status(), 0);
}

}  // namespace
