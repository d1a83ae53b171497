// backup --lines: the lines of a scheduled backup read from an INI file, each
// with its own settings, and the files that are none.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/ExitStatus.h"
#include "tests/support/ChildProcess.h"

using namespace qt40test;
using namespace qt40::cli;

// Two simulated lines are set up, an ISO 1745 line whose device at 9 needs "secret" and a Modbus
// line at 19200. The INI file gives each section its own port, protocol and addresses, and hall-2
// also its own baud, timeout and gap.
TEST(LinesFile, EachLineIsBackedUpWithItsOwnSettings) {
  CTempFolder folder;
  CSimProcess iso({"--devices", "3,9:secret"});
  CSimProcess modbus({"--protocol", "modbus", "--devices", "4", "--baud", "19200"});
  ASSERT_FALSE(iso.Path().empty());
  ASSERT_FALSE(modbus.Path().empty());
  WriteText(folder.File("pw"), "secret\n");
  WriteText(folder.File("plant.lines"),
            "[hall-1]\nport=" + iso.Path() + "\nprotocol=iso1745\naddresses=1-9\npassword-file=" + folder.File("pw") +
                "\n\n[hall-2]\nport=" + modbus.Path() +
                "\nprotocol=modbus\nbaud=19200\naddresses=1-5\ntimeout=150\ngap=8\n");
  CRunResult r = RunQt40({"backup", "--lines", folder.File("plant.lines"), folder.File("files")}, folder);
  ASSERT_EQ(r.exitStatus, kExitOk) << r.err;
  std::istringstream out(r.out);
  int saved = 0;
  // Counts the output lines with a saved status. Three means both ISO devices were saved, the
  // protected one through its section's password-file, and the Modbus device at 4 as well.
  for (std::string line; std::getline(out, line);) saved += line.find("\tsaved\t") != std::string::npos;
  EXPECT_EQ(saved, 3) << r.out;
}

TEST(LinesFile, AFileThatIsNoneIsRefusedBeforeAnyLineIsTouched) {
  CTempFolder folder;
  struct CCase {
    const char* text;  // nullptr: no file at all
    int exitStatus;
    const char* message;
  };
  // Each case pairs a file text with the expected exit status and a fragment the error output must
  // contain. The last case's fragment is empty and matches any output, so it checks only the
  // status.
  const CCase cases[] = {
      {nullptr, kExitFile, "cannot be read"},
      {"", kExitUsage, "names no line"},
      {"[a]\nprotocol=modbus\n", kExitUsage, "has no port"},
      {"[a]\nport=SIM\nspeed=9600\n", kExitUsage, "no such key"},
      {"[a]\nport=SIM\nprotocol=rtu\n", kExitUsage, "protocol must be"},
      {"[a]\nport=SIM\ntimeout=5\n", kExitUsage, "timeout must be"},
      {"[a]\nport=SIM\naddresses=1-200\n", kExitUsage, ""},
  };
  for (const CCase& c : cases) {
    const std::string path = folder.File("bad.lines");
    // The previous case's file is removed first so that the nullptr case runs against a path that
    // does not exist.
    std::remove(path.c_str());
    if (c.text) WriteText(path, c.text);
    CRunResult r = RunQt40({"backup", "--lines", path, folder.File("files")}, folder);
    EXPECT_EQ(r.exitStatus, c.exitStatus) << (c.text ? c.text : "(none)") << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Neither --lines nor --port is given, so backup has no line to work on and is refused as a
  // usage error.
  CRunResult none = RunQt40({"backup", folder.File("files")}, folder);
  EXPECT_EQ(none.exitStatus, kExitUsage) << none.err;
}
