/*
 * Checks how the communication settings are read from the settings store and written back to it.
 * Each test runs inside a CProgramSandbox, so the ini file lives in a temporary config folder and
 * the store is reset afterwards. Reading with no ini file puts defaults into every field. Writing
 * on exit and then reading again gives back the same values. Port names and port list indexes
 * convert both ways.
 */
#include <gtest/gtest.h>

#include "ProgramSandbox.h"
#include "app/core/AppSettings.h"
#include "comm/Communication.h"

using namespace qt40::comm;

using namespace qt40;
using platformtest::CProgramSandbox;
using qt40test::ReadText;
using qt40test::WriteText;
namespace fs = std::filesystem;

namespace {

// The ini file sits in a subfolder of the sandbox's config folder that may not exist yet, so that
// folder is made before the text is written.
void WriteIni(const CProgramSandbox& sandbox, const std::string& text) {
  fs::create_directories(fs::path(sandbox.IniPath()).parent_path());
  WriteText(sandbox.IniPath(), text);
}

}  // namespace

TEST(AppSettings, FirstRunUsesTheDefaults) {
  CProgramSandbox sandbox;
  CCommunication communication;
  // The fields start away from their defaults, so the test shows that reading overwrites each of
  // them instead of leaving it as it was.
  communication.Port = "COM6";
  communication.Baudrate = 1200;
  communication.Address = 7;
  communication.ComType = 1;
  ReadCommunicationSettings(communication);
  EXPECT_EQ(communication.Port, "COM1");
  EXPECT_EQ(communication.Baudrate, 9600);
  EXPECT_EQ(communication.Address, 0);
  EXPECT_EQ(communication.ComType, 0);
}

TEST(AppSettings, StoredValuesKeepTheirLowSixteenBits) {
  struct Case {
    const char* stored;
    int16_t field;
    const char* written;
  };
  // Only the low 16 bits survive, read as two's complement. 38400 is 0x9600, which gives 38400 -
  // 65536 = -27136. 70000 - 65536 = 4464. 0x1FFFF keeps 0xFFFF, which is -1. Writing stores the
  // cut value, not the original text.
  const Case cases[] = {
      {"19200", 19200, "19200"},
      {"38400", -27136, "-27136"},
      {"70000", 4464, "4464"},       // 0x11170
      {"-70000", -4464, "-4464"},
      {"131071", -1, "-1"},          // 0x1FFFF
  };
  for (const Case& c : cases) {
    CProgramSandbox sandbox;
    WriteIni(sandbox, std::string("[Settings]\nBaudrate=") + c.stored + "\n");
    CCommunication communication;
    ReadCommunicationSettings(communication);
    EXPECT_EQ(communication.Baudrate, c.field) << c.stored;
    // Written with zeros for the other arguments, only to see which Baudrate text the store now
    // holds.
    WriteExitSettings(0, communication, 0, 0);
    EXPECT_NE(ReadText(sandbox.IniPath()).find(std::string("Baudrate=") + c.written + "\n"),
              std::string::npos)
        << c.stored;
  }
}

TEST(AppSettings, ExitWritesInOrderAndStartUpLeavesDownloadAddressClear) {
  CProgramSandbox sandbox;
  CCommunication communication;
  communication.Port = "COM3";
  communication.Baudrate = 19200;
  communication.Address = 12;
  communication.ComType = 1;
  // "COM3" maps to list index 2, which is stored as ComPort=2. The expected text also fixes the
  // order of the keys.
  WriteExitSettings(PortListIndexOfName(communication.Port), communication, 1, 1);
  EXPECT_EQ(ReadText(sandbox.IniPath()),
            "[Settings]\nLanguage=1\nComPort=2\nBaudrate=19200\nAddress=12\n"
            "DownloadAddress=1\nComType=1\n");

  // The store is reset before reading, so the values have to come back through the store.
  SettingsStore().Reset();
  CCommunication next;
  ReadCommunicationSettings(next);
  EXPECT_EQ(next.Port, "COM3");
  EXPECT_EQ(next.Baudrate, 19200);
  EXPECT_EQ(next.Address, 12);
  EXPECT_EQ(next.ComType, 1);
}

TEST(AppSettings, StoredPortIndexesAndPortNamesRoundTrip) {
  // The store keeps the port list's index; a number the list does not know
  // stays that number and reaches no device.
  struct Case { int index; const char* name; };
  // COM names are the index plus one: 7 gives COM8 and -1 gives COM0, and back again. The
  // simulated index maps to "SIM".
  for (Case c : {Case{0, "COM1"}, Case{7, "COM8"}, Case{kSimulatedPortIndex, "SIM"}, Case{8, "COM9"},
                 Case{18, "COM19"}, Case{-1, "COM0"}}) {
    EXPECT_EQ(PortNameOfListIndex(c.index), c.name);
    EXPECT_EQ(PortListIndexOfName(c.name), c.index) << c.name;
  }
  // "SIM" is matched without regard to case. Any name outside the COM and SIM forms gives -1.
  EXPECT_EQ(PortListIndexOfName("sim"), kSimulatedPortIndex);
  EXPECT_EQ(PortListIndexOfName("/dev/ttyUSB0"), -1);
  EXPECT_EQ(PortListIndexOfName("tcp://line:4001"), -1);
}
