// The Modbus mapping against a recording driver: registers, bytes and
// statuses of every kind of request.

#include <gtest/gtest.h>

#include "comm/Communication.h"
#include "comm/ModbusMapping.h"
#include "protocol/ModbusTables.h"
#include "tests/comm/CommTestSupport.h"
#include "tests/comm/FakeDrivers.h"

using namespace qt40::comm;

namespace {

using Args = std::vector<int64_t>;
using Bytes = std::vector<uint8_t>;

// Every test starts from a Modbus channel (ComType 1) at address 1 that already holds handle 7.
// The fake watches it, so each driver call samples Busy().
class ModbusMappingTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetFake();
    // Set before OpenOverFake, which picks the handle field from ComType.
    m_xChannel.ComType = 1;
    m_xChannel.Address = 1;
    OpenOverFake(m_xChannel, 7);
    Fake().watched = &m_xChannel;
  }
  // TearDown runs before the members are destroyed, so watched is cleared ahead of the channel's
  // destructor and its driver calls.
  void TearDown() override { Fake().watched = nullptr; }

  // Returns only the status; the answer lands in m_strAnswer, which each call overwrites.
  int Ask(const char* command, int blockIndex = -1) {
    return m_xChannel.Request(command, m_strAnswer, blockIndex).Status();
  }

  CCommunication m_xChannel;
  std::string m_strAnswer;
};

// Each row runs one command on a reset fake. It then checks status and answer, plus the single
// driver call's handle, slave, first register, count and written bytes, or that no driver was
// called. Example: "23,0,4" reads register 22, and the big-endian bytes FF FB are the signed
// 16-bit value -5. Block floats use two registers from 32768 + 2n: "21,3,0" with block index 2
// gives n = 447, so the first register is 33662, and the IEEE-754 bytes 41 48 00 00 print as
// 12.500.
TEST_F(ModbusMappingTest, RegistersAndBytesOfReadsAndWrites) {
  struct {
    const char* command;
    int blockIndex;
    Bytes deviceBytes;         // what FcRead delivers
    const char* function;      // expected driver call, nullptr for none
    Args args;                 // handle, slave, first register, count
    Bytes written;             // bytes handed to FcWrite
    int status;
    std::string answer;
  } cases[] = {
      {"23,0,4", -1, {0xFF, 0xFB}, "FcRead", {7, 1, 22, 1}, {}, 0, "23=-5"},
      {"1,0,0", -1, {0x7F, 0xFF}, "FcRead", {7, 1, 1, 1}, {}, 0, "1=32767"},
      {"79,0,35", -1, {0x80, 0x00}, "FcRead", {7, 1, 72, 1}, {}, 0, "79=-32768"},
      {"21,0,0=1", -1, {}, "FcWrite", {7, 1, 5, 1}, {0x00, 0x01}, 0, "\x06"},
      {"21,0,0=-1", -1, {}, "FcWrite", {7, 1, 5, 1}, {0xFF, 0xFF}, 0, "\x06"},
      {"27,0,0=5", -1, {}, "FcWrite", {7, 1, 11, 1}, {0x00, 0x05}, 0, "\x06"},
      {"24,0,6=40000", -1, {}, "FcWrite", {7, 1, 43, 1}, {0x9C, 0x40}, 0, "\x06"},
      // A block's float: (blockIndex + 8) * 44 + position, two registers from 32768 + 2n.
      {"21,3,0", 2, {0x41, 0x48, 0x00, 0x00}, "FcRead", {7, 1, 33662, 2}, {}, 0, "21=12.500"},
      {"1,7,0", 0, {0xC0, 0x00, 0x00, 0x00}, "FcRead", {7, 1, 33472, 2}, {}, 0, "1=-2.000"},
      {"39,250,2", 29, {0x3F, 0x80, 0x00, 0x00}, "FcRead", {7, 1, 32768 + 2 * 1668, 2}, {}, 0, "39=1.000"},
      {"31,4,1=12.5", 0, {}, "FcWrite", {7, 1, 33526, 2}, {0x41, 0x48, 0x00, 0x00}, 0, "\x06"},
      {"3,4,2=-0.25", 1, {}, "FcWrite", {7, 1, 32768 + 2 * (9 * 44 + 32), 2}, {0xBE, 0x80, 0x00, 0x00}, 0, "\x06"},
      // Not offered over Modbus.
      {"22,0,2", -1, {}, nullptr, {}, {}, 0, "22=??"},
      {"23,0,2", 5, {}, nullptr, {}, {}, 0, "23=??"},
      // Neither table, no block text.
      {"21,3,0", -1, {}, nullptr, {}, {}, -10, ""},
      {"21,3,0", 30, {}, nullptr, {}, {}, -10, ""},
      {"27,1,0", 0, {}, nullptr, {}, {}, -10, ""},
      {"27,1,0=2.5", 0, {}, nullptr, {}, {}, -1, ""},
      {"21,0,9=1", -1, {}, nullptr, {}, {}, -1, ""},
      // Malformed.
      {"xyz", -1, {}, nullptr, {}, {}, -4, ""},
      {"21,0", -1, {}, nullptr, {}, {}, -4, ""},
      {"21,0,0=abc", -1, {}, nullptr, {}, {}, -2, ""},
      {"21,0,0=", -1, {}, nullptr, {}, {}, -2, ""},
      {"21,0,0=--5", -1, {}, nullptr, {}, {}, -2, ""},
      {"21,0,0=+-5", -1, {}, nullptr, {}, {}, -2, ""},
      {"31,4,1=x", 0, {}, nullptr, {}, {}, -2, ""},
      // Beyond every 16-bit register: refused, not cut to another value.
      {"21,0,0=70000", -1, {}, nullptr, {}, {}, -2, ""},
      {"21,0,0=-32769", -1, {}, nullptr, {}, {}, -2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // ResetFake also sets watched back to nullptr, so Busy() is not sampled in this loop.
    ResetFake();
    Fake().fcReadBytes = c.deviceBytes;
    EXPECT_EQ(Ask(c.command, c.blockIndex), c.status);
    EXPECT_EQ(m_strAnswer, c.answer);
    if (!c.function) {
      EXPECT_TRUE(Fake().calls.empty());
      continue;
    }
    // ASSERT returns from the whole test, so one row with the wrong number of calls skips every
    // later row.
    ASSERT_EQ(Fake().calls.size(), 1u);
    EXPECT_EQ(Fake().calls[0].function, c.function);
    EXPECT_EQ(Fake().calls[0].args, c.args);
    EXPECT_EQ(Fake().calls[0].bytes, c.written);
  }
}

// Block commands travel as text through FcBlockReadWrite, whose last argument is the word count,
// sent.size() / 2. An even text ("B4,5,0", 6 characters, 3 words) goes unchanged. An odd one gains
// a zero before its last index ("B2,0,81=1", 9 characters, becomes "B2,0,081=1", 5 words). A write
// answered by the ACK character leaves the answer empty.
TEST_F(ModbusMappingTest, BlockTextsTravelInWholeWords) {
  struct {
    const char* command;
    std::string sent;
    std::string deviceAnswer;
    std::string answer;
  } cases[] = {
      {"B4,5,0", "B4,5,0", "B4,5,0=93,0,0,0,0,0,0\0", "B4,5,0=93,0,0,0,0,0,0"},
      // Odd length: a leading zero of the index fills the last word.
      {"B4,12,0", "B4,12,00", "B4,12,0=0,0,0,0,0,0,0", "B4,12,0=0,0,0,0,0,0,0"},
      {"B2,0,81=1", "B2,0,081=1", "\x06\0", ""},
      {"B3,1,0=1", "B3,1,0=1", "\x06\0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ResetFake();
    Fake().blockAnswer = c.deviceAnswer;
    EXPECT_EQ(Ask(c.command), 0);
    EXPECT_EQ(m_strAnswer, c.answer);
    ASSERT_EQ(Fake().calls.size(), 1u);
    EXPECT_EQ(Fake().calls[0].function, "FcBlockReadWrite");
    EXPECT_EQ(Fake().calls[0].text, c.sent);
    EXPECT_EQ(Fake().calls[0].args, (Args{7, 1, 0, 1, 0, static_cast<int64_t>(c.sent.size() / 2)}));
  }
}

// The prefix is 7 characters, so 247 ones make 254 characters, or 127 words.
TEST_F(ModbusMappingTest, BlockTextLimits) {
  // 254 characters still go; 255 are refused before any driver call.
  std::string text = "B2,1,0=" + std::string(247, '1');
  ASSERT_EQ(text.size(), 254u);
  EXPECT_EQ(Ask(text.c_str()), 0);
  ASSERT_EQ(Fake().calls.size(), 1u);
  EXPECT_EQ(Fake().calls[0].args.back(), 127);
  ResetFake();
  text += "1";
  // The 255-character text is refused with -3 before any driver call.
  EXPECT_EQ(Ask(text.c_str()), -3);
  EXPECT_TRUE(Fake().calls.empty());

  // An answer of more words than the buffer holds.
  ResetFake();
  // 129 words are 258 bytes, more than the 256-byte copy; the request fails with -107 and an empty
  // answer.
  Fake().blockWords = 129;
  EXPECT_EQ(Ask("B4,1,0"), -107);
  EXPECT_EQ(m_strAnswer, "");
}

// Each driver code is mapped directly for both directions, then through all four kinds of request:
// register read and write, block read and write. Among the rows, only 0x2013 maps differently by
// direction. 0x2000, 0x2010 and 0x201F become -10. 0x2020 and 5 pass through unchanged. 0xFFFF and
// 0x8000 come back as the signed 16-bit values -1 and -32768.
TEST_F(ModbusMappingTest, DriverStatusesBecomeChannelStatuses) {
  struct {
    uint16_t driver;
    int read;
    int write;
  } cases[] = {
      {0x2002, -3, -3},     {0x2008, -7, -7},     {0x2013, -108, -105},
      {0x2014, -102, -102}, {0x2010, -10, -10},   {0x2000, -10, -10},
      {0x201F, -10, -10},   {0x2020, 0x2020, 0x2020}, {5, 5, 5},
      {0xFFFF, -1, -1},     {0x8000, -32768, -32768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    EXPECT_EQ(MapModbusError(c.driver, EModbusDirection::Read), c.read);
    EXPECT_EQ(MapModbusError(c.driver, EModbusDirection::Write), c.write);
    ResetFake();
    Fake().fcResult = c.driver;
    EXPECT_EQ(Ask("23,0,4"), c.read);
    EXPECT_EQ(Ask("23,0,4=1"), c.write);
    EXPECT_EQ(Ask("B4,1,0"), c.read);
    EXPECT_EQ(Ask("B3,1,0=1"), c.write);
    EXPECT_EQ(m_strAnswer, "");
  }
}

TEST_F(ModbusMappingTest, BusyTurnsAwayARequestAndIsRaisedOnlyDuringTheDriverCall) {
  // A request made from within a driver call is turned away before it
  // reaches a driver; the request under way completes.
  Fake().fcReadBytes = {0, 1};
  // During the FcRead of "23,0,4", the fake sends "21,0,1" through the same channel.
  Fake().reenter = "21,0,1";
  EXPECT_EQ(Ask("23,0,4"), 0);
  ASSERT_EQ(Fake().calls.size(), 1u);
  // The nested request got -3 and made no driver call of its own, since calls holds just the outer
  // FcRead.
  EXPECT_EQ(Fake().calls[0].reentered, -3);
  EXPECT_EQ(m_strAnswer, "23=1");
  ResetFake();
  // ResetFake cleared watched, so it is set again for Busy() to be sampled.
  Fake().watched = &m_xChannel;

  Fake().fcReadBytes = {0, 1};
  Fake().blockAnswer = "B4,1,0=0";
  for (const char* command : {"23,0,4", "23,0,4=1", "21,3,0", "B4,1,0", "B3,1,0=1"})
    EXPECT_EQ(Ask(command, 0), 0) << command;
  ASSERT_EQ(Fake().calls.size(), 5u);
  // Busy() was nonzero inside every one of the five driver calls, yet is false once the requests
  // return.
  for (const CDriverCall& call : Fake().calls) EXPECT_NE(call.busy, 0) << call.function;
  EXPECT_FALSE(m_xChannel.Busy());
}

// With the port closed, a request opens it first (FcOpenNamedPort, then FcRead on the new handle
// 11); a handle of 0 from the open fails the request with -6 and sends nothing.
TEST_F(ModbusMappingTest, ARequestWithoutPortOpensItFirst) {
  ASSERT_EQ(m_xChannel.Close().Status(), 0);
  ResetFake();
  m_xChannel.Port = "SIM";
  Fake().fcHandle = 11;
  Fake().fcReadBytes = {0, 3};
  EXPECT_EQ(Ask("21,0,1"), 0);
  ASSERT_EQ(Fake().calls.size(), 2u);
  EXPECT_EQ(Fake().calls[0].function, "FcOpenNamedPort");
  EXPECT_EQ(Fake().calls[0].text, "SIM");
  // args[4] is the flag among baud, parity, data bits, stop bits, flag and time-out.
  EXPECT_EQ(Fake().calls[0].args[4], 1) << "the driver flag";
  EXPECT_EQ(Fake().calls[1].args, (Args{11, 1, 32, 1}));
  EXPECT_EQ(m_strAnswer, "21=3");

  // When that open fails, the port's status comes back and nothing is sent.
  ASSERT_EQ(m_xChannel.Close().Status(), 0);
  ResetFake();
  Fake().fcHandle = 0;
  EXPECT_EQ(Ask("21,0,1"), -6);
  EXPECT_EQ(Fake().Functions(), std::vector<std::string>{"FcOpenNamedPort"});
  EXPECT_EQ(m_strAnswer, "");
  EXPECT_FALSE(m_xChannel.IsOpen());
}

// The mapping is driven directly with its own buffer and size. The float 32768.000 (IEEE-754 bytes
// 47 00 00 00) does not fit 7 bytes, and a write's acknowledgement does not fit 1, so both give
// -107. "21=0" fits, and length counts its 4 characters without the terminating zero.
TEST_F(ModbusMappingTest, AnswersMustFitTheBuffer) {
  char small[8] = {};
  int16_t length = -1;
  CModbusMapping mapping;
  const CLinkSettings link = m_xChannel.LinkSettings();
  ASSERT_EQ(mapping.Open(link), 0);
  Fake().fcReadBytes = {0x47, 0x00, 0x00, 0x00};  // 32768.0
  EXPECT_EQ(mapping.Request(link, "MU0121,3,0", small, 7, &length, 0), -107);
  EXPECT_EQ(mapping.Request(link, "MU0121,0,0=1", small, 1, &length, 0), -107);
  Fake().fcReadBytes = {0x00, 0x00};
  EXPECT_EQ(mapping.Request(link, "MU0121,0,1", small, 7, &length, 0), 0);
  EXPECT_STREQ(small, "21=0");
  EXPECT_EQ(length, 4);
}

// A German locale writes and reads decimals with a comma; both the printed answer and the parsed
// write value must still use a point.
TEST_F(ModbusMappingTest, NumbersIgnoreTheUsersLocale) {
  CGermanLocale german;
  if (!german.Active()) GTEST_SKIP() << "no German locale";
  Fake().fcReadBytes = {0x41, 0x48, 0x00, 0x00};
  EXPECT_EQ(Ask("31,4,1", 0), 0);
  EXPECT_EQ(m_strAnswer, "31=12.500");
  ResetFake();
  EXPECT_EQ(Ask("31,4,1=12.500", 0), 0);
  ASSERT_EQ(Fake().calls.size(), 1u);
  EXPECT_EQ(Fake().calls[0].bytes, (Bytes{0x41, 0x48, 0x00, 0x00}));
}

// FindDeviceRegister reads the command's first field as hex ("23" gives code 0x23) and returns the
// register, or 0 when none matches; "B4,5" leaves code -1. FindBlockRegister returns 0 for an
// unknown code and for block indexes -1 and 30. 0x39 at index 29 gives 1668, the register row
// "39,250,2" uses.
TEST(ModbusTables, FindRegisters) {
  int code = 0, block = 0, index = 0;
  EXPECT_EQ(FindDeviceRegister("23,0,4", code, block, index), 22);
  EXPECT_EQ(code, 0x23);
  EXPECT_EQ(FindDeviceRegister("21,3,0", code, block, index), 0);
  EXPECT_EQ(block, 3);
  EXPECT_EQ(FindDeviceRegister("79,0,35=1", code, block, index), 72);
  EXPECT_EQ(FindDeviceRegister("B4,5", code, block, index), 0);
  EXPECT_EQ(code, -1);
  // Empty entries never match.
  EXPECT_EQ(FindDeviceRegister("-1,0,-1", code, block, index), 0);

  EXPECT_EQ(FindBlockRegister(0x21, 0, 2), 447);
  EXPECT_EQ(FindBlockRegister(0x01, 0, 0), 352);
  EXPECT_EQ(FindBlockRegister(0x39, 2, 29), 1668);
  EXPECT_EQ(FindBlockRegister(0x27, 0, 0), 0);
  EXPECT_EQ(FindBlockRegister(0, 0, 0), 0);    // the empty entries' code
  EXPECT_EQ(FindBlockRegister(64, 0, 0), 0);
  EXPECT_EQ(FindBlockRegister(0x21, 0, -1), 0);
  EXPECT_EQ(FindBlockRegister(0x21, 0, 30), 0);
}

}  // namespace
