// The option texts of mu50sim and QT40_SIM_OPTIONS.
#include <gtest/gtest.h>

#include "sim/SimDevice.h"
#include "sim/SimOptions.h"

namespace {

// A fault text is kind, '@' and request number, with an optional "xN" repeat count (default 1)
// and, for exception, ":code" (default 6); request 0, a count of 0, a missing or trailing part, an
// unknown kind or a non-numeric code are refused.
TEST(SimOptions, FaultTexts) {
  using mu50::FaultKind;
  struct CCase {
    const char* text;
    bool ok;
    FaultKind kind;
    int at, count, code;
  };
  const CCase cases[] = {
      {"no-answer@3", true, FaultKind::NoAnswer, 3, 1, 6},
      {"nak@1", true, FaultKind::Nak, 1, 1, 6},
      {"bad-bcc@2x3", true, FaultKind::BadBcc, 2, 3, 6},
      {"exception@4", true, FaultKind::ModbusException, 4, 1, 6},
      {"exception:7@4", true, FaultKind::ModbusException, 4, 1, 7},
      {"nak@0", false}, {"nak", false}, {"nak@", false}, {"oops@2", false},
      {"bad-bcc@2x0", false}, {"exception:x@1", false}, {"nak@2y", false},
  };
  for (const CCase& c : cases) {
    // The fault starts as its default, so a refused text must leave its kind at None.
    mu50::CFault fault;
    std::string error;
    ASSERT_EQ(mu50::ParseFault(c.text, fault, error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      EXPECT_EQ(fault.kind, FaultKind::None) << "a refused text changes nothing";
      continue;
    }
    EXPECT_EQ(fault.kind, c.kind) << c.text;
    EXPECT_EQ(fault.atRequest, c.at) << c.text;
    EXPECT_EQ(fault.count, c.count) << c.text;
    EXPECT_EQ(fault.exceptionCode, c.code) << c.text;
  }
}

// One argument list fills both the serve options and the device, and options it does not name keep
// their defaults; op-version 4 with software 7384 gives 24, as in the normalisation table.
TEST(SimOptions, SetUpDeviceAndLine) {
  mu50::CSimDevice device;
  mu50::CServeOptions options;
  std::string error;
  ASSERT_TRUE(mu50::ConfigureFromArgs(device, options,
                                      {"--address", "7", "--baud", "19200", "--op-version", "4",
                                       "--sw-number", "7384", "--hw-variant", "1000", "--password",
                                       "abc", "--attempts", "5", "--blocks", "3", "--fault",
                                       "nak@2", "--pace", "--turnaround", "7", "--log"},
                                      error))
      << error;
  EXPECT_EQ(options.address, 7);
  EXPECT_EQ(options.baud, 19200);
  EXPECT_TRUE(options.pace);
  EXPECT_EQ(options.turnaroundMs, 7);
  EXPECT_TRUE(options.log);
  EXPECT_EQ(options.fault.kind, mu50::FaultKind::Nak);
  EXPECT_EQ(device.Identity().rawOpVersion, 4);
  EXPECT_EQ(device.Identity().hwVariant, 1000);
  EXPECT_EQ(device.Identity().ident21, mu50::CSimIdentity{}.ident21) << "untouched values keep their defaults";
  EXPECT_EQ(device.OpVersion(), 24);
  EXPECT_EQ(device.Password().password, "abc");
  EXPECT_EQ(device.Password().state, 2) << "a password protects the device";
  EXPECT_EQ(device.Password().attemptsAllowed, 5);
  EXPECT_EQ(device.Execute("B4,3,0").text.substr(0, 9), "B4,3,0=24");

  // Each list must fail with a message: address 100, a fault without '@', a 17-character password,
  // an unknown option. The device and options from the run above are reused, so only the result
  // and the message are checked.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--address", "100"},
                                       {"--fault", "nak"},
                                       {"--password", "seventeen-chars-x"},
                                       {"--unknown"}}) {
    EXPECT_FALSE(mu50::ConfigureFromArgs(device, options, bad, error)) << bad[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
