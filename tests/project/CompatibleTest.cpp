// The operating-version check against the compatibility table of the
// current resource module.

#include <gtest/gtest.h>

#include <cstdlib>

#include "comm/Communication.h"
#include "platform/ResourceModule.h"
#include "platform/ResourceSource.h"
#include "project/MU50.h"
#include "tests/support/BinDir.h"
#include "tests/support/ResBuilder.h"

using namespace qt40::comm;
using namespace qt40::project;

namespace {

using qt40test::CResBuilder;

// One comparison: the file's and the device's operating versions, the file's structure records,
// and the result IsCompatible must give.
struct Case {
  int fileVersion, deviceVersion;
  std::vector<std::string> structure;
  bool compatible;
};

// The same cases run against the fixture table and against the table inside the built module, so
// the fixture must agree with the real table for every case listed.
const Case kCases[] = {
    {2, 5, {"B4,1,0=1,0", "B4,2,0=17,0"}, false},  // type 17: revision 0 against 1
    {2, 5, {"B4,1,0=1,0"}, true},                  // type 1: revision 2 in both
    {5, 7, {"B4,1,0=1", "B4,2,0=1"}, true},
    {6, 8, {"B4,1,0=17"}, false},                  // type 17: revisions 2 and 4
    {12, 1, {"B4,1,0=1"}, false},                  // the file's column holds no revision
    {1, 12, {"B4,1,0=0", "B4,2,0=1", "B4,3,0=17", "B4,4,0=255"}, true},
    {21, 22, {"B4,1,0=104"}, false},
    {21, 22, {"B4,1,0=1"}, true},
    {3, 4, {"B4,1,0"}, false},                     // no type at all
    {3, 4, {"B4,1,0=256"}, false},
    {3, 4, {"B4,1,0=-1"}, false},
    {7, 7, {"B4,1,0=256", "garbage"}, true},       // equal versions: no table consulted
    {3, 4, {}, true},
    {40, 1, {"B4,1,0=1"}, false},                  // versions without a column
    {1, 40, {"B4,1,0=1"}, true},
    {1, 0, {"B4,1,0=1"}, true},
    {1, 9, {"B4,1,0=1"}, false},
};

void RunCases(const char* what) {
  CCommunication channel;  // never opened: the check reads the table only
  for (const Case& c : kCases) {
    // A fresh CMU50 for each case, so nothing from an earlier check carries over.
    CMU50 mu50(channel);
    mu50.m_fileProject.m_nOpVersion = c.fileVersion;
    mu50.m_deviceProject.m_nOpVersion = c.deviceVersion;
    mu50.m_fileProject.m_structure = c.structure;
    EXPECT_EQ(mu50.IsCompatible(), c.compatible)
        << what << ": file " << c.fileVersion << ", device " << c.deviceVersion;
  }
}

// A table with the rows of types 1, 17 and 104 as the device generations have them.
std::vector<uint8_t> FixtureTable() {
  // 8192 bytes are 256 rows of 32 bytes, indexed by the type read from a structure record. A table
  // one byte shorter counts as missing, as the last test shows.
  std::vector<uint8_t> table(8192, 0);
  for (int t = 0; t < 256; ++t) {
    // Every row first gets 0xFF in columns 9 to 31, except columns 20 and 21, which stay 0. Rows 1
    // and 17 then get their first nine columns and columns 20 and 21 set; row 104 gets column 21
    // only.
    for (int c = 9; c < 32; ++c) table[32 * t + c] = c == 20 || c == 21 ? 0 : 0xFF;
  }
  const uint8_t type1[] = {1, 2, 2, 2, 2, 2, 2, 2, 2};
  const uint8_t type17[] = {0, 0, 0, 0, 1, 2, 3, 4, 4};
  for (int c = 0; c < 9; ++c) {
    table[32 + c] = type1[c];
    table[32 * 17 + c] = type17[c];
  }
  table[32 + 20] = table[32 + 21] = table[32 * 17 + 20] = table[32 * 17 + 21] = 21;
  table[32 * 104 + 21] = 21;
  return table;
}

class CompatibleTest : public ::testing::Test {
protected:
  // Clears the current module after each test, because the module a test built is freed when its
  // body ends and no later test may see that pointer.
  void TearDown() override { qt40::SetCurrentResourceModule(nullptr); }
};

TEST_F(CompatibleTest, TableCases) {
  CResBuilder fixture;
  // The table is stored as USER data named OPVERCMP, the entry the compatibility check reads.
  fixture.AddData("OPVERCMP", "USER", FixtureTable());
  auto module = fixture.Build();
  ASSERT_TRUE(module);
  qt40::SetCurrentResourceModule(module.get());
  RunCases("fixture");
}

TEST_F(CompatibleTest, TableOfTheResourceModule) {
  auto module = qt40::CResourceModule::Load(qt40test::BinFile("QT40L2g.so"));
  // Skips instead of failing when the module is absent; the fixture test still covers the same
  // cases.
  if (!module) GTEST_SKIP() << "QT40L2g.so is not built";
  qt40::SetCurrentResourceModule(module.get());
  RunCases("QT40L2g.so");
}

TEST_F(CompatibleTest, MissingOrShortTableRefusesDifferentVersions) {
  CCommunication channel;
  CMU50 mu50(channel);
  mu50.m_fileProject.m_nOpVersion = 5;
  mu50.m_deviceProject.m_nOpVersion = 7;
  EXPECT_FALSE(mu50.IsCompatible());  // no module at all

  CResBuilder withoutTable;
  // A module holding only OPVERINF has no OPVERCMP table, so different versions are refused.
  withoutTable.AddData("OPVERINF", "USER", std::vector<uint8_t>(64, 0));
  auto module = withoutTable.Build();
  ASSERT_TRUE(module);
  qt40::SetCurrentResourceModule(module.get());
  EXPECT_FALSE(mu50.IsCompatible());

  CResBuilder shortTable;
  // One byte short of 8192 also counts as no table.
  shortTable.AddData("OPVERCMP", "USER", std::vector<uint8_t>(8191, 0));
  auto shortModule = shortTable.Build();
  ASSERT_TRUE(shortModule);
  qt40::SetCurrentResourceModule(shortModule.get());
  EXPECT_FALSE(mu50.IsCompatible());

  // Equal versions pass even with the short table, since no table is read for them.
  mu50.m_deviceProject.m_nOpVersion = 5;
  EXPECT_TRUE(mu50.IsCompatible());
}

}  // namespace
