// The channel against recording drivers: what reaches the drivers, what the
// callers get back, and the messages.

#include <gtest/gtest.h>

#include <cerrno>

#include "comm/Communication.h"
#include "drivers/link/SerialPort.h"
#include "platform/ResourceSource.h"
#include "tests/comm/CommTestSupport.h"
#include "tests/comm/FakeDrivers.h"
#include "tests/support/RecordingFrontEnd.h"

using namespace qt40::comm;

namespace {

using qt40test::CRecordingFrontEnd;
using Calls = std::vector<std::string>;
using Args = std::vector<int64_t>;

// Each test starts from reset driver state, with the channel message texts as the current resource
// module and a recording front end that collects message boxes. TearDown unhooks both so that no
// later test sees pointers into a destroyed fixture.
class ChannelTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetFake();
    m_pModule = ChannelMessageModule();
    // ASSERT here ends the test before a null module is installed.
    ASSERT_TRUE(m_pModule);
    qt40::SetCurrentResourceModule(m_pModule.get());
    qt40::SetFrontEnd(&m_xFrontEnd);
  }
  void TearDown() override {
    qt40::SetFrontEnd(nullptr);
    qt40::SetCurrentResourceModule(nullptr);
  }

  CCommunication m_xChannel;
  CRecordingFrontEnd m_xFrontEnd;
  std::unique_ptr<qt40::CResourceModule> m_pModule;
};

TEST_F(ChannelTest, StartsWithTheDocumentedSettings) {
  const CCommunication fresh;
  EXPECT_EQ(fresh.Port, "COM1");
  EXPECT_EQ(fresh.Address, 0);
  EXPECT_EQ(fresh.Baudrate, 9600);
  EXPECT_EQ(fresh.DataBits, 7);
  EXPECT_EQ(fresh.LinkSettings().DriverFlag, 1);
  EXPECT_EQ(fresh.TimeOut, 2000);
  EXPECT_EQ(fresh.ComType, 0);
  EXPECT_FALSE(fresh.IsOpen());
  EXPECT_FALSE(fresh.Busy());
}

// The address is written as two digits after "MU", so 7 gives "MU07". LastRequest keeps the text
// without that prefix, e.g. "0721,0,1". The driver receives the handle 4 given to OpenOverFake and
// 256 as its arguments.
TEST_F(ChannelTest, RequestWrapsTheCommandWithPrefixAndTwoAddressDigits) {
  struct {
    int16_t address;
    const char* command;
    const char* sent;
  } cases[] = {
      {0, "23,0,4", "MU0023,0,4"},
      {1, "23,0,4", "MU0123,0,4"},
      {7, "21,0,1", "MU0721,0,1"},
      {99, "B4,5,0", "MU99B4,5,0"},
  };
  for (const auto& c : cases) {
    ResetFake();
    Fake().isoAnswer = "23=2";
    m_xChannel.Address = c.address;
    OpenOverFake(m_xChannel, 4);
    std::string answer = "old";
    EXPECT_EQ(m_xChannel.Request(c.command, answer, -1).Status(), 0);
    ASSERT_EQ(Fake().Functions(), Calls{"IsoTransfer"});
    EXPECT_EQ(Fake().calls[0].text, c.sent);
    EXPECT_EQ(Fake().calls[0].args, (Args{4, 256}));
    EXPECT_EQ(answer, "23=2");
    EXPECT_EQ(m_xChannel.LastRequest, std::string(c.sent).substr(2));
    EXPECT_EQ(m_xChannel.LastAnswer, "23=2");
  }
}

// The channel is not opened, and the transfer returns -105. Both the caller's answer and
// LastAnswer are emptied, while LastRequest keeps the whole text including the trailing field. The
// message shows -105 as NAK and cuts the request after "81=0,0,1,", so the last field does not
// appear.
TEST_F(ChannelTest, FailedRequestEmptiesTheAnswerAndNamesTheRequestInItsMessage) {
  Fake().isoTransferResult = -105;
  Fake().isoAnswer = "left over";
  m_xChannel.Address = 12;
  std::string answer = "old";
  EXPECT_EQ(m_xChannel.Request("B2,0,81=0,0,1,secret", answer, -1).Status(), -105);
  EXPECT_EQ(answer, "");
  EXPECT_EQ(m_xChannel.LastAnswer, "");
  EXPECT_EQ(m_xChannel.LastRequest, "12B2,0,81=0,0,1,secret");

  std::string text;
  m_xChannel.GetErrorText(text, -105);
  EXPECT_EQ(text, "An error occured during communication.\n\nError:\t\tNAK\nMessage:\t12B2,0,81=0,0,1,\n");
}

// Status 0 turns the handed-in text into an empty string, and -7 and -6 have fixed texts. Every
// other status, whether negative or positive like 8200, gives the general message with the number
// and LastRequest.
TEST_F(ChannelTest, ErrorTextsByStatus) {
  m_xChannel.LastRequest = "0123,0,4";
  struct {
    int status;
    std::string text;
  } cases[] = {
      {0, ""},
      {-7, kNoConnection},
      {-6, kPortNotAvailable},
      {-3, "An error occured during communication.\n\nError:\t\t-3\nMessage:\t0123,0,4\n"},
      {-108, "An error occured during communication.\n\nError:\t\t-108\nMessage:\t0123,0,4\n"},
      {8200, "An error occured during communication.\n\nError:\t\t8200\nMessage:\t0123,0,4\n"},
  };
  for (const auto& c : cases) {
    std::string text = "handed in";
    m_xChannel.GetErrorText(text, c.status);
    EXPECT_EQ(text, c.text) << c.status;
  }
  // Under a German locale, when one is available, -1000 is still printed without digit grouping.
  CGermanLocale german;
  if (german.Active()) {
    std::string text;
    m_xChannel.GetErrorText(text, -1000);
    EXPECT_EQ(text, "An error occured during communication.\n\nError:\t\t-1000\nMessage:\t0123,0,4\n");
  }
}

// With no resource module the texts cannot be loaded, and GetErrorText leaves the string exactly
// as it was handed in.
TEST_F(ChannelTest, MissingTextsLeaveTheTextAsHandedIn) {
  qt40::SetCurrentResourceModule(nullptr);
  for (int status : {-7, -6, -3, -105}) {
    std::string text = "handed in";
    m_xChannel.GetErrorText(text, status);
    EXPECT_EQ(text, "handed in") << status;
  }
}

// Noting EACCES stores a hint that is appended on its own line after the port-not-available text.
// Noting errno 0 clears the hint again.
TEST_F(ChannelTest, PortNotAvailableCarriesThePermissionHint) {
  qt40::NotePortOpenError("/nonexistent/ttyQT40", EACCES);
  const std::string hint = qt40::LastPortErrorText();
  ASSERT_FALSE(hint.empty());
  std::string text;
  m_xChannel.GetErrorText(text, -6);
  EXPECT_EQ(text, std::string(kPortNotAvailable) + "\n" + hint);
  qt40::NotePortOpenError("/nonexistent/ttyQT40", 0);
  m_xChannel.GetErrorText(text, -6);
  EXPECT_EQ(text, kPortNotAvailable);
}

TEST_F(ChannelTest, ShowErrorShowsOneExclamationBoxForAFailureOnly) {
  m_xChannel.ShowError(0);
  EXPECT_TRUE(m_xFrontEnd.boxes.empty());
  m_xChannel.ShowError(-7);
  ASSERT_EQ(m_xFrontEnd.boxes.size(), 1u);
  EXPECT_EQ(m_xFrontEnd.boxes[0].text, kNoConnection);
  EXPECT_EQ(m_xFrontEnd.boxes[0].style, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
}

// At 19200 the port query returns 0, so the channel closes handle 3 and reopens the same port at
// 9600. The open arguments are baud, data bits, 1 and timeout. The Baudrate field keeps 19200, and
// no box is shown.
TEST_F(ChannelTest, IsoOpenFallsBackTo9600WhenThePortQueryRefuses) {
  m_xChannel.Port = "COM3";
  m_xChannel.Baudrate = 19200;
  Fake().isoQueryResult = 0;
  EXPECT_EQ(m_xChannel.Open().Status(), 0);
  ASSERT_EQ(Fake().Functions(), (Calls{"IsoOpenNamed", "IsoPortQueryNamed", "IsoClose", "IsoOpenNamed"}));
  EXPECT_EQ(Fake().calls[0].args, (Args{19200, 7, 1, 2000}));
  EXPECT_EQ(Fake().calls[2].args, (Args{3}));
  EXPECT_EQ(Fake().calls[3].args, (Args{9600, 7, 1, 2000}));
  for (size_t i : {0, 1, 3}) EXPECT_EQ(Fake().calls[i].text, "COM3") << Fake().calls[i].function;
  EXPECT_EQ(m_xChannel.Baudrate, 19200);
  EXPECT_TRUE(m_xFrontEnd.boxes.empty());
  // The channel holds the handle of the second open.
  ResetFake();
  // The driver would now hand out 8, but the transfer still uses 3: the channel keeps the handle
  // of its second open.
  Fake().isoHandle = 8;
  std::string answer;
  m_xChannel.Request("23,0,4", answer, -1);
  ASSERT_EQ(Fake().Functions(), Calls{"IsoTransfer"});
  EXPECT_EQ(Fake().calls[0].args[0], 3);
}

TEST_F(ChannelTest, IsoOpenKeepsTheSpeedWhenNoFallBackIsNeeded) {
  struct {
    int16_t baud;
    int16_t query;
  } cases[] = {{9600, 0}, {19200, 1}};
  for (const auto& c : cases) {
    ResetFake();
    m_xChannel.Baudrate = c.baud;
    Fake().isoQueryResult = c.query;
    EXPECT_EQ(m_xChannel.Open().Status(), 0);
    EXPECT_EQ(Fake().Functions(), (Calls{"IsoOpenNamed", "IsoPortQueryNamed"})) << c.baud;
  }
}

// When the first open fails, its status is returned without a box. When the fallback reopen fails,
// one exclamation box shows port-not-available and the driver's -9 is returned.
TEST_F(ChannelTest, IsoOpenFailures) {
  Fake().isoOpenResults = {-6};
  EXPECT_EQ(m_xChannel.Open().Status(), -6);
  EXPECT_EQ(Fake().Functions(), Calls{"IsoOpenNamed"});
  EXPECT_TRUE(m_xFrontEnd.boxes.empty());

  // The fall-back open fails: its own message and the driver's status.
  ResetFake();
  m_xChannel.Baudrate = 4800;
  Fake().isoQueryResult = 0;
  Fake().isoOpenResults = {0, -9};
  EXPECT_EQ(m_xChannel.Open().Status(), -9);
  ASSERT_EQ(m_xFrontEnd.boxes.size(), 1u);
  EXPECT_EQ(m_xFrontEnd.boxes[0].text, kPortNotAvailable);
  EXPECT_EQ(m_xFrontEnd.boxes[0].style, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
}

// Baudrate and TimeOut of -1 reach the ISO driver as 65535. The Modbus driver gets baud 65535 but
// a time-out of -1.
TEST_F(ChannelTest, SixteenBitFieldsReachTheDriversWithoutSign) {
  m_xChannel.Baudrate = -1;
  m_xChannel.TimeOut = -1;
  m_xChannel.Open();
  EXPECT_EQ(Fake().calls[0].args, (Args{65535, 7, 1, 65535}));

  ResetFake();
  m_xChannel.ComType = 1;
  m_xChannel.DataBits = 8;
  EXPECT_EQ(m_xChannel.Open().Status(), 0);
  // The time-out alone keeps its sign on the way to the Modbus driver.
  EXPECT_EQ(Fake().calls[0].args, (Args{65535, 2, 8, 1, 1, -1}));
  // The channel holds the driver's handle.
  EXPECT_EQ(m_xChannel.Close().Status(), 0);
  EXPECT_EQ(Fake().calls.back().args, (Args{7}));
}

// The Modbus open arguments are baud, 2, data bits, 1, the flag and timeout. Open passes flag 1
// and OpenWithoutRepeats passes 0. A handle of 0 from the driver counts as a failed open, reported
// as -6 without a box.
TEST_F(ChannelTest, ModbusOpenPassesThePortByNameAndTheFlagOfTheOpen) {
  m_xChannel.ComType = 1;
  m_xChannel.Port = "SIM";
  m_xChannel.Baudrate = 19200;
  m_xChannel.DataBits = 8;
  EXPECT_EQ(m_xChannel.Open().Status(), 0);
  ASSERT_EQ(Fake().Functions(), Calls{"FcOpenNamedPort"});
  EXPECT_EQ(Fake().calls[0].text, "SIM");
  EXPECT_EQ(Fake().calls[0].args, (Args{19200, 2, 8, 1, 1, 2000}));

  EXPECT_EQ(m_xChannel.Close().Status(), 0);
  ResetFake();
  m_xChannel.Port = "COM4";
  Fake().fcHandle = 0;
  EXPECT_EQ(m_xChannel.OpenWithoutRepeats().Status(), -6);
  ASSERT_EQ(Fake().Functions(), Calls{"FcOpenNamedPort"});
  EXPECT_EQ(Fake().calls[0].text, "COM4");
  EXPECT_EQ(Fake().calls[0].args, (Args{19200, 2, 8, 1, 0, 2000}));
  EXPECT_TRUE(m_xFrontEnd.boxes.empty());
}

// A Modbus close with no handle makes no driver call. A close returning 0x2008 maps to -7 and
// keeps the handle. An ISO close always calls the driver, passing 65535 when no handle is held.
TEST_F(ChannelTest, Close) {
  // Modbus without a port: nothing to do.
  m_xChannel.ComType = 1;
  EXPECT_EQ(m_xChannel.Close().Status(), 0);
  EXPECT_TRUE(Fake().calls.empty());

  // A failed close keeps the handle and reports the mapped status.
  OpenOverFake(m_xChannel, 5);
  Fake().fcCloseResult = 0x2008;
  EXPECT_EQ(m_xChannel.Close().Status(), -7);
  EXPECT_TRUE(m_xChannel.IsOpen());
  Fake().fcCloseResult = 0;
  EXPECT_EQ(m_xChannel.Close().Status(), 0);
  ASSERT_EQ(Fake().Functions(), (Calls{"FcClosePort", "FcClosePort"}));
  for (const CDriverCall& call : Fake().calls) EXPECT_EQ(call.args, (Args{5}));
  EXPECT_FALSE(m_xChannel.IsOpen());

  // ISO 1745 always asks the driver, even without a handle.
  ResetFake();
  m_xChannel.ComType = 0;
  Fake().isoCloseResult = -9;
  EXPECT_EQ(m_xChannel.Close().Status(), -9);
  EXPECT_EQ(Fake().Functions(), Calls{"IsoClose"});
  EXPECT_EQ(Fake().calls[0].args, (Args{65535}));
  EXPECT_FALSE(m_xChannel.IsOpen());
}

// The destructor closes the ISO handle first, then the Modbus one, and ISO handle 0 counts as
// held. A channel that was never opened makes no call at all, unlike the ISO Close shown above.
TEST_F(ChannelTest, DestructorClosesWhateverIsHeld) {
  {
    CCommunication channel;
    channel.ComType = 1;
    OpenOverFake(channel, 9);
    channel.ComType = 0;
    OpenOverFake(channel, 0);
  }
  EXPECT_EQ(Fake().Functions(), (Calls{"IsoClose", "FcClosePort"}));
  EXPECT_EQ(Fake().calls[0].args, (Args{0}));
  EXPECT_EQ(Fake().calls[1].args, (Args{9}));

  ResetFake();
  { CCommunication idle; }
  EXPECT_TRUE(Fake().calls.empty());
}

}  // namespace
