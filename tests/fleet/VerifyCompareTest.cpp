// What counts as a difference between a project and the device it was
// written to, for each kind of text and both protocols.
#include <gtest/gtest.h>

#include <sstream>

#include "fleet/VerifyCompare.h"
#include "project/MU50Project.h"

using namespace qt40::project;

using namespace qt40::fleet;

namespace {

struct CTextCase {
  const char* name;
  bool modbus;
  const char* inProject;  // a text of the system (or extended) list
  const char* onDevice;   // what the upload read for it
  bool differ;
};

}  // namespace

TEST(VerifyCompare, TextsAsTheLinkReadsThemBack) {
  const CTextCase cases[] = {
      {"a float respelt by the Modbus read", true, "31,4,1=4.5", "31,4,1=4.500", false},
      {"a float that is another value", true, "31,4,1=4.5", "31,4,1=4.250", true},
      {"a float rounded to the three decimals of the read", true, "23,4,0=0.12345", "23,4,0=0.123", false},
      {"ISO 1745 carries the text itself", false, "31,4,1=4.5", "31,4,1=4.500", true},
      {"a register holds 16 bits", true, "74,0,35=40000", "74,0,35=-25536", false},
      {"a register value with sign and zeros", true, "74,0,35=+05", "74,0,35=5", false},
      {"a block text travels unchanged", true, "B2,0,85=85,0,1,1", "B2,0,85=85,0,1,2", true},
      {"the upload's 72=0 is 3", false, "72,0,35=0", "72,0,35=3", false},
  };
  for (const CTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    CMU50Project file;
    CMU50Project device;
    device.m_nOpVersion = file.m_nOpVersion = 31;
    // The block parameters 31,n,1 and 23,n,0 live in the extended list.
    const std::string text = c.inProject;
    const bool extended = text.rfind("31,", 0) == 0 || text.rfind("23,", 0) == 0;
    CProjectEntry CMU50Project::*list = extended ? &CMU50Project::m_paramsExtended : &CMU50Project::m_paramsSystem;
    (file.*list).push_back(c.inProject);
    (device.*list).push_back(c.onDevice);
    std::ostringstream out;
    EXPECT_EQ(WriteVerifyDiff(out, file, device, {true, c.modbus, false}), c.differ) << out.str();
  }
}

TEST(VerifyCompare, WhatTheDownloadDoesNotWriteIsNotCompared) {
  CMU50Project file;
  file.m_paramsSystem = {"B2,0,85=85,0,1,1", "72,0,35=1", "73,0,35=3", "74,0,35=0", "76,0,35=5"};
  file.m_nHwNumber = 1203;  // the identity is the device's own
  file.m_bSamePasswordOnly = 1;
  CMU50Project device;
  device.m_nOpVersion = 4;  // takes no B2,0,85 and no 76..78
  device.m_paramsSystem = {"B2,0,85=85,0,9,9", "72,0,35=9", "73,0,35=9", "74,0,35=0"};
  std::ostringstream out;
  EXPECT_FALSE(WriteVerifyDiff(out, file, device, {false, false, false})) << out.str();
  EXPECT_TRUE(WriteVerifyDiff(out, file, device, {true, false, false}));
  EXPECT_EQ(out.str(), "[paramsSystem] 3 | 3 texts\n- 72,0,35=1\n+ 72,0,35=9\n- 73,0,35=3\n+ 73,0,35=9\n");
}

TEST(VerifyCompare, PasswordSettingsOnlyWhenTheProjectHasAPassword) {
  CMU50Project file;
  CMU50Project device;
  device.m_nPasswordState = 2;
  device.m_nPasswordMode = 1;
  std::ostringstream out;
  EXPECT_FALSE(WriteVerifyDiff(out, file, device, {})) << "a project without password writes none";
  file.m_nPasswordState = 2;
  file.m_nPasswordMode = 1;
  file.m_strProjectPassword = "Geheim12";
  device.m_strProjectPassword = "Geheim12";
  device.m_nPasswordState = 1;  // unlocked at the moment: the same password
  EXPECT_FALSE(WriteVerifyDiff(out, file, device, {})) << out.str();
  device.m_nPasswordMode = 0;
  EXPECT_TRUE(WriteVerifyDiff(out, file, device, {}));
  EXPECT_NE(out.str().find("passwordMode (21,0,4): 1 | 0"), std::string::npos) << out.str();
}
