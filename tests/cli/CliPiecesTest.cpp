// The pieces of qt40 that decide what a user or a script sees: progress
// percentages, escaping of device texts, the port names, the exit statuses,
// the terminal front end's answers and the comparison of two engineerings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <sstream>

#include "cli/BuiltInTexts.h"
#include "cli/ExitStatus.h"
#include "fleet/JsonDocument.h"
#include "cli/LinkOptions.h"
#include "fleet/ProjectDiff.h"
#include "cli/TerminalFrontEnd.h"
#include "fleet/TextEscape.h"
#include "platform/ResourceModule.h"
#include "platform/SettingsStore.h"
#include "project/MU50Project.h"
#include "project/ProcedureStatus.h"
#include "tests/support/BinDir.h"
#include "tests/support/TempFolder.h"

using namespace qt40::project;

using namespace qt40;
using namespace qt40::cli;
using namespace qt40::fleet;

// Rounded to nearest with halves up: 1 of 3 gives 33, 2 of 3 gives 67, and 1 of 8 (12.5) gives 13.
// Done beyond total stays at 100, a negative done or a zero total gives 0, and 32767, the largest
// 16-bit signed value, is taken for both done and total.
TEST(CliProgress, PercentLikeTheStatusBar) {
  struct Case { int done, total, percent; };
  for (Case c : {Case{0, 200, 0}, Case{1, 200, 1}, Case{200, 200, 100}, Case{300, 200, 100},
                 Case{-4, 200, 0}, Case{7, 0, 0}, Case{1, 3, 33}, Case{2, 3, 67}, Case{49, 40, 100},
                 Case{1, 8, 13}, Case{3, 8, 38}, Case{32767, 32767, 100}})
    EXPECT_EQ(ComputeProgressPercent(c.done, c.total), c.percent) << c.done << " of " << c.total;
}

TEST(CliProgress, LineShowsStepBarAndPercent) {
  // At width 10, 50% fills five cells with '#' and five with '.'; a negative percent leaves the
  // label alone, and an empty label leaves no leading blank before the bracket.
  EXPECT_EQ(FormatProgressLine("Upload structure...", 50, 10), "Upload structure... [#####.....] 50%");
  EXPECT_EQ(FormatProgressLine("Download...", -1, 10), "Download...");
  EXPECT_EQ(FormatProgressLine("", 100, 4), "[####] 100%");
}

TEST(CliEscape, DeviceTextsCannotSteerTheTerminal) {
  EXPECT_EQ(EscapeDeviceText("B4,1,0=93,0"), "B4,1,0=93,0");
  // ESC comes out as \x1B in upper-case hex, and a real backslash is doubled so it can't pass for
  // the start of an escape.
  EXPECT_EQ(EscapeDeviceText("\x1b[2J\\"), "\\x1B[2J\\\\");
  // 0x9B, a C1 control byte, is escaped too, while 0xE9 is taken as Latin-1 and written as its
  // two-byte UTF-8 form.
  EXPECT_EQ(EscapeDeviceText(std::string("\x9b\xe9", 2)), "\\x9B\xc3\xa9");
}

TEST(CliEscape, JsonStringsAreAsciiAndComplete) {
  struct Case {
    CJson value;
    std::string written;
  };
  const Case cases[] = {
      {JsonDeviceText(std::string("a\"b\\c\n\x01\x7f\xe9\xff", 10)),
       "\"a\\\"b\\\\c\\n\\u0001\\u007f\\u00e9\\u00ff\""},
      {JsonDeviceText(std::string("\0x\x9b", 3)), "\"\\u0000x\\u009b\""},
      // Program texts are UTF-8; a name that is not UTF-8 is taken as Latin-1.
      {JsonUtf8Text("ja (Gleichheit) \xc3\xa4 \xe2\x82\xac"), "\"ja (Gleichheit) \\u00e4 \\u20ac\""},
      {JsonUtf8Text("a\xe4.bdg"), "\"a\\u00e4.bdg\""},
      // A raw text that slipped past both never ends the program.
      {CJson(std::string("\xc3(")), "\"\\ufffd(\""},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    ASSERT_TRUE(WriteJsonDocument(out, c.value)) << c.written;
    EXPECT_EQ(out.str(), c.written + "\n");
  }
  // The written text reads back as the same characters.
  const std::string latin1("\xe4\x01\xff", 3);
  std::ostringstream out;
  WriteJsonDocument(out, JsonDeviceText(latin1));
  EXPECT_EQ(CJson::parse(out.str()).get<std::string>(), Latin1ToUtf8(latin1));
  EXPECT_FALSE(IsValidUtf8("\xc3"));
  EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));  // overlong
  EXPECT_TRUE(IsValidUtf8("\xe2\x82\xac"));
}

TEST(CliEscape, TraceShowsControlBytesInHex) {
  const uint8_t frame[] = {0x02, 'M', 'U', '0', '1', '2', '1', ',', '0', ',', '1', 0x03, 0x3C};
  // Printable bytes are shown as they are and the others as bracketed upper-case hex; the final
  // 0x3C is the '<' character itself, yet it appears as <3C> and not as a bare bracket.
  EXPECT_EQ(FormatFrameBytes(frame, sizeof frame), "<02>MU0121,0,1<03><3C>");
}

TEST(CliEscape, TraceHidesTheEngineeringPassword) {
  struct Case {
    std::string frame, shown;
  };
  // The text after a B2,0,81 or B2,0,080 address is masked with one star per character, up to ETX
  // or the end. "secret" padded with blanks to 16 characters gives 16 stars, while "ab" gives two.
  // The byte after ETX stays visible, and the same field under address 85 is shown as it is.
  const Case cases[] = {
      {"\x02MU00B2,0,81=0,0,1,secret          \x03x", "<02>MU00B2,0,81=0,0,1,****************<03>x"},
      {"\x01\x41\x1a" "B2,0,080=0,0,1,abc             ", "<01>A<1A>B2,0,080=0,0,1,****************"},
      {"MU00B2,0,81=0,0,1,ab\x03", "MU00B2,0,81=0,0,1,**<03>"},
      {"MU00B2,0,85=0,0,1,visible", "MU00B2,0,85=0,0,1,visible"},
  };
  for (const Case& c : cases) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.frame.data());
    EXPECT_EQ(FormatFrameBytes(bytes, c.frame.size()), c.shown) << c.shown;
  }
}

TEST(CliOptions, PortNames) {
  // An empty settings store: COM1..COM8 reach /dev/ttyS0../dev/ttyS7.
  qt40test::CTempFolder folder;
  // The configuration home points at the fresh folder before the reset, so the COM mapping comes
  // from an empty store.
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  SettingsStore().Reset();
  // A port travels by name: a device path is no longer lent a COM number.
  struct Case { const char* text; bool ok; const char* port; };
  // COM1 to COM8 pass in any case and come back upper-case, while SIM keeps its case. A bare
  // device name fails, but an absolute path passes unchanged. A tcp address needs a host, a port
  // up to 65535, and brackets around an IPv6 host.
  for (Case c : {Case{"SIM", true, "SIM"}, Case{"sim", true, "sim"}, Case{"COM1", true, "COM1"},
                 Case{"com8", true, "COM8"}, Case{"COM9", false, ""}, Case{"COM0", false, ""},
                 Case{"ttyUSB0", false, ""}, Case{"/dev/ttyS3", true, "/dev/ttyS3"},
                 Case{"/dev/pts/7", true, "/dev/pts/7"}, Case{"tcp://line:4001", true, "tcp://line:4001"},
                 Case{"tcp://[::1]:4001", true, "tcp://[::1]:4001"},
                 // A line server's address that is none is a usage error, not a missing port.
                 Case{"tcp://line", false, ""}, Case{"tcp://line:99999", false, ""},
                 Case{"tcp://::1:4001", false, ""}, Case{"TCP://", false, ""}}) {
    std::string port;
    ASSERT_EQ(ParsePortText(c.text, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

TEST(CliExitStatus, ComeFromTheKindOfTheOutcome) {
  struct Case { COutcome outcome; int exit; };
  // Of the channel codes shown, only -6 gets the port status; -7, -105, 0x2008 and -1 are
  // communication failures. Incompatibility and a refused password are refusals, and a wrong or
  // blocked password gets the password status.
  for (Case c : {Case{{}, kExitOk}, Case{COutcome::OfChannel(-6), kExitPort},
                 Case{COutcome::OfChannel(-7), kExitCommunication}, Case{COutcome::OfChannel(-105), kExitCommunication},
                 Case{COutcome::OfChannel(0x2008), kExitCommunication},
                 // The channel's -1 (a text the Modbus mapping cannot write) is no refusal.
                 Case{COutcome::OfChannel(-1), kExitCommunication}, Case{kIncompatible, kExitRefused},
                 Case{kPasswordRefused, kExitRefused}, Case{kLoginCancelled, kExitCancelled},
                 Case{kWrongPassword, kExitPassword}, Case{kPasswordsBlocked, kExitPassword}}) {
    EXPECT_EQ(ExitStatusOf(c.outcome), c.exit) << c.outcome.Status();
  }
}

// A dumb terminal or a log shows escape sequences as they are: the progress
// line is drawn and cleared with carriage returns and blanks alone.
TEST(CliFrontEnd, ProgressLineWithoutEscapeSequences) {
  std::ostringstream err;
  CTerminalOptions options;
  // Progress is asked for explicitly, as err is a string stream and not a terminal.
  options.bProgress = true;
  {
    // The block ends the front end's life before err is read, so anything written on destruction
    // is included.
    CTerminalFrontEnd frontEnd(err, options);
    frontEnd.SetPaneText(kMessagePane, "Upload structure...");
    frontEnd.DrawProgress(kProgressPane, 5, 10);
    frontEnd.SetPaneText(kMessagePane, "Upload...");
    frontEnd.WriteLine("a message");
    frontEnd.FinishProgress();
  }
  const std::string text = err.str();
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_NE(text.find("Upload structure... [" ), std::string::npos) << text;
  EXPECT_NE(text.find("\ra message\n"), std::string::npos) << "cleared before the message: " << text;
  // The shorter line covers the longer one it replaces.
  const auto segment = [&](const std::string& start) {
    const size_t at = text.find("\r" + start);
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\r', at + 1) - at - 1);
  };
  // The second label is shorter, so its line must be padded with blanks to at least the first
  // line's length to cover what is left of it.
  EXPECT_GE(segment("Upload... [").size(), segment("Upload structure... [").size()) << text;
}

// The terminal shows one percentage for the whole command: each step's own
// range fills its share, and the number never goes back.
TEST(CliFrontEnd, OnePercentageOverTheWholeCommand) {
  std::ostringstream err;
  CTerminalOptions options;
  options.bProgress = true;
  {
    CTerminalFrontEnd frontEnd(err, options);
    frontEnd.SetPhases({{"Upload info...", 0, 5}, {"Upload structure...", 5, 20}, {"Upload parameter...", 20, 100}});
    const struct {
      const char* step;
      short total;
    } steps[] = {{"Upload info...", 10}, {"Upload structure...", 250}, {"Upload parameter...", 40}};
    for (const auto& step : steps) {
      frontEnd.SetPaneText(kMessagePane, step.step);
      for (short done = 0; done <= step.total; ++done) frontEnd.DrawProgress(kProgressPane, done, step.total);
      frontEnd.SetPaneText(kMessagePane, " ");  // as each procedure ends
      frontEnd.SetPaneText(kProgressPane, " ");
    }
    frontEnd.FinishProgress();
  }
  std::vector<int> shown;
  const std::string text = err.str();
  for (size_t at = text.find("] "); at != std::string::npos; at = text.find("] ", at + 1))
    shown.push_back(std::atoi(text.c_str() + at + 2));
  ASSERT_FALSE(shown.empty()) << text;
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << text;
  EXPECT_EQ(shown.back(), 100);
  // 1 of 10 in the first phase is half a percent of the whole, so the first nonzero value shown
  // must lie within that phase's 0 to 5.
  EXPECT_LE(*std::find_if(shown.begin(), shown.end(), [](int p) { return p > 0; }), 5) << "the identity read's share";
}

TEST(CliFrontEnd, QuestionsAreAnsweredNoUnlessAsked) {
  std::ostringstream err;
  // Without a terminal or bAnswerYes, a yes/no question gets no, OK/Cancel gets cancel, and a
  // plain OK box is acknowledged.
  CTerminalFrontEnd no(err, {});
  EXPECT_EQ(no.MessageBox("Overwrite?", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(no.MessageBox("Go on?", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(no.MessageBox("Done.\n", MB_OK | MB_ICONEXCLAMATION), IDOK);
  CTerminalOptions yesOptions;
  yesOptions.bAnswerYes = true;
  CTerminalFrontEnd yes(err, yesOptions);
  EXPECT_EQ(yes.MessageBox("Overwrite?", MB_YESNOCANCEL), IDYES);
  EXPECT_NE(err.str().find("Done.\n"), std::string::npos);
  EXPECT_EQ(err.str().find("\x1b"), std::string::npos) << "no progress line without a terminal";
}

TEST(CliFrontEnd, LoginOffersTheGivenPasswordOnce) {
  std::ostringstream err;
  CTerminalFrontEnd frontEnd(err, {});
  frontEnd.SetLoginSource(std::string("secret"), false, true);
  std::string password;
  bool same = false;
  ASSERT_EQ(frontEnd.Login(password, same), IDOK);
  EXPECT_EQ(password, "secret");
  EXPECT_TRUE(same);
  EXPECT_FALSE(frontEnd.WrongPasswordGiven());
  // Asked again: the device refused it; without a terminal nothing else is tried.
  EXPECT_EQ(frontEnd.Login(password, same), IDCANCEL);
  // The refused password counts as wrong, not as missing.
  EXPECT_TRUE(frontEnd.WrongPasswordGiven());
  EXPECT_FALSE(frontEnd.PasswordMissing());

  CTerminalFrontEnd none(err, {});
  // With no password given and no terminal, the login is cancelled and the password counts as
  // missing.
  EXPECT_EQ(none.Login(password, same), IDCANCEL);
  EXPECT_TRUE(none.PasswordMissing());
  EXPECT_FALSE(none.WrongPasswordGiven());
}

namespace {

CMU50Project ProjectWith(std::vector<std::string> structure, std::vector<std::string> system = {}) {
  // Only the operating version and the two text lists are set, so hwNumber keeps its default of 0
  // for the diffs below.
  CMU50Project project;
  project.m_nOpVersion = 31;
  project.m_structure.assign(structure.begin(), structure.end());
  project.m_paramsSystem.assign(system.begin(), system.end());
  return project;
}

}  // namespace

TEST(CliDiff, EqualProjectsShowNothing) {
  CMU50Project a = ProjectWith({"B4,1,0=93,1", "B4,2,0=17,0"}, {"72,0,35=3"});
  std::ostringstream out;
  EXPECT_FALSE(WriteProjectDiff(out, a, a));
  EXPECT_EQ(out.str(), "");
}

TEST(CliDiff, TextsAreMatchedByAddress) {
  CMU50Project a = ProjectWith({"B4,1,0=93,1", "B4,2,0=17,0", "B4,3,0=5,0"}, {"72,0,35=3"});
  CMU50Project b = ProjectWith({"B4,1,0=93,1", "B4,5,0=8,0", "B4,2,0=17,0", "B4,3,0=6,0"}, {"72,0,35=3"});
  b.m_nHwNumber = 7;
  std::ostringstream out;
  EXPECT_TRUE(WriteProjectDiff(out, a, b));
  // Texts are matched by address: the moved B4,2,0 is no difference, the changed B4,3,0 shows as a
  // removal and then an addition, and B4,5,0 exists only in b. The section header counts each
  // side's texts.
  EXPECT_EQ(out.str(),
            "hwNumber (28,0,1): 0 | 7\n"
            "[structure] 3 | 4 texts\n"
            "- B4,3,0=5,0\n"
            "+ B4,3,0=6,0\n"
            "+ B4,5,0=8,0\n");
}

TEST(CliDiff, OrderAndPasswordCount) {
  CMU50Project a = ProjectWith({"B4,1,0=1", "B4,2,0=2"});
  CMU50Project b = ProjectWith({"B4,2,0=2", "B4,1,0=1"});
  b.m_strProjectPassword = "pw";
  std::ostringstream out;
  EXPECT_TRUE(WriteProjectDiff(out, a, b));
  // Swapped texts are reported as a reordering, and the password only as differing, with its value
  // never printed.
  EXPECT_NE(out.str().find("the same texts in another order"), std::string::npos);
  EXPECT_NE(out.str().find("password: differs"), std::string::npos);
  EXPECT_EQ(out.str().find("pw"), std::string::npos) << "the password stays hidden";
}

TEST(CliTexts, BuiltInTextsAreTheModulesOwn) {
  const auto module = CResourceModule::Load(qt40test::BinFile("QT40L2g.so"));
  ASSERT_NE(module, nullptr);
  int compared = 0;
  // Every 16-bit id is tried; each built-in text must equal the module's string for that id, and
  // more than 30 must exist.
  for (unsigned id = 0; id < 0x10000; ++id) {
    const char* text = BuiltInText(id);
    if (!text) continue;
    EXPECT_EQ(text, module->LoadString(id)) << id;
    ++compared;
  }
  EXPECT_GT(compared, 30);
}
