// Reading values out of device answers.

#include <gtest/gtest.h>

#include "project/AnswerValue.h"

using namespace qt40::project;

namespace {

// The code is looked for anywhere before '=', even inside a longer number as in 121=5. A signed
// integer is read up to the first non-digit, so -3,4 gives -3. A missing number, another code or
// letters give 0, and an overflow clamps to INT_MAX.
TEST(AnswerValue, CodeFollowedByEquals) {
  struct Case {
    const char* answer;
    const char* code;
    int value;
  } cases[] = {
      {"21=12", "21", 12}, {"x21= 7", "21", 7}, {"21=", "21", 0}, {"22=5", "21", 0},
      {"23=abc", "23", 0}, {"21=-3,4", "21", -3}, {"121=5", "21", 5},
      {"21=99999999999", "21", 2147483647}, {"21=+8", "21", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(GetAnswerValue(c.answer, c.code), c.value) << c.answer;
}

// The second argument is returned when nothing stands before '=', when there is no '=', or when no
// number follows it.
TEST(AnswerValue, ValuesAfterEquals) {
  EXPECT_EQ(GetValueAfterEquals("B4,5,0=93,0,0,0,0,0,0"), 93);
  EXPECT_EQ(GetValueAfterEquals("=93", -1), -1);  // nothing before "="
  EXPECT_EQ(GetValueAfterEquals("B4,5,0", -1), -1);
  EXPECT_EQ(GetValueAfterEquals("B4,5,0=x", -1), -1);
  // Reads the seventh comma-separated value after '='. Six values give 0, and a space before the
  // number is accepted.
  EXPECT_EQ(GetSeventhValue("B4,3,0=0,0,0,0,0,0,17"), 17);
  EXPECT_EQ(GetSeventhValue("B4,3,0=0,0,0,0,0,17"), 0);
  EXPECT_EQ(GetSeventhValue("B4,3,0=0,0,0,0,0,0, 9,1"), 9);
}

// An answer counts as empty when its second and third values after '=' are 0 or missing. Values
// from the fourth on are ignored, and text that cannot be read counts as empty.
TEST(AnswerValue, EmptyRecord) {
  struct Case {
    const char* answer;
    bool empty;
  } cases[] = {
      {"B2,5,85=1,0,0", true},  {"B2,5,85=1,0,1", false}, {"B2,5,85=1,2,0", false},
      {"B2,5,85=1,0", true},    {"B2,5,85=1,4", false},   {"B2,5,85=1", true},
      {"garbage", true},        {"B2,5,85=7,0,0,9,9", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsEmptyRecord(c.answer), c.empty) << c.answer;
}

TEST(AnswerValue, RequestAddressAndSlotNumber) {
  std::string answer = "31=5";
  // Replaces the text before '=' with the given address. A one-character answer without '=' stays
  // unchanged.
  SetRequestAddress(answer, "31,7,1");
  EXPECT_EQ(answer, "31,7,1=5");
  // Assigned as one character: GCC 12 at -O3 warns falsely (-Wrestrict)
  // about assigning a literal over the longer text.
  answer.assign(1, '\x06');
  SetRequestAddress(answer, "31,7,1");
  EXPECT_EQ(answer, "\x06");
  // Reads the signed number between the first and second comma; no comma, or no number there,
  // gives 0.
  EXPECT_EQ(GetSlotNumber("31,9,1=5"), 9);
  EXPECT_EQ(GetSlotNumber("23,-4,0=1"), -4);
  EXPECT_EQ(GetSlotNumber("no comma"), 0);
  EXPECT_EQ(GetSlotNumber("31,x"), 0);
}

}  // namespace
