// Identity read, upload and download against the simulated device over a
// pseudo-terminal: the exact requests the device received, the messages, the
// progress and the results.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <thread>

#include "comm/Communication.h"
#include "platform/ResourceModule.h"
#include "platform/ResourceSource.h"
#include "project/DownloadCommand.h"
#include "project/MU50.h"
#include "resources/QT40Ids.h"
#include "sim/InProcessDevice.h"
#include "tests/support/BinDir.h"
#include "tests/support/RecordingFrontEnd.h"
#include "tests/support/ResBuilder.h"

using namespace qt40::comm;
using namespace qt40::project;

namespace qt40::comm {
// Failures name the kind rather than its bytes.
static void PrintTo(EOutcome kind, std::ostream* out) {
  // The names are indexed by the enumerator's value, so the array must keep EOutcome's order.
  // Placed in the enum's namespace, gtest finds this overload by argument-dependent lookup.
  static const char* const kNames[] = {"Ok",        "Port",     "Communication", "Refused", "Incompatible",
                                       "Cancelled", "Password", "Blocked",       "File",
                                       "Stopped"};
  *out << kNames[static_cast<int>(kind)];
}
}  // namespace qt40::comm

namespace {

using qt40test::CRecordingFrontEnd;
using qt40test::CResBuilder;
using Seq = std::vector<std::string>;
using Blocks = std::map<int, int>;  // slot -> function type


std::string S(int n) { return std::to_string(n); }

// The requests ReadInfo sends for an operating version: seven identity reads always, 28,0,1 from
// version 5 on, then the three password values 21,0,4 to 23,0,4 from version 2 on. For example,
// version 1 gives 7 requests, 4 gives 10 and 31 gives 11.
Seq Identity(int op) {
  Seq seq = {"21,0,1", "22,0,1", "23,0,1", "24,0,1", "25,0,1", "26,0,1", "27,0,1"};
  if (op >= 5) seq.push_back("28,0,1");
  if (op >= 2) seq.insert(seq.end(), {"21,0,4", "22,0,4", "23,0,4"});
  return seq;
}

// Appends b to a, so an expected request log is written as the phases of a procedure in turn.
Seq& operator+=(Seq& a, const Seq& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One structure read per scanned slot, in the order given.
Seq ScanOf(const std::vector<int>& slots) {
  Seq seq;
  for (int slot : slots) seq.push_back("B4," + S(slot) + ",0");
  return seq;
}

// Inclusive at both ends: SlotRange(1, 250) gives 250 slots.
std::vector<int> SlotRange(int first, int last) {
  std::vector<int> slots;
  for (int s = first; s <= last; ++s) slots.push_back(s);
  return slots;
}

// Highest index read for a block type: type 91 is read at indexes 0 to 6, types 90 and 93 at 0 and
// 1, and every other type at 0 only.
int Depth(int type) { return type == 91 ? 6 : (type == 90 || type == 93) ? 1 : 0; }
// Types for which the upload also reads 31,slot,1 and 23,slot,0.
bool Extended(int type) { return type == 90 || type == 91 || type == 93; }

// The parameter passes and the system values of an upload.
Seq ParameterRead(int op, const Blocks& blocks) {
  Seq seq;
  // Each pass runs over all blocks in ascending slot order, as std::map keeps them, before the
  // next pass starts: ,85 records, B3 records for slots from 2 on, indexed records, ,80 records,
  // then the extended values.
  for (auto [slot, type] : blocks) seq.push_back("B2," + S(slot) + ",85");
  for (auto [slot, type] : blocks) {
    if (slot >= 2) seq.push_back("B3," + S(slot) + ",0");
  }
  for (auto [slot, type] : blocks) {
    for (int i = 0; i <= Depth(type); ++i) seq.push_back("B2," + S(slot) + "," + S(i));
  }
  for (auto [slot, type] : blocks) seq.push_back("B2," + S(slot) + ",80");
  for (auto [slot, type] : blocks) {
    if (Extended(type)) seq += {"31," + S(slot) + ",1", "23," + S(slot) + ",0"};
  }
  // B2,0,85 is read only from version 3 on.
  if (op >= 3) seq.push_back("B2,0,85");
  // System values 72 to 75 below version 5 and 72 to 78 from 5 on: version 4 gives four requests,
  // version 31 seven.
  for (int code = 72; code <= (op < 5 ? 75 : 78); ++code) seq.push_back(S(code) + ",0,35");
  return seq;
}

class DeviceTest : public ::testing::Test {
protected:
  // Loads the module once for the whole suite and makes it current for every test; if it is
  // missing, a built fixture takes its place.
  static void SetUpTestSuite() {
    s_module = qt40::CResourceModule::Load(qt40test::BinFile("QT40L2g.so"));
    if (!s_module) {
      // Until the resource module is built: the texts the procedures show.
      CResBuilder fixture;
      for (unsigned id : {IDS_WRONG_PASSWORD, IDS_TOO_MANY_ATTEMPTS, IDS_DEVICE_MISMATCH, IDS_PASSWORD_MISMATCH,
                          IDS_STATUS_UPLOAD_INFO, IDS_STATUS_UPLOAD_STRUCTURE, IDS_STATUS_UPLOAD_PARAMETER,
                          IDS_STATUS_DOWNLOAD}) {
        // Each text carries its own id, so two different messages never compare equal.
        fixture.AddString(id, "text " + std::to_string(id));
      }
      s_module = fixture.Build();
    }
    qt40::SetCurrentResourceModule(s_module.get());
  }
  static void TearDownTestSuite() {
    // The module stops being current before it is freed.
    qt40::SetCurrentResourceModule(nullptr);
    s_module.reset();
  }

  void SetUp() override {
    // The SIM port reaches the in-process simulated device. Protocol type 0 with address 0 is the
    // default here; the Modbus fixture overwrites both.
    m_xChannel.Port = "SIM";
    m_xChannel.ComType = 0;
    m_xChannel.Address = 0;
    m_xChannel.TimeOut = 2000;
    // Stops early if the module lacks the texts the expectations compare with.
    ASSERT_FALSE(Text(IDS_WRONG_PASSWORD).empty());
  }

  // A device with the given operating version, password and blocks.
  static void Prepare(int op, const Blocks& blocks, mu50::CSimPassword password = {}) {
    // Sets the shared simulated device to a known state for each case: empty texts, an identity
    // with the given raw version and software number 1234, the password, and the blocks.
    mu50::CSimDevice& device = mu50::InProcessDevice();
    device.LoadTexts({});
    mu50::CSimIdentity identity;
    identity.rawOpVersion = op;
    identity.swNumber = 1234;
    device.SetIdentity(identity);
    device.SetPassword(password);
    for (auto [slot, type] : blocks) device.SetBlock(slot, type);
    // The log is cleared last, so Requests() holds only what the procedure under test sends.
    device.ClearRequests();
  }

  static Seq Requests() { return mu50::InProcessDevice().Requests(); }
  static std::string Text(unsigned id) { return qt40::LoadResString(id); }

  static std::unique_ptr<qt40::CResourceModule> s_module;
  CRecordingFrontEnd m_frontEnd;
  CCommunication m_xChannel;
  // Declared after m_xChannel and so built after it, since it takes the channel by reference.
  CMU50 m_mu50{m_xChannel};
};

std::unique_ptr<qt40::CResourceModule> DeviceTest::s_module;

TEST_F(DeviceTest, UploadByOperatingVersion) {
  const Blocks blocks = {{1, 1}, {2, 91}, {250, 93}};
  struct Case {
    int op;
    std::vector<int> scanned;
  } cases[] = {
      {1, SlotRange(1, 250)},
      {4, SlotRange(1, 250)},
      {5, {1, 2, 3, 250, 251}},  // from 5 on an empty slot names the next block
      {31, {1, 2, 3, 250, 251}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("operating version " + S(c.op));
    Prepare(c.op, blocks);
    ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
    EXPECT_EQ(m_mu50.m_deviceProject.m_nOpVersion, c.op);
    // Upload runs after ReadInfo, whose operating version decides how the slots are scanned.
    ASSERT_EQ(m_mu50.Upload().Status(), 0);
    Seq expected = Identity(c.op);
    expected += ScanOf(c.scanned);
    expected += ParameterRead(c.op, blocks);
    EXPECT_EQ(Requests(), expected);
    const CMU50Project& p = m_mu50.m_deviceProject;
    // Three used slots give three structure records.
    EXPECT_EQ(p.m_nUsedSlots, 3);
    EXPECT_EQ(p.m_structure.size(), 3u);
    EXPECT_EQ(p.m_slotType[2], 91);
    EXPECT_EQ(p.m_slotUsed[250], 1);
    // Only the blocks of types 91 and 93, in slots 2 and 250, add extended values, two each.
    EXPECT_EQ(p.m_paramsExtended, (Seq{"31,2,1=0", "23,2,0=0", "31,250,1=0", "23,250,0=0"}));
    // "B2,0,85" answers no data here and is left out; the device's 72=0 is stored as 3.
    EXPECT_EQ(p.m_paramsSystem.size(), c.op < 5 ? 4u : 7u);
    EXPECT_EQ(p.m_paramsSystem[0], "72,0,35=3");
  }
  // A clean upload shows no message for any version.
  EXPECT_TRUE(m_frontEnd.messages.empty());
}

TEST_F(DeviceTest, AStoredTextMustAnswerItsOwnRequest) {
  // The device answers one request with the text it gave the request before:
  // a request whose answer is stored as it comes fails there, nothing of the
  // other answer is kept, and no request follows.
  const Blocks blocks = {{1, 1}, {2, 91}};
  Seq all = Identity(31);
  all += ScanOf({1, 2, 3});
  all += ParameterRead(31, blocks);
  // One request from each list that stores its answers, from the structure scan to the system
  // record.
  for (const std::string request : {"B4,2,0", "B2,2,85", "B3,2,0", "B2,2,4", "B2,1,80", "B2,0,85"}) {
    SCOPED_TRACE(request);
    const auto at = std::find(all.begin(), all.end(), request);
    ASSERT_NE(at, all.end());
    Prepare(31, blocks);
    mu50::CServeOptions options = mu50::InProcessServeOptions();
    // The fault's second field is the 1-based position of the chosen request in the full sequence.
    options.fault = {mu50::FaultKind::Stale, static_cast<int>(at - all.begin()) + 1, 6, 1};
    mu50::SetInProcessServeOptions(options);
    m_frontEnd.messages.clear();
    ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
    const COutcome outcome = m_mu50.Upload();
    // The fault is cleared right after the upload, so later cases and tests get clean answers.
    options.fault = {};
    mu50::SetInProcessServeOptions(options);

    // The failure is reported as COMM_ERR_LENGTH, and the log ends with the failing request
    // itself.
    EXPECT_EQ(outcome.Status(), COMM_ERR_LENGTH);
    EXPECT_EQ(Requests(), Seq(all.begin(), at + 1));
    ASSERT_EQ(m_frontEnd.messages.size(), 1u);
    // The one message names the request that failed.
    EXPECT_NE(m_frontEnd.messages[0].find(request), std::string::npos) << m_frontEnd.messages[0];
    // What was kept answers requests that came before, each one once.
    const CMU50Project& p = m_mu50.m_deviceProject;
    // Counts each kept answer by its address, the text before '='.
    std::map<std::string, int> kept;
    for (const Seq* list : {&p.m_structure, &p.m_params85, &p.m_paramsB3, &p.m_paramsIndexed, &p.m_params80,
                            &p.m_paramsSystem})
      for (const std::string& text : *list) ++kept[text.substr(0, text.find('='))];
    for (const auto& [address, count] : kept) {
      // A count above one would mean an answer was stored twice.
      EXPECT_EQ(count, 1) << address;
      EXPECT_NE(std::find(all.begin(), at, address), at) << address;
    }
  }
}

// Ten type-1 blocks starting at slot 1 or 2. Starting at 2 adds one B3 read, since those begin at
// slot 2, and moves the last progress value from 49 to 50; both are past the total of 40.
TEST_F(DeviceTest, ParameterProgressRunsPastTheRange) {
  struct Case {
    int firstSlot;
    short last;
  } cases[] = {{1, 49}, {2, 50}};
  for (const Case& c : cases) {
    Blocks blocks;
    for (int i = 0; i < 10; ++i) blocks[c.firstSlot + i] = 1;
    Prepare(31, blocks);
    ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
    m_frontEnd.progress.clear();
    ASSERT_EQ(m_mu50.Upload().Status(), 0);
    const auto& last = m_frontEnd.progress.back();
    EXPECT_EQ(last.pane, qt40::kProgressPane);
    EXPECT_EQ(last.done, c.last);
    EXPECT_EQ(last.total, 40);
  }
  // After the upload, pane 0 is blanked with a single space.
  EXPECT_EQ(m_frontEnd.paneTexts.back(), std::make_pair(0, std::string(" ")));
}

TEST_F(DeviceTest, UploadLogin) {
  using Login = CRecordingFrontEnd::LoginAnswer;
  // A login record, with the password padded with spaces to 16 characters.
  const std::string right = "B2,0,81=0,0,1,abc             ";
  const std::string wrong = "B2,0,81=0,0,1,nope            ";
  struct Case {
    const char* name;
    // state is the device's password state, used as 0 without a password, 1 accepted before and 2
    // protected; attemptsAllowed is how many wrong entries the device takes.
    int state, attemptsAllowed;
    std::vector<Login> logins;
    int result;
    EOutcome kind;
    Seq afterIdentity;  // before the scan, or all when the upload stops
    std::vector<unsigned> messages;
    // How many times the login dialog was offered.
    size_t offers;
  } cases[] = {
      {"no password", 0, 3, {}, 0, EOutcome::Ok, {}, {}, 0},
      {"right password", 2, 3, {{true, "abc", true}}, 0, EOutcome::Ok, {right, "23,0,4"}, {}, 1},
      {"accepted before", 1, 3, {{true, "abc", false}}, 0, EOutcome::Ok, {right, "23,0,4"}, {}, 1},
      {"wrong, then right", 2, 3, {{true, "nope", true}, {true, "abc", true}}, 0, EOutcome::Ok,
       {wrong, "23,0,4", right, "23,0,4"}, {IDS_WRONG_PASSWORD}, 2},
      {"cancelled", 2, 3, {{false}}, 2, EOutcome::Cancelled, {}, {}, 1},
      // The same status as a cancel, but the login ended on a wrong password.
      {"cancelled after a wrong one", 2, 3, {{true, "nope", false}, {false}}, 2, EOutcome::Password,
       {wrong, "23,0,4"}, {IDS_WRONG_PASSWORD}, 2},
      {"attempts used up", 2, 1, {{true, "nope", false}}, 3, EOutcome::Blocked, {wrong, "23,0,4"},
       {IDS_TOO_MANY_ATTEMPTS}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The device gets the case's attempt count, its state and the password abc.
    Prepare(31, {{1, 1}}, {0, c.attemptsAllowed, c.state, "abc"});
    m_frontEnd.logins.assign(c.logins.begin(), c.logins.end());
    m_frontEnd.messages.clear();
    m_frontEnd.offers.clear();
    // Reset, so the flag read after the upload can only come from the login answer and not from an
    // earlier case.
    m_mu50.m_deviceProject.m_bSamePasswordOnly = 0;
    ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
    const COutcome outcome = m_mu50.Upload();
    EXPECT_EQ(outcome.Status(), c.result);
    EXPECT_EQ(outcome.Kind(), c.kind);
    Seq expected = Identity(31);
    expected += c.afterIdentity;
    if (c.result == 0) {
      expected += ScanOf({1, 2});
      expected += ParameterRead(31, {{1, 1}});
      // A device with a password also gets 23,0,4=2 after the parameters, which leaves it
      // protected again as checked below.
      if (c.state != 0) expected.push_back("23,0,4=2");
    }
    EXPECT_EQ(Requests(), expected);
    Seq shown;
    for (unsigned id : c.messages) shown.push_back(Text(id));
    // The expected texts come from the listed resource ids, in order.
    EXPECT_EQ(m_frontEnd.messages, shown);
    EXPECT_EQ(m_frontEnd.offers.size(), c.offers);
    if (c.result == 0 && c.state != 0) {
      EXPECT_EQ(m_mu50.m_deviceProject.m_strProjectPassword, "abc");
      EXPECT_EQ(m_mu50.m_deviceProject.m_bSamePasswordOnly, c.logins.back().samePasswordOnly);
      EXPECT_EQ(mu50::InProcessDevice().Password().state, 2);  // protected again
    }
  }
}

// The dialog is offered three times: first empty, then with the rejected nope and its flag, and
// again with nope after an answer that gave no new password.
TEST_F(DeviceTest, WrongPasswordOffersThePreviousEntriesAgain) {
  Prepare(31, {{1, 1}}, {0, 3, 2, "abc"});
  // The second answer confirms without a new password, so nope is tried again; the third cancels,
  // and since the last check failed, the outcome is Password and not Cancelled.
  m_frontEnd.logins = {{true, "nope", true}, {true, std::nullopt, true}, {false}};
  ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
  const COutcome outcome = m_mu50.Upload();
  EXPECT_EQ(outcome.Status(), 2);
  EXPECT_EQ(outcome.Kind(), EOutcome::Password);
  ASSERT_EQ(m_frontEnd.offers.size(), 3u);
  EXPECT_EQ(m_frontEnd.offers[0].password, "");
  EXPECT_EQ(m_frontEnd.offers[1].password, "nope");
  EXPECT_TRUE(m_frontEnd.offers[1].samePasswordOnly);
  EXPECT_EQ(m_frontEnd.offers[2].password, "nope");
}

// A file project that fits the prepared device.
CMU50Project FileProject(int op) {
  CMU50Project p;
  p.m_nOpVersion = op;
  p.m_structure = {"B4,4,0=93,0,0,0,0,0,0"};
  p.m_params85 = {"B2,4,85=85,4,93,0"};
  p.m_paramsB3 = {"B3,4,0=3,4,1,0"};
  p.m_paramsIndexed = {"B2,4,0=0,4,1", "B2,4,1=1,4,2"};
  p.m_params80 = {"B2,4,80=80,4,1,0"};
  p.m_paramsExtended = {"31,4,1=4.500", "23,4,0=5.000"};
  p.m_paramsSystem = {"B2,0,85=85,0,1,1", "72,0,35=3", "73,0,35=1", "74,0,35=0", "75,0,35=1",
                      "76,0,35=0", "77,0,35=5", "78,0,35=0"};
  return p;
}

// The download's request order: 21,0,0=1 and 24,0,0=1, the structure, 25,0,0=1, the parameter
// lists in the project's order, the chosen system texts, then 21,0,0=0.
Seq TransferOf(const CMU50Project& p, const Seq& system) {
  Seq seq = {"21,0,0=1", "24,0,0=1"};
  seq += p.m_structure;
  seq.push_back("25,0,0=1");
  seq += p.m_params85;
  seq += p.m_paramsB3;
  seq += p.m_paramsIndexed;
  seq += p.m_params80;
  seq += p.m_paramsExtended;
  seq += system;
  seq.push_back("21,0,0=0");
  return seq;
}

TEST_F(DeviceTest, DownloadHoldsBackSystemTexts) {
  struct Case {
    int op, downloadAddress, hwVariant;
    Seq sent;
  } cases[] = {
      {31, 0, 999, {"B2,0,85=85,0,1,1", "74,0,35=0", "75,0,35=1", "76,0,35=0", "77,0,35=5", "78,0,35=0"}},
      {31, 1, 999, {"B2,0,85=85,0,1,1", "72,0,35=3", "73,0,35=1", "74,0,35=0", "75,0,35=1",
                    "76,0,35=0", "77,0,35=5", "78,0,35=0"}},
      {31, 1, 1000, {"B2,0,85=85,0,1,1", "73,0,35=1", "74,0,35=0", "75,0,35=1", "76,0,35=0",
                     "77,0,35=5", "78,0,35=0"}},
      {5, 0, 107, {"B2,0,85=85,0,1,1", "74,0,35=0", "75,0,35=1", "76,0,35=0", "77,0,35=5", "78,0,35=0"}},
      {4, 1, 107, {"72,0,35=3", "73,0,35=1", "74,0,35=0", "75,0,35=1"}},
  };
  // Without the address flag, 72 and 73 are held back. With it, 72 is still held back for variant
  // 1000 but sent for 999. Version 4 sends neither B2,0,85 nor 76 to 78.
  for (const Case& c : cases) {
    SCOPED_TRACE("op " + S(c.op) + ", address " + S(c.downloadAddress) + ", variant " + S(c.hwVariant));
    Prepare(c.op, {{4, 93}});
    mu50::CSimIdentity identity = mu50::InProcessDevice().Identity();
    identity.hwVariant = c.hwVariant;
    mu50::InProcessDevice().SetIdentity(identity);
    m_mu50.m_fileProject = FileProject(c.op);
    ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
    m_frontEnd.progress.clear();
    ASSERT_EQ(m_mu50.Download(c.downloadAddress != 0).Status(), 0);
    Seq expected = Identity(c.op);
    expected += TransferOf(m_mu50.m_fileProject, c.sent);
    EXPECT_EQ(Requests(), expected);
    // Range: the five counted lists and 8; every text advances the position.
    const auto& last = m_frontEnd.progress.back();
    // The totals are the same in every case although the texts sent differ, so held-back and
    // unsent system texts still move the progress.
    EXPECT_EQ(last.total, 6 + 8);
    EXPECT_EQ(last.done, 3 + 6 + 2 + 8 + 1);
  }
}

TEST_F(DeviceTest, DownloadPasswordRules) {
  const std::string login = "B2,0,81=0,0,1,abc             ";
  Seq hundred;
  // A hundred login exchanges: what the case with another device password and no equality demand
  // sends before its transfer.
  for (int i = 0; i < 100; ++i) hundred += {login, "23,0,4"};
  struct Case {
    const char* name;
    int deviceState, attemptsAllowed;
    std::string devicePassword;
    int samePasswordOnly;
    int result;
    Seq exchange;
    bool transfer;
  } cases[] = {
      {"no password on the device, equality asked", 0, 0, "", 1, -1, {}, false},
      {"accepted state, equality asked", 1, 0, "abc", 1, -1, {}, false},
      {"accepted state", 1, 0, "abc", 0, 0, {}, true},
      {"same password, equality asked", 2, 0, "abc", 1, 0, {login, "23,0,4"}, true},
      {"other password, equality asked", 2, 0, "xyz", 1, -1, {login, "23,0,4"}, false},
      {"other password, no equality", 2, 0, "xyz", 0, 0, hundred, true},
  };
  // Equality asked means the file's m_bSamePasswordOnly is 1. Then the download goes on only if a
  // protected device accepts abc; no password or an accepted state is refused at once. Without the
  // demand, an accepted state transfers directly.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(31, {{4, 93}}, {0, c.attemptsAllowed, c.deviceState, c.devicePassword});
    m_mu50.m_fileProject = FileProject(31);
    m_mu50.m_fileProject.m_strProjectPassword = "abc";
    m_mu50.m_fileProject.m_bSamePasswordOnly = c.samePasswordOnly;
    m_frontEnd.messages.clear();
    ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
    const COutcome outcome = m_mu50.Download(false);
    EXPECT_EQ(outcome.Status(), c.result);
    // Every refusal here is the password rule's.
    EXPECT_EQ(outcome.Kind(), c.result == -1 ? EOutcome::Refused : EOutcome::Ok);
    Seq expected = Identity(31);
    expected += c.exchange;
    if (c.transfer) {
      expected += TransferOf(m_mu50.m_fileProject, {"B2,0,85=85,0,1,1", "74,0,35=0", "75,0,35=1",
                                                    "76,0,35=0", "77,0,35=5", "78,0,35=0"});
    }
    EXPECT_EQ(Requests(), expected);
    // Only a refusal shows the password-mismatch text.
    EXPECT_EQ(m_frontEnd.messages, c.result == -1 ? Seq{Text(IDS_PASSWORD_MISMATCH)} : Seq{});
  }
}

TEST_F(DeviceTest, DownloadWritesPasswordSettingsLast) {
  Prepare(31, {});
  CMU50Project& p = m_mu50.m_fileProject;
  p.m_nOpVersion = 31;
  p.m_nPasswordState = 2;
  p.m_nPasswordMode = 3;
  p.m_nPasswordAttempts = 5;
  p.m_strProjectPassword = "pw";
  ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
  m_frontEnd.progress.clear();
  ASSERT_EQ(m_mu50.Download(false).Status(), 0);
  Seq expected = Identity(31);
  // With empty lists only the four fixed requests go out, then the password settings after
  // 21,0,0=0: mode 3 as 21,0,4, attempts 5 as 22,0,4, the padded password as B2,0,80 and state 2
  // as 23,0,4.
  expected += {"21,0,0=1", "24,0,0=1", "25,0,0=1", "21,0,0=0",
               "21,0,4=3", "22,0,4=5", "B2,0,80=0,0,1,pw              ", "23,0,4=2"};
  EXPECT_EQ(Requests(), expected);
  // Empty lists: positions 1 to 4 of a range of 8.
  ASSERT_EQ(m_frontEnd.progress.size(), 4u);
  for (short i = 0; i < 4; ++i) {
    EXPECT_EQ(m_frontEnd.progress[i].done, i + 1);
    EXPECT_EQ(m_frontEnd.progress[i].total, 8);
  }
  const mu50::CSimPassword device = mu50::InProcessDevice().Password();
  // The device ends up protected with the new password.
  EXPECT_EQ(device.state, 2);
  EXPECT_EQ(device.password, "pw");
}

TEST_F(DeviceTest, DownloadRefusesAnIncompatibleDevice) {
  // File version 2 with a type-17 record against device version 5 fails the compatibility table,
  // so the download stops after the identity read and sends nothing of the transfer.
  Prepare(5, {});
  m_mu50.m_fileProject = FileProject(2);
  m_mu50.m_fileProject.m_structure = {"B4,1,0=17,0,0,0,0,0,0"};
  ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
  const COutcome outcome = m_mu50.Download(false);
  EXPECT_EQ(outcome.Status(), -1);
  EXPECT_EQ(outcome.Kind(), EOutcome::Incompatible);
  EXPECT_EQ(Requests(), Identity(5));
  EXPECT_EQ(m_frontEnd.messages, Seq{Text(IDS_DEVICE_MISMATCH)});
}

TEST_F(DeviceTest, RoundTripThroughTheDevice) {
  mu50::CSimDevice& device = mu50::InProcessDevice();
  Prepare(31, {});
  // Fourteen generated blocks give the upload real content, extended values included.
  device.GenerateBlocks(14);
  ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
  ASSERT_EQ(m_mu50.Upload().Status(), 0);
  // CopyFrom makes the uploaded device project the file project that the download sends.
  m_mu50.m_fileProject.CopyFrom(m_mu50.m_deviceProject);
  const CMU50Project uploaded = m_mu50.m_fileProject;
  ASSERT_EQ(uploaded.m_structure.size(), 14u);
  ASSERT_FALSE(uploaded.m_paramsExtended.empty());

  // The device's texts are emptied before the download, so the second upload can only return what
  // the download wrote.
  device.LoadTexts({});
  ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
  ASSERT_EQ(m_mu50.Download(true).Status(), 0);
  ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
  ASSERT_EQ(m_mu50.Upload().Status(), 0);
  const CMU50Project& again = m_mu50.m_deviceProject;
  // Every list must come back unchanged, so the download's order and content must match what the
  // upload reads.
  EXPECT_EQ(again.m_structure, uploaded.m_structure);
  EXPECT_EQ(again.m_params85, uploaded.m_params85);
  EXPECT_EQ(again.m_paramsB3, uploaded.m_paramsB3);
  EXPECT_EQ(again.m_paramsIndexed, uploaded.m_paramsIndexed);
  EXPECT_EQ(again.m_params80, uploaded.m_params80);
  EXPECT_EQ(again.m_paramsExtended, uploaded.m_paramsExtended);
  EXPECT_EQ(again.m_paramsSystem, uploaded.m_paramsSystem);
}

TEST_F(DeviceTest, IdentityAndFailures) {
  Prepare(4, {});
  mu50::CSimIdentity identity = mu50::InProcessDevice().Identity();
  // Below version 5 the hardware number is derived from these identity values instead of being
  // read: 121 and 107 give 6511.
  identity.ident21 = 121;
  identity.hwVariant = 107;
  mu50::InProcessDevice().SetIdentity(identity);
  // A password left in the device project must be cleared by ReadInfo.
  m_mu50.m_deviceProject.m_strProjectPassword = "old";
  ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
  EXPECT_EQ(Requests(), Identity(4));
  EXPECT_EQ(m_mu50.m_deviceProject.m_nHwNumber, 6511);  // derived below version 5
  EXPECT_EQ(m_mu50.m_deviceProject.m_strProjectPassword, "");

  // No device behind the port: the channel's status, nothing else read.
  m_xChannel.Port = "COM9";
  // A marker: a port that cannot be opened must leave it alone, while the operating version is
  // reset to 0.
  m_mu50.m_deviceProject.m_nHwNumber = 42;
  const COutcome outcome = m_mu50.ReadInfo();
  EXPECT_NE(outcome.Status(), 0);
  EXPECT_EQ(outcome.Kind(), EOutcome::Port);
  EXPECT_EQ(m_mu50.m_deviceProject.m_nOpVersion, 0);
  EXPECT_EQ(m_mu50.m_deviceProject.m_nHwNumber, 42);
}

TEST_F(DeviceTest, IdentityNormalisesVersionAndDerivesHardwareNumber) {
  struct Case {
    int rawOp, swNumber, ident21, hwVariant;
    int opVersion, hwNumber;  // hwNumber 1203 is the device's own "28,0,1"
  } cases[] = {
      {0, 1234, 121, 107, 1, 6511},  {-1, 1234, 121, 107, 31, 1203},
      {-2, 1234, 5, 307, 32, 1203},  {4, 7384, 121, 107, 24, 1203},
      {0, 7384, 121, 107, 21, 1203}, {4, 1234, 100, 1000, 4, 6330},
      {4, 1234, 5, 307, 4, 6301},    {3, 1234, -21, 207, 3, 6321},
      {5, 1234, 121, 107, 5, 1203},
  };
  // In these cases a raw version of 0 reads as 1, -1 as 31 and -2 as 32, and software number 7384
  // adds 20 (4 becomes 24, 0 becomes 21). From version 5 on, the number comes from the device's
  // 28,0,1; below that, it depends on ident21 and the variant.
  for (const Case& c : cases) {
    SCOPED_TRACE("raw " + S(c.rawOp) + ", sw " + S(c.swNumber) + ", ident21 " + S(c.ident21) +
                 ", variant " + S(c.hwVariant));
    Prepare(c.rawOp, {});
    mu50::CSimIdentity identity = mu50::InProcessDevice().Identity();
    identity.swNumber = c.swNumber;
    identity.ident21 = c.ident21;
    identity.hwVariant = c.hwVariant;
    mu50::InProcessDevice().SetIdentity(identity);
    m_frontEnd.progress.clear();
    ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
    EXPECT_EQ(m_mu50.m_deviceProject.m_nOpVersion, c.opVersion);
    EXPECT_EQ(m_mu50.m_deviceProject.m_nHwNumber, c.hwNumber);
    EXPECT_EQ(Requests(), Identity(c.opVersion));
    // Below version 2 the password values are not asked and the bar stops at 7.
    const short lastStep = c.opVersion < 2 ? 7 : 10;
    ASSERT_FALSE(m_frontEnd.progress.empty());
    EXPECT_EQ(m_frontEnd.progress.back().done, lastStep);
    EXPECT_EQ(m_frontEnd.progress.back().total, 10);
  }
}

TEST_F(DeviceTest, IdentityStopsAtTheFailingRequest) {
  Prepare(31, {}, {0, 3, 2, "abc"});
  mu50::CServeOptions options = mu50::InProcessServeOptions();
  options.fault = {mu50::FaultKind::Nak, 4, 6, 3};  // "24,0,1" is the fourth request
  mu50::SetInProcessServeOptions(options);
  // Stale values that the failed read must reset to 0; the hardware number, which is not read at
  // version 31 before the failure, keeps 42.
  m_mu50.m_deviceProject.m_nSwVersion = 77;
  m_mu50.m_deviceProject.m_nPasswordState = 2;
  m_mu50.m_deviceProject.m_nHwNumber = 42;
  const COutcome outcome = m_mu50.ReadInfo();
  options.fault = {};
  mu50::SetInProcessServeOptions(options);

  EXPECT_NE(outcome.Status(), 0);
  const CMU50Project& p = m_mu50.m_deviceProject;
  EXPECT_EQ(p.m_nIdent21, 121);
  EXPECT_EQ(p.m_nHwVariant, 107);
  EXPECT_EQ(p.m_nSwNumber, 0);
  EXPECT_EQ(p.m_nSwVersion, 0);
  EXPECT_EQ(p.m_nOpVersion, 0);
  EXPECT_EQ(p.m_nPasswordState, 0);
  EXPECT_EQ(p.m_nHwNumber, 42);
  EXPECT_EQ(m_frontEnd.messages.size(), 1u);  // the channel's message, once
  // The status pane is blanked even after a failure.
  EXPECT_EQ(m_frontEnd.paneTexts.back(), std::make_pair(0, std::string(" ")));
  // The channel was closed: the next read works on a fresh line.
  ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
  EXPECT_EQ(p.m_nOpVersion, 31);
}

// Asks the channel to stop at a given progress call, as a user's Escape
// reaches it while the window repaints between two exchanges.
class CStoppingFrontEnd : public CRecordingFrontEnd {
public:
  CStoppingFrontEnd(CCommunication& channel, size_t stopAt) : m_channel(channel), m_stopAt(stopAt) {}
  // The call is recorded first, so progress.size() includes it. At the chosen count, the stop is
  // requested and the device's request count noted.
  void DrawProgress(int paneId, short done, short total) override {
    CRecordingFrontEnd::DrawProgress(paneId, done, total);
    if (progress.size() == m_stopAt) {
      m_channel.RequestStop();
      m_sentBeforeStop = mu50::InProcessDevice().Requests().size();
    }
  }
  // The device's request count when the stop was asked; the procedure must send nothing after it.
  size_t m_sentBeforeStop = 0;

private:
  CCommunication& m_channel;
  // 1-based count of DrawProgress calls at which to stop.
  size_t m_stopAt;
};

TEST_F(DeviceTest, AStopEndsTheProcedureAtItsNextRequestWithoutAMessage) {
  struct {
    const char* name;
    size_t stopAt;  // progress call after which the stop comes
  } cases[] = {{"during the identity", 3}, {"during the structure", 14}, {"during the parameters", 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(31, {});
    mu50::InProcessDevice().GenerateBlocks(12);
    CStoppingFrontEnd frontEnd(m_xChannel, c.stopAt);
    COutcome outcome = m_mu50.ReadInfo();
    // Upload runs only if the stop did not already end ReadInfo, so either procedure can be the
    // one stopped.
    if (outcome.Ok()) outcome = m_mu50.Upload();
    EXPECT_EQ(outcome.Kind(), EOutcome::Stopped);
    EXPECT_EQ(outcome.Status(), COMM_ERR_STOPPED);
    // Not one request after the stop; the port is let go at once.
    EXPECT_EQ(Requests().size(), frontEnd.m_sentBeforeStop);
    EXPECT_FALSE(m_xChannel.IsOpen());
    EXPECT_TRUE(frontEnd.messages.empty());
    // Cleared for each case, or the next case would stop before its first request.
    m_xChannel.ClearStop();
  }
  // The stop lasts until it is cleared; then the channel works again.
  Prepare(31, {});
  // A stop set before the procedure starts ends it before its first request, with the port closed.
  m_xChannel.RequestStop();
  EXPECT_EQ(m_mu50.ReadInfo().Kind(), EOutcome::Stopped);
  EXPECT_TRUE(Requests().empty());
  EXPECT_FALSE(m_xChannel.IsOpen());
  EXPECT_TRUE(m_frontEnd.messages.empty());
  m_xChannel.ClearStop();
  EXPECT_TRUE(m_mu50.ReadInfo().Ok());
}

TEST_F(DeviceTest, AStoppedDownloadReadsTheIdentityAgain) {
  Prepare(31, {});
  mu50::InProcessDevice().GenerateBlocks(12);
  ASSERT_TRUE(m_mu50.ReadInfo().Ok());
  ASSERT_TRUE(m_mu50.Upload().Ok());
  m_mu50.m_fileProject.CopyFrom(m_mu50.m_deviceProject);
  mu50::InProcessDevice().ClearRequests();

  // Captures the outcome of the identity read the command runs again after a stop. The start value
  // is not Ok, so a missing call fails the check.
  class CSteps : public CDownloadCommand {
  public:
    using CDownloadCommand::CDownloadCommand;
    COutcome m_reread{EOutcome::File, 99};
  protected:
    void OnIdentityReread(const COutcome& outcome) override { m_reread = outcome; }
  } steps(m_mu50);
  // The identity read shows 11 progress steps, the download's first comes next.
  CStoppingFrontEnd frontEnd(m_xChannel, 15);
  const COutcome outcome = steps.Run(false);
  EXPECT_EQ(outcome.Kind(), EOutcome::Stopped);
  // The re-read succeeded and the channel reports no stop, so the stop was cleared before the
  // identity was read again.
  EXPECT_TRUE(steps.m_reread.Ok());
  EXPECT_FALSE(m_xChannel.StopRequested());
  // After the requests up to the stop, the whole identity once more.
  const Seq sent = Requests();
  ASSERT_GT(sent.size(), frontEnd.m_sentBeforeStop);
  // Everything logged after the stop is exactly one identity read for version 31.
  EXPECT_EQ(Seq(sent.begin() + static_cast<std::ptrdiff_t>(frontEnd.m_sentBeforeStop), sent.end()), Identity(31));
  EXPECT_TRUE(frontEnd.messages.empty());  // neither an error nor the success
}

class ModbusDeviceTest : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // Modbus address 0 is the broadcast, which no device answers.
    m_xChannel.ComType = 1;
    m_xChannel.Address = 1;
    mu50::CServeOptions options = mu50::InProcessServeOptions();
    // The simulated device answers at Modbus address 1 to match the channel.
    options.address = 1;
    mu50::SetInProcessServeOptions(options);
  }
  void TearDown() override {
    mu50::CServeOptions options = mu50::InProcessServeOptions();
    // Set back to 0, so tests on the plain fixture after this one find the default.
    options.address = 0;
    mu50::SetInProcessServeOptions(options);
  }
};

// Over Modbus the mapping pads address numbers ("B2,1,085") and carries
// values as numbers ("4.500" comes back as "4.5"): compare by value.
std::string ByValue(const std::string& text) {
  // Reprints a field that parses fully as a double in its shortest form, so 4.500 and 4.5, or 085
  // and 85, compare equal. Any other field, such as B2 or an empty one, is kept as it is.
  auto number = [](const std::string& field) {
    double value = 0;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc() || end != field.data() + field.size()) return field;
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
  };
  std::string out;
  std::string field;
  // The added newline ends the last field and is not copied to the output.
  for (char c : text + '\n') {
    if (c == ',' || c == '=' || c == '\n') {
      out += number(field);
      if (c != '\n') out += c;
      field.clear();
    } else {
      field += c;
    }
  }
  return out;
}

Seq ByValue(const Seq& texts) {
  Seq out;
  for (const std::string& text : texts) out.push_back(ByValue(text));
  return out;
}

TEST_F(ModbusDeviceTest, UploadAndDownloadCarryBlockIndexes) {
  // Two blocks with extended values: over Modbus the block index selects the
  // registers, so a wrong index would reach another slot's values.
  const Blocks blocks = {{1, 1}, {4, 93}, {9, 93}};
  Prepare(31, blocks);
  ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
  ASSERT_EQ(m_mu50.Upload().Status(), 0);
  Seq expected = Identity(31);
  // The scan reads each used slot and the empty slot after it: 1, 2, 4, 5, 9, 10.
  expected += ScanOf({1, 2, 4, 5, 9, 10});
  expected += ParameterRead(31, blocks);
  EXPECT_EQ(ByValue(Requests()), expected);

  CMU50Project& file = m_mu50.m_fileProject;
  file.CopyFrom(m_mu50.m_deviceProject);
  // Values changed from the uploaded ones, so the second upload proves that the download wrote
  // them.
  file.m_paramsExtended = {"31,4,1=4.500", "23,4,0=5.000", "31,9,1=9.500", "23,9,0=2.000"};
  ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
  mu50::InProcessDevice().ClearRequests();
  ASSERT_EQ(m_mu50.Download(true).Status(), 0);
  // After ClearRequests only the transfer is logged; here all of the file's system texts are
  // expected.
  expected = TransferOf(file, file.m_paramsSystem);
  EXPECT_EQ(ByValue(Requests()), ByValue(expected));

  ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
  ASSERT_EQ(m_mu50.Upload().Status(), 0);
  EXPECT_EQ(ByValue(m_mu50.m_deviceProject.m_paramsExtended), ByValue(file.m_paramsExtended));
  EXPECT_EQ(m_mu50.m_deviceProject.m_structure, file.m_structure);
}

TEST_F(ModbusDeviceTest, ATextTheMappingCannotWriteFailsOnTheChannel) {
  // No register holds system value 7A: the mapping refuses the write with -1,
  // the status of the password rule's refusal, yet the download failed on the
  // line and says so.
  Prepare(31, {{4, 93}});
  CMU50Project& file = m_mu50.m_fileProject;
  file = FileProject(31);
  file.m_paramsSystem.push_back("7A,0,35=1");
  ASSERT_EQ(m_mu50.ReadInfo().Status(), 0);
  mu50::InProcessDevice().ClearRequests();
  const COutcome outcome = m_mu50.Download(false);
  // The mapping's own status and the kind Communication, not the Refused kind of the password
  // rule.
  EXPECT_EQ(outcome.Status(), COMM_ERR_NOT_WRITABLE);
  EXPECT_EQ(outcome.Kind(), EOutcome::Communication);
  // Everything before it reached the device; the transfer was not ended.
  Seq expected = TransferOf(file, {"B2,0,85=85,0,1,1", "74,0,35=0", "75,0,35=1", "76,0,35=0", "77,0,35=5",
                                   "78,0,35=0"});
  // The closing 21,0,0=0 is dropped, since the download stops at the failing text before it.
  expected.pop_back();
  EXPECT_EQ(ByValue(Requests()), ByValue(expected));
  ASSERT_EQ(m_frontEnd.messages.size(), 1u);  // the channel's message
  EXPECT_NE(m_frontEnd.messages[0].find("7A,0,35"), std::string::npos) << m_frontEnd.messages[0];
}

// Each line its own channel and its own listener: two uploads at the same
// time, one per protocol, neither touching the program's channel or front end.
TEST_F(ModbusDeviceTest, ChannelsOfTheirOwnRunAtTheSameTime) {
  const Blocks blocks = {{1, 1}, {4, 93}, {9, 93}};
  Prepare(31, blocks);
  // Counts progress calls and keeps messages for one line; Login always answers cancel.
  class CCountingFrontEnd final : public qt40::CFrontEnd {
  public:
    int MessageBox(const std::string& text, unsigned) override {
      messages.push_back(text);
      return qt40::IDOK;
    }
    int Login(std::string&, bool&) override { return qt40::IDCANCEL; }
    void SetPaneText(int, const std::string&) override {}
    void DrawProgress(int, short, short) override { ++progress; }
    std::vector<std::string> messages;
    int progress = 0;
  };
  struct Line {
    int16_t type;
    CCommunication channel;
    CCountingFrontEnd frontEnd;
    CMU50 mu50{channel};
    // Starts as a failed outcome, so a thread that never ran fails the checks.
    COutcome outcome{EOutcome::Communication, -1};
  } lines[2] = {{0}, {1}};
  m_xChannel.Port = "COM9";  // reaches nothing, if it were used
  for (Line& line : lines) {
    // Each line its own pseudo-terminal, served in its protocol.
    line.channel.Port = mu50::OpenInProcessLine(line.type == 1);
    ASSERT_FALSE(line.channel.Port.empty());
    line.channel.ComType = line.type;
    line.channel.Address = 1;
  }
  std::vector<std::thread> threads;
  for (Line& line : lines) {
    threads.emplace_back([&line] {
      // Each thread installs its own front end and removes it before it ends, so the program's
      // front end sees nothing.
      qt40::SetThreadFrontEnd(&line.frontEnd);
      line.outcome = line.mu50.ReadInfo();
      if (line.outcome.Ok()) line.outcome = line.mu50.Upload();
      qt40::SetThreadFrontEnd(nullptr);
    });
  }
  // All threads are joined before their results are read.
  for (std::thread& thread : threads) thread.join();
  for (const Line& line : lines) {
    SCOPED_TRACE("port " + line.channel.Port);
    EXPECT_EQ(line.outcome.Status(), 0);
    EXPECT_TRUE(line.frontEnd.messages.empty());
    EXPECT_GT(line.frontEnd.progress, 0);
    EXPECT_EQ(line.mu50.m_deviceProject.m_nUsedSlots, 3);
  }
  // Both protocols must read the same structure from the one simulated device.
  EXPECT_EQ(lines[0].mu50.m_deviceProject.m_structure, lines[1].mu50.m_deviceProject.m_structure);
  EXPECT_TRUE(m_frontEnd.progress.empty());
  EXPECT_TRUE(m_frontEnd.messages.empty());
}

}  // namespace
