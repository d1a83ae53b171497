// The identity texts of the info view.

#include <gtest/gtest.h>

#include "platform/ResourceSource.h"
#include "project/InfoFormat.h"
#include "project/MU50Project.h"
#include "tests/support/ResBuilder.h"

using namespace qt40::project;

namespace {

using qt40test::CResBuilder;

// Each row gives one op version with its hardware and software inputs and the three expected
// texts. Versions 21, 25, 30 and 31 expect hardware codes starting "MU50-", while 0, 3, 5 and 20
// expect "6285-". Only 30 and 31 expect software codes starting "TQX-". The op text is "1" for
// both 21 and 31, but "20" for 20.
TEST(InfoFormat, CodesByGeneration) {
  struct Case {
    int v, h, a, n, s;
    const char *hw, *sw, *op;
  } cases[] = {
      {31, 1203, 456, 7384, 1234, "MU50-212-03450", "TQX-7384-1234", "1"},
      {25, 6510, 0, 7384, 7, "MU50-165-10000", "7539-846-38407", "5"},
      {3, 6300, 0, 12345, 7, "6285-363-00001", "7539-846-34507", "3"},
      {20, 6300, 0, 1, 2, "6285-363-00001", "7539-846-00102", "20"},
      {30, 0, 0, 0, 0, "MU50-200-00000", "TQX-0000-0000", "0"},
      {0, 0, 0, 0, 0, "6285-300-00001", "7539-846-00000", "0"},
      {5, 12345, 0, 0, 0, "6285-3123-45001", "7539-846-00000", "5"},
      {21, 6510, 0, 0, 0, "MU50-165-10000", "7539-846-00000", "1"},
  };
  for (const Case& c : cases) {
    // Streaming c.v labels a failing row by its op version, because the rows carry no names.
    EXPECT_EQ(FormatHwCode(c.v, c.h, c.a), c.hw) << c.v;
    EXPECT_EQ(FormatSwCode(c.v, c.n, c.s), c.sw) << c.v;
    EXPECT_EQ(FormatOpVersion(c.v), c.op) << c.v;
  }
}

TEST(InfoFormat, ColumnsAndPasswordTexts) {
  CResBuilder fixture;
  // These ids are registered so that the password texts of FormatInfoColumn resolve to known
  // words.
  fixture.AddString(62350, "yes");
  fixture.AddString(62351, "no");
  fixture.AddString(62364, "yes (equality)");
  auto module = fixture.Build();
  ASSERT_TRUE(module);
  qt40::SetCurrentResourceModule(module.get());

  CMU50Project project;
  project.m_nOpVersion = 31;
  project.m_nHwNumber = 1203;
  project.m_nHwVariant = 456;
  project.m_nSwNumber = 7384;
  project.m_nSwVersion = 1234;
  CInfoColumn column = FormatInfoColumn(project, true, true);
  EXPECT_EQ(column.hwCode, "MU50-212-03450");
  EXPECT_EQ(column.swCode, "TQX-7384-1234");
  EXPECT_EQ(column.opVersion, "1");
  // A project whose password state was never set shows the "no" text.
  EXPECT_EQ(column.password, "no");

  // With state 2, the equality text appears only when the flag is set and the third argument is
  // true; otherwise the plain "yes" appears.
  project.m_nPasswordState = 2;
  project.m_bSamePasswordOnly = 1;
  EXPECT_EQ(FormatInfoColumn(project, true, true).password, "yes (equality)");
  EXPECT_EQ(FormatInfoColumn(project, true, false).password, "yes");
  project.m_bSamePasswordOnly = 0;
  EXPECT_EQ(FormatInfoColumn(project, true, true).password, "yes");

  // With false as the second argument, the four texts together come to sixteen dashes in place of
  // any project data.
  column = FormatInfoColumn(project, false, true);
  EXPECT_EQ(column.hwCode + column.swCode + column.opVersion + column.password, "----------------");
  // The module is destroyed when this test's scope ends, so the current pointer is reset to keep
  // later tests from reaching it.
  qt40::SetCurrentResourceModule(nullptr);
}

}  // namespace
