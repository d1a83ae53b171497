// The device model behind both protocols.
#include <gtest/gtest.h>

#include "sim/SimDevice.h"

namespace {

using mu50::CSimDevice;
using Kind = CSimDevice::ReplyKind;

// Records a failure naming the command if the reply is not text, but returns the text anyway, so
// the caller's own comparison still runs.
std::string Text(CSimDevice& device, const std::string& command) {
  auto reply = device.Execute(command);
  EXPECT_EQ(reply.kind, Kind::Text) << command;
  return reply.text;
}

// Takes the number after the first '=' of the "23,0,4" answer; for "23=2" that is 2.
int PasswordState(CSimDevice& device) {
  std::string answer = Text(device, "23,0,4");
  return std::stoi(answer.substr(answer.find('=') + 1));
}

// The eight identity values answer the read commands 21 to 28 in the order they are set here, each
// as code, '=' and value.
TEST(SimDevice, AnswersIdentityAndRefusesToChangeIt) {
  CSimDevice device;
  mu50::CSimIdentity identity;
  identity.ident21 = 5;
  identity.hwVariant = 1000;
  identity.ident23 = 3;
  identity.swNumber = 7384;
  identity.swVersion = 12;
  identity.rawOpVersion = -2;
  identity.ident27 = 9;
  identity.hwNumber = 6511;
  device.SetIdentity(identity);
  const std::pair<const char*, const char*> cases[] = {
      {"21,0,1", "21=5"},  {"22,0,1", "22=1000"}, {"23,0,1", "23=3"},  {"24,0,1", "24=7384"},
      {"25,0,1", "25=12"}, {"26,0,1", "26=-2"},   {"27,0,1", "27=9"},  {"28,0,1", "28=6511"},
  };
  for (auto [request, answer] : cases) EXPECT_EQ(Text(device, request), answer);
  EXPECT_EQ(device.OpVersion(), 52) << "-2 is 32, software 7384 adds 20";
  // Writing an identity value is refused just like unparsable text or a non-numeric second field.
  EXPECT_EQ(device.Execute("26,0,1=5").kind, Kind::Nak);
  EXPECT_EQ(device.Execute("nonsense").kind, Kind::Nak);
  EXPECT_EQ(device.Execute("21,x,1").kind, Kind::Nak);
}

// Each tuple holds the raw operating version, the software number and the expected OpVersion; by
// this table 0 reads as 1 and -1 as 31, and software 7384 adds 20 to the result, so 4 gives 24 and
// 0 gives 21.
TEST(SimDevice, OperatingVersionNormalisation) {
  const std::tuple<int, int, int> cases[] = {{5, 1234, 5}, {0, 1234, 1}, {-1, 1234, 31},
                                             {4, 7384, 24}, {0, 7384, 21}};
  for (auto [raw, sw, expected] : cases) {
    CSimDevice device;
    mu50::CSimIdentity identity;
    identity.rawOpVersion = raw;
    identity.swNumber = sw;
    device.SetIdentity(identity);
    EXPECT_EQ(device.OpVersion(), expected) << raw << "/" << sw;
  }
}

// Each step: a command (empty: none) and the state "23,0,4" reports after it.
struct CPasswordStep {
  const char* command;
  int state;
};

TEST(SimDevice, PasswordStateMachine) {
  struct CCase {
    const char* name;
    int attempts;
    std::vector<CPasswordStep> steps;
  };
  // Each step is acknowledged whether the password is right or wrong; only the state it reports
  // shows the result: 1 after a right password, 2 after a wrong one or a "23,0,4=2" write, 3 once
  // blocked. With a limit of 3 the third wrong password in a row blocks.
  const CCase cases[] = {
      {"right password, padded with blanks, then protect again",
       3,
       {{"B2,0,81=0,0,1,secret          ", 1}, {"23,0,4=2", 2}}},
      {"wrong passwords until blocked; blocked stays blocked",
       3,
       {{"B2,0,81=0,0,1,guess           ", 2},
        {"B2,0,81=0,0,1,guess2          ", 2},
        {"B2,0,81=0,0,1,guess3          ", 3},
        {"B2,0,81=0,0,1,secret          ", 3},
        {"23,0,4=2", 3}}},
      {"a right password restarts the count",
       2,
       {{"B2,0,81=0,0,1,x", 2}, {"B2,0,81=0,0,1,secret", 1}, {"B2,0,81=0,0,1,x", 2}}},
      {"no limit: wrong passwords never block",
       0,
       {{"B2,0,81=0,0,1,a", 2}, {"B2,0,81=0,0,1,b", 2}, {"B2,0,81=0,0,1,c", 2}, {"B2,0,81=0,0,1,d", 2}}},
      {"a new password takes effect",
       3,
       {{"B2,0,81=0,0,1,secret", 1}, {"B2,0,80=0,0,1,other           ", 1}, {"23,0,4=2", 2},
        {"B2,0,81=0,0,1,secret", 2}, {"B2,0,81=0,0,1,other", 1}}},
  };
  for (const CCase& c : cases) {
    CSimDevice device;
    // A new device for each case, so no count or state carries over from one case to the next.
    device.SetPassword({0, c.attempts, 2, "secret"});
    for (const CPasswordStep& step : c.steps) {
      EXPECT_EQ(device.Execute(step.command).kind, Kind::Ack) << c.name << ": " << step.command;
      EXPECT_EQ(PasswordState(device), step.state) << c.name << ": " << step.command;
    }
  }
  // Codes 21 and 22 with last field 4 keep a plain value that reads back; an empty value is
  // refused.
  CSimDevice device;
  EXPECT_EQ(device.Execute("21,0,4=3").kind, Kind::Ack);
  EXPECT_EQ(device.Execute("22,0,4=5").kind, Kind::Ack);
  EXPECT_EQ(Text(device, "21,0,4"), "21=3");
  EXPECT_EQ(Text(device, "22,0,4"), "22=5");
  EXPECT_EQ(device.Execute("21,0,4=").kind, Kind::Nak);
}

// What an upload reads, in the form it stores the answers.
std::vector<std::string> ReadEngineering(CSimDevice& device) {
  std::vector<std::string> texts;
  auto keep = [&](const std::string& answer) {
    // An answer containing "=0,0,0" is a record never stored, so it is left out and only stored
    // records enter the list.
    if (answer.find("=0,0,0") == std::string::npos) texts.push_back(answer);
  };
  std::vector<std::pair<int, int>> blocks;
  // Walks slots 1 to 1950 through "B4,slot,0": a nonzero type keeps the block and moves to the
  // next slot, while type 0 jumps to the slot named in the answer's last field, and a 0 there ends
  // the walk. With a block at 17 alone, empty slot 1 can send the walk straight to 17.
  for (int slot = 1; slot != 0 && slot <= 1950;) {
    std::string answer = Text(device, "B4," + std::to_string(slot) + ",0");
    int type = std::stoi(answer.substr(answer.find('=') + 1));
    if (type != 0) {
      texts.push_back(answer);
      blocks.emplace_back(slot, type);
      ++slot;
    } else {
      slot = std::stoi(answer.substr(answer.rfind(',') + 1));
    }
  }
  for (auto [slot, type] : blocks) {
    std::string n = std::to_string(slot);
    keep(Text(device, "B2," + n + ",85"));
    if (slot >= 2) keep(Text(device, "B3," + n + ",0"));
    // Type 91 reads records 0 to 6, types 90 and 93 records 0 and 1, and every other type record 0
    // alone.
    int depth = type == 91 ? 6 : (type == 90 || type == 93 ? 1 : 0);
    for (int i = 0; i <= depth; ++i) keep(Text(device, "B2," + n + "," + std::to_string(i)));
    texts.push_back(Text(device, "B2," + n + ",80"));
    if (type == 90 || type == 91 || type == 93) {
      // Each answer is stored as the request plus its answer from '=' on, so "31,4,1" answered
      // "31=5" becomes "31,4,1=5", a write the target can replay.
      for (std::string request : {"31," + n + ",1", "23," + n + ",0"}) {
        std::string answer = Text(device, request);
        texts.push_back(request + answer.substr(answer.find('=')));
      }
    }
  }
  keep(Text(device, "B2,0,85"));
  // substr(2) drops the two-digit code of the answer, so "72=3" after "72,0,35" becomes
  // "72,0,35=3".
  for (int code = 72; code <= 78; ++code) {
    std::string request = std::to_string(code) + ",0,35";
    texts.push_back(request + Text(device, request).substr(2));
  }
  return texts;
}

// The target acknowledges every text between "21,0,0=1"/"24,0,0=1" and "25,0,0=1", keeps answering
// with its old engineering until "21,0,0=0", and only then reads back exactly the source's texts.
TEST(SimDevice, DownloadThenUploadGivesTheTextsBack) {
  CSimDevice source;
  source.GenerateBlocks(12);
  std::vector<std::string> texts = ReadEngineering(source);
  ASSERT_GT(texts.size(), 40u);

  CSimDevice target;
  target.GenerateBlocks(3);
  auto before = ReadEngineering(target);
  for (const char* request : {"21,0,0=1", "24,0,0=1"}) EXPECT_EQ(target.Execute(request).kind, Kind::Ack);
  for (const std::string& text : texts) EXPECT_EQ(target.Execute(text).kind, Kind::Ack) << text;
  EXPECT_EQ(target.Execute("25,0,0=1").kind, Kind::Ack);
  EXPECT_EQ(ReadEngineering(target), before) << "the old engineering holds until the transfer closes";
  EXPECT_EQ(target.Execute("21,0,0=0").kind, Kind::Ack);
  EXPECT_EQ(ReadEngineering(target), texts);
  // A matching slot for block index 0 shows that the block layout came across too, not just the
  // record texts.
  EXPECT_EQ(target.SlotOfBlockIndex(0), source.SlotOfBlockIndex(0));

  CSimDevice loaded;
  loaded.LoadTexts(texts);
  EXPECT_EQ(ReadEngineering(loaded), texts);
}

// From raw version 5 the last field points on: empty slot 3 to the block at 17, that block to 250,
// the last block and the empty slot after it to 0; version 4 leaves it 0, and -1, read as 31,
// points on as well.
TEST(SimDevice, EmptySlotTellsTheNextBlockFromVersionFive) {
  struct CCase {
    int rawOpVersion;
    const char* request;
    const char* answer;
  };
  const CCase cases[] = {
      {5, "B4,3,0", "B4,3,0=0,0,0,0,0,0,17"},  {5, "B4,17,0", "B4,17,0=93,0,0,0,0,0,250"},
      {5, "B4,250,0", "B4,250,0=1,0,0,0,0,0,0"}, {5, "B4,251,0", "B4,251,0=0,0,0,0,0,0,0"},
      {4, "B4,3,0", "B4,3,0=0,0,0,0,0,0,0"},   {-1, "B4,0,0", "B4,0,0=0,0,0,0,0,0,17"},
  };
  for (const CCase& c : cases) {
    CSimDevice device;
    mu50::CSimIdentity identity;
    identity.rawOpVersion = c.rawOpVersion;
    device.SetIdentity(identity);
    device.SetBlock(17, 93);
    device.SetBlock(250, 1);
    EXPECT_EQ(Text(device, c.request), c.answer) << c.rawOpVersion;
  }
}

// Fields compare as numbers, so "085" and "85" or "072" and "72" reach the same record, and a
// lowercase "b2" does too, the answer echoing the request as it was typed.
TEST(SimDevice, AddressesMatchByValueAndUnstoredRecordsAreEmpty) {
  CSimDevice device;
  EXPECT_EQ(Text(device, "B2,5,85"), "B2,5,85=0,0,0");
  EXPECT_EQ(device.Execute("B2,0,085=1,2,3").kind, Kind::Ack);
  EXPECT_EQ(Text(device, "b2,0,85"), "b2,0,85=1,2,3");
  EXPECT_EQ(Text(device, "B2,0,85"), "B2,0,85=1,2,3");
  EXPECT_EQ(Text(device, "72,0,35"), "72=0");
  device.Execute("072,0,35=3");
  EXPECT_EQ(Text(device, "72,0,35"), "72=3");
}

TEST(SimDevice, GeneratedEngineeringAndRequestLog) {
  CSimDevice device;
  device.GenerateBlocks(14);
  std::vector<int> extendedSlots;
  // The loop stops at the first block index without a slot; with 14 generated slots that is index
  // 6.
  for (int b = 0; auto slot = device.SlotOfBlockIndex(b); ++b) extendedSlots.push_back(*slot);
  EXPECT_EQ(extendedSlots, (std::vector<int>{4, 5, 6, 11, 12, 13}));
  EXPECT_EQ(Text(device, "B4,5,0").substr(0, 10), "B4,5,0=91,");
  EXPECT_NE(Text(device, "31,4,1"), "31=0");
  EXPECT_EQ(device.SlotOfBlockIndex(6), std::nullopt);
  // Only the two Execute calls are logged; the SlotOfBlockIndex queries before them are not.
  EXPECT_EQ(device.Requests(), (std::vector<std::string>{"B4,5,0", "31,4,1"}));
  device.ClearRequests();
  EXPECT_TRUE(device.Requests().empty());

  // A device serving for long keeps only the most recent requests.
  for (size_t i = 0; i < CSimDevice::kRequestHistory + 5; ++i) device.Execute("B4," + std::to_string(i % 100) + ",0");
  // With kRequestHistory + 5 requests the five oldest are dropped, so the oldest kept is request
  // 5, "B4,5,0", and the newest is request kRequestHistory + 4, its slot taken modulo 100.
  const std::vector<std::string> kept = device.Requests();
  ASSERT_EQ(kept.size(), CSimDevice::kRequestHistory);
  EXPECT_EQ(kept.front(), "B4,5,0");
  EXPECT_EQ(kept.back(), "B4," + std::to_string((CSimDevice::kRequestHistory + 4) % 100) + ",0");
}

}  // namespace
