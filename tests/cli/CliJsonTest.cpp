// The documents of --json as a script meets them: the real qt40 against the
// built-in simulated device and real project files, each document checked
// against the schema that doc/json.md describes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/ExitStatus.h"
#include "fleet/JsonDocument.h"
#include "fleet/TextEscape.h"
#include "project/MU50.h"
#include "project/ProjectFileIo.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeSysfs.h"

using namespace qt40::project;

using namespace qt40test;
using namespace qt40::cli;
using namespace qt40::fleet;

namespace {

// Builds an absolute path inside the source tree. QT40_SOURCE_DIR, when set, wins over the
// compiled-in QT40_TEST_SOURCE_DIR. For example, with QT40_SOURCE_DIR=/src, "doc/x" becomes
// "/src/doc/x".
std::string SourceFile(const std::string& relative) {
  const char* sourceDir = std::getenv("QT40_SOURCE_DIR");
  return std::string(sourceDir ? sourceDir : QT40_TEST_SOURCE_DIR) + "/" + relative;
}

// gtest builds a new fixture for each test, so each test has its own m_folder. Every written file
// and every qt40 run in a test shares that folder.
class CliJson : public ::testing::Test {
protected:
  CTempFolder m_folder;

  // Each env entry is a "NAME=value" string, as the calls below pass them.
  CRunResult Qt40(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return RunQt40(args, m_folder, env);
  }

  // The schema's verdict on a document: empty when it is a valid one of its kind.
  std::string SchemaErrors(const std::string& definition, const std::string& document) {
    // Each call overwrites the same document.json, so checks must run one after another and never
    // overlap.
    const std::string file = m_folder.File("document.json");
    WriteText(file, document);
    CRunResult check = RunProgram("/usr/bin/python3",
                                  {SourceFile("tests/cli/check_json_schema.py"),
                                   SourceFile("doc/qt40-json.schema.json"), definition, file},
                                  m_folder);
    // Only exit status 0 counts as valid.
    if (check.exitStatus == 0) return {};
    // A failing check with nothing on stderr still returns a non-empty text, such as "exit 2". An
    // empty result would otherwise be read as a valid document.
    return check.err.empty() ? "exit " + std::to_string(check.exitStatus) : check.err;
  }

  // A change to a valid document that the schema must refuse: the field at
  // pointer set to value, or removed.
  struct CBreak {
    // A JSON pointer in the form "/lists/structure/0", naming the field to change.
    const char* pointer;
    CJson value;  // discarded: the field is removed
    // When true, the field is erased and value is ignored. When false, the field is set to value.
    bool remove;
  };
  // Each break is applied to a fresh copy of valid, so every check tests exactly one change. The
  // caller must first prove that valid passes the schema, or a refusal means nothing.
  void ExpectRefused(const std::string& definition, const CJson& valid, const std::vector<CBreak>& breaks) {
    for (const CBreak& c : breaks) {
      CJson document = valid;
      // For "/info/hwCode", parent_pointer() is "/info" and back() is "hwCode". Only that key is
      // erased from its parent object.
      const CJson::json_pointer pointer(c.pointer);
      if (c.remove)
        document[pointer.parent_pointer()].erase(pointer.back());
      else
        document[pointer] = c.value;
      // Naming the definition and pointer shows which single change the schema wrongly accepted.
      EXPECT_NE(SchemaErrors(definition, document.dump()), "") << definition << ' ' << c.pointer;
    }
  }

  // Runs qt40 with --json, expects the exit status and a valid document of its kind.
  CJson Document(const std::string& definition, std::vector<std::string> args, int exitStatus = kExitOk,
                 const std::vector<std::string>& env = {}) {
    // args is taken by value, so appending --json leaves the caller's vector untouched.
    args.push_back("--json");
    CRunResult r = Qt40(args, env);
    EXPECT_EQ(r.exitStatus, exitStatus) << args[0] << ": " << r.err;
    EXPECT_EQ(SchemaErrors(definition, r.out), "") << r.out;
    // The false argument turns off exceptions. Output that is not JSON then yields a discarded
    // value instead of aborting the test, and the schema failure above has already been reported.
    return CJson::parse(r.out, nullptr, false);
  }

  // The summary a backup left in the folder: its text, empty when there is none.
  std::string BackupSummary(const std::string& folder) {
    // Returns the first entry whose name starts with "backup-" and ends in ".json". Directory
    // order is unspecified, so with several matches any one may be read.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("backup-", 0) == 0 && name.ends_with(".json")) {
        std::ifstream in(entry.path());
        return std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return {};
  }

  // Reads the simulated device into a project file in m_folder. simOptions configures the built-in
  // device, and the password comes from the environment.
  void UploadFromSim(const std::string& file, const std::string& simOptions,
                     std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"upload", "--port", "SIM", "--force", m_folder.File(file)};
    args.insert(args.end(), extra.begin(), extra.end());
    CRunResult r = Qt40(args, {"QT40_SIM_OPTIONS=" + simOptions, "QT40_PASSWORD=Geheim12"});
    // A fatal assertion here ends only this helper. The calling test goes on, with the failure
    // recorded.
    ASSERT_EQ(r.exitStatus, kExitOk) << r.err;
  }
};

}  // namespace

TEST_F(CliJson, InfoGivesRawNumbersAndDisplayTextsUnderTheirOwnNames) {
  // The same field names and values must come out of both protocols.
  for (const char* protocol : {"iso1745", "modbus"}) {
    CJson info = Document("info", {"info", "--port", "SIM", "--protocol", protocol, "--address", "1"}, kExitOk,
                          {"QT40_SIM_OPTIONS=--password Geheim12 --password-state 2"});
    EXPECT_EQ(info["format"], kJsonFormat);
    EXPECT_EQ(info["protocol"], protocol);
    EXPECT_EQ(info["address"], 1);
    // The raw number sits under identity, while its display text sits separately under info.
    EXPECT_EQ(info["identity"]["opVersion"], 31);
    EXPECT_EQ(info["info"]["opVersionText"], "1");
    EXPECT_EQ(info["info"]["hwCode"], "MU50-212-03100");
    EXPECT_EQ(info["identity"]["passwordState"], 2);
    EXPECT_EQ(info["passwordSet"], true);
  }
}

TEST_F(CliJson, ShowDiffAndPortsMatchTheSchema) {
  UploadFromSim("a.bdg", "--blocks 12");
  // Only b has a password and --same-password-only, which the show checks below expect to give the
  // newer file format.
  UploadFromSim("b.bdg", "--blocks 13 --password Geheim12 --password-state 2", {"--same-password-only"});

  CJson a = Document("show", {"show", m_folder.File("a.bdg")});
  EXPECT_EQ(a["fileFormat"], "QT40-V1.0");
  EXPECT_EQ(a["samePasswordOnly"], false);
  // Without --reveal-password, show omits the password field entirely and reports only
  // passwordSet.
  EXPECT_FALSE(a.contains("password"));
  EXPECT_EQ(a["lists"]["structure"].size(), 12u);
  CJson b = Document("show", {"show", "--reveal-password", m_folder.File("b.bdg")});
  EXPECT_EQ(b["fileFormat"], "QT40-V1.1");
  EXPECT_EQ(b["samePasswordOnly"], true);
  EXPECT_EQ(b["passwordSet"], true);
  EXPECT_EQ(b["password"], "Geheim12");

  // A file compared with itself must give empty change lists. The password entry must carry only
  // differs:false.
  CJson same = Document("diff", {"diff", m_folder.File("a.bdg"), m_folder.File("a.bdg")});
  EXPECT_EQ(same["equal"], true);
  EXPECT_TRUE(same["identity"].empty() && same["lists"].empty());
  EXPECT_EQ(same["password"], CJson({{"differs", false}}));

  CJson diff = Document("diff", {"diff", "--reveal-password", m_folder.File("a.bdg"), m_folder.File("b.bdg")},
                        kExitDifferent);
  EXPECT_EQ(diff["equal"], false);
  EXPECT_EQ(diff["samePasswordOnly"], CJson({{"a", false}, {"b", true}}));
  EXPECT_EQ(diff["password"], CJson({{"differs", true}, {"a", ""}, {"b", "Geheim12"}}));
  // Expects the structure list to be the first entry of diff's lists.
  const CJson& structure = diff["lists"][0];
  EXPECT_EQ(structure["name"], "structure");
  EXPECT_EQ(structure["countA"], 12);
  EXPECT_EQ(structure["countB"], 13);
  // The last block of a links to nothing, of b to the new 13th block; then the new one.
  ASSERT_EQ(structure["texts"].size(), 2u) << structure;
  // An existing text that changed has both sides as strings. A text present on one side only has
  // null on the other.
  EXPECT_EQ(structure["texts"][0]["address"], "B4,12,0");
  EXPECT_TRUE(structure["texts"][0]["a"].is_string() && structure["texts"][0]["b"].is_string());
  EXPECT_EQ(structure["texts"][1]["a"], nullptr);
  EXPECT_EQ(structure["texts"][1]["b"], "B4,13,0=93,0,0,0,0,0,0");
  // Without --reveal-password only the fact.
  CJson hidden = Document("diff", {"diff", m_folder.File("a.bdg"), m_folder.File("b.bdg")}, kExitDifferent);
  EXPECT_EQ(hidden["password"], CJson({{"differs", true}}));

  // No field checks for ports here; only the exit status and the schema are tested.
  Document("ports", {"ports"});
}

TEST_F(CliJson, SchemaCatchesAWrongTypeOrAMissingField) {
  UploadFromSim("a.bdg", "--blocks 2");
  CRunResult shown = Qt40({"show", "--json", m_folder.File("a.bdg")});
  // The unchanged output must pass first, so each refusal below is caused by its single break.
  ASSERT_EQ(SchemaErrors("show", shown.out), "");
  ExpectRefused("show", CJson::parse(shown.out),
                {
                    {"/identity/opVersion", "31", false}, {"/samePasswordOnly", 0, false},
                    {"/info/opVersionText", 1, false},    {"/format", "qt40/2", false},
                    {"/lists/structure/0", 7, false},     {"/passwordSet", {}, true},
                    {"/info/hwCode", {}, true},           {"/lists/paramsSystem", {}, true},
                    {"/extra", true, false},
                });
}

TEST_F(CliJson, DeviceTextsKeepTheirCharactersAndTheOutputStaysAscii) {
  UploadFromSim("a.bdg", "--blocks 2");
  CMU50Project mu50;
  int valid = 0;
  ASSERT_EQ(LoadProjectFile(m_folder.File("a.bdg"), mu50, valid), 0u);
  // The explicit length keeps every byte of the literal, so bytes outside printable ASCII reach
  // the project file unaltered.
  const std::string text("99,0,7=M\xfcller \"\x01\x1b[2J\\\x7f\x9b", 20);
  mu50.m_paramsSystem.push_back(text);
  ASSERT_EQ(SaveProjectFile(m_folder.File("b.bdg"), mu50, valid), 0u);

  for (const char* command : {"show", "diff"}) {
    std::vector<std::string> args{command, "--json", m_folder.File("b.bdg")};
    // Inserting after the command and --json gives "diff --json a.bdg b.bdg", so the added text is
    // on the b side.
    if (std::string(command) == "diff") args.insert(args.begin() + 2, m_folder.File("a.bdg"));
    CRunResult r = Qt40(args);
    // char is signed here, so any byte of 0x80 or above is negative and fails the range check.
    // Control characters fail it too, which means everything else must be escaped.
    for (char c : r.out) ASSERT_TRUE((c >= 0x20 && c < 0x7F) || c == '\n') << command << ": " << r.out;
    CJson document = CJson::parse(r.out);
    // In show, the added text is the last entry of paramsSystem. In diff, it is the only
    // difference: the first text's b side.
    const CJson shown = std::string(command) == "show" ? document["lists"]["paramsSystem"].back()
                                                       : document["lists"][0]["texts"][0]["b"];
    // After the JSON escapes are decoded, the value must equal the original bytes read as Latin-1,
    // so no character is lost.
    EXPECT_EQ(shown, Latin1ToUtf8(text)) << r.out;
  }
}

// A device of a scan or a backup carries its identity under the names
// info --json gives it, so a script reads both the same way.
TEST_F(CliJson, ScanListsTheLineAndEachDeviceAsInfoNamesIt) {
  // The third request the devices hear is the device at 3's second identity request.
  CSimProcess sim({"--devices", "3,7:secret,12", "--fault", "nak@3"});
  // An empty path means the simulator did not start.
  ASSERT_FALSE(sim.Path().empty());
  CJson scan = Document("scan", {"scan", "--port", sim.Path(), "--protocol", "iso1745", "--addresses", "0-15",
                                 "--timeout", "80"});
  EXPECT_EQ(scan["port"], sim.Path());
  EXPECT_EQ(scan["protocols"], CJson({"iso1745"}));
  EXPECT_EQ(scan["bauds"], CJson({9600}));
  EXPECT_EQ(scan["addresses"].size(), 16u);
  EXPECT_EQ(scan["timeoutMs"], 80);
  // The devices are expected in address order: 3 (hit by the fault), 7 (with a password) and 12.
  ASSERT_EQ(scan["devices"].size(), 3u) << scan;
  const CJson& failed = scan["devices"][0];
  EXPECT_EQ(failed["address"], 3);
  EXPECT_EQ(failed["status"], "failed");
  // The failure message must name the request that failed.
  EXPECT_NE(failed["message"].get<std::string>().find("22,0,1"), std::string::npos) << failed;
  // A failed device carries null identity rather than leaving the field out.
  EXPECT_TRUE(failed["identity"].is_null());
  EXPECT_EQ(scan["devices"][1]["passwordSet"], true);

  // The device at 12 is read again with info, so the scan entry can be compared field by field.
  CJson info = Document("info", {"info", "--port", sim.Path(), "--protocol", "iso1745", "--address", "12"});
  const CJson& found = scan["devices"][2];
  EXPECT_EQ(found["status"], "ok");
  EXPECT_EQ(found["message"], nullptr);
  for (const char* field : {"protocol", "baud", "address", "info", "identity", "passwordSet"})
    EXPECT_EQ(found[field], info[field]) << field;
  // A failed device without its identity is not "ok", nor an "ok" one without it.
  ExpectRefused("scan", scan,
                {{"/devices/0/status", "ok", false}, {"/devices/2/identity", nullptr, false},
                 {"/devices/2/identity/opVersion", "31", false}, {"/devices/1/message", {}, true},
                 {"/timeoutMs", {}, true}, {"/devices/2/baud", 1200, false}});

  // Nothing found is still a document, with no devices.
  CJson none = Document("scan", {"scan", "--port", sim.Path(), "--protocol", "iso1745", "--addresses", "20-22"},
                        kExitCommunication);
  // The devices field must be an empty array, not null or absent, even though the exit status
  // reports a communication failure.
  EXPECT_EQ(none["devices"], CJson::array());
}

TEST_F(CliJson, BackupSummaryRecordsEveryDeviceAndLine) {
  CSimProcess sim({"--devices", "3,5,7:secret", "--fault", "nak@3"});
  ASSERT_FALSE(sim.Path().empty());
  // A folder name that is not UTF-8 (Latin-1 "é") still gives a summary.
  const std::string dir = m_folder.File("backup-\xe9");
  std::filesystem::create_directory(dir);
  // The second port does not exist, so the summary must record that line as not scanned.
  CRunResult r = Qt40({"backup", "--port", sim.Path(), "--port", "/nonexistent/ttyQT40", "--protocol", "iso1745",
                       "--addresses", "0-8", dir});
  // A failed device or line gives a communication exit status, yet the summary is still written.
  EXPECT_EQ(r.exitStatus, kExitCommunication) << r.err;
  const std::string text = BackupSummary(dir);
  ASSERT_EQ(SchemaErrors("backup", text), "") << text;
  CJson summary = CJson::parse(text);
  EXPECT_EQ(summary["format"], kJsonFormat);
  // A scanned line has a null message.
  EXPECT_EQ(summary["lines"][0], CJson({{"port", sim.Path()}, {"scanned", true}, {"message", nullptr}}));
  EXPECT_EQ(summary["lines"][1]["scanned"], false);
  ASSERT_EQ(summary["devices"].size(), 3u) << text;
  // Entries follow address order: 3 failed, 5 saved, 7 protected.
  const CJson& failed = summary["devices"][0];
  EXPECT_EQ(failed["status"], "failed");
  EXPECT_TRUE(failed["identity"].is_null() && failed["file"].is_null());
  const CJson& saved = summary["devices"][1];
  EXPECT_EQ(saved["status"], "saved");
  EXPECT_EQ(saved["info"]["hwCode"], "MU50-212-08100");
  EXPECT_EQ(saved["identity"]["opVersion"], 31);
  EXPECT_EQ(saved["message"], nullptr);
  const std::string file = saved["file"].get<std::string>();
  // The saved file's path must begin with the folder converted to UTF-8 followed by "/".
  EXPECT_EQ(file.rfind(Latin1ToUtf8(dir) + "/", 0), 0u) << file;
  EXPECT_EQ(summary["folder"], Latin1ToUtf8(dir));
  EXPECT_GT(saved["seconds"].get<double>(), 0.0);
  const CJson& skipped = summary["devices"][2];
  // A password-protected device is skipped: no file is written and a message explains why.
  EXPECT_EQ(skipped["status"], "protected");
  EXPECT_EQ(skipped["passwordSet"], true);
  EXPECT_TRUE(skipped["file"].is_null() && skipped["message"].is_string());
  ExpectRefused("backup", summary,
                {{"/devices/1/file", nullptr, false}, {"/devices/2/file", "x.bdg", false},
                 {"/devices/1/seconds", "1.5", false}, {"/devices/1/status", "ok", false},
                 {"/lines/1/message", nullptr, false}, {"/started", {}, true}});
}

// verify gives diff's differences (a the project, b the device) with the
// device's line; Modbus, where the device spells values its own way.
TEST_F(CliJson, VerifyGivesTheDifferencesAsDiffDoes) {
  CSimProcess sim({"--protocol", "modbus", "--blocks", "5", "--password", "Geheim12", "--password-state", "2"});
  ASSERT_FALSE(sim.Path().empty());
  std::vector<std::string> line{"--port", sim.Path(), "--protocol", "modbus", "--address", "1"};
  // line is captured by reference, so the later change of line[1] redirects every following call.
  // The line options go right after the command.
  auto with = [&line](std::vector<std::string> args) {
    args.insert(args.begin() + 1, line.begin(), line.end());
    return args;
  };
  WriteText(m_folder.File("pw.txt"), "Geheim12\n");
  // upload reads the device into a.bdg, giving a project that matches the device.
  ASSERT_EQ(Qt40(with({"upload", "--password-file", m_folder.File("pw.txt"), m_folder.File("a.bdg")})).exitStatus,
            kExitOk);
  CJson same = Document("verify", with({"verify", m_folder.File("a.bdg")}));
  EXPECT_EQ(same["port"], sim.Path());
  EXPECT_EQ(same["protocol"], "modbus");
  EXPECT_EQ(same["deviceRead"], true);
  EXPECT_EQ(same["equal"], true);
  EXPECT_TRUE(same["lists"].empty());
  // download with --verify must also produce a verify document.
  Document("verify", with({"download", "--verify", m_folder.File("a.bdg")}));

  CMU50Project mu50;
  int valid = 0;
  ASSERT_EQ(LoadProjectFile(m_folder.File("a.bdg"), mu50, valid), 0u);
  for (std::string& text : mu50.m_params80)
    if (text.rfind("B2,3,80=", 0) == 0) text = "B2,3,80=80,3,7,0";
  ASSERT_EQ(SaveProjectFile(m_folder.File("b.bdg"), mu50, valid), 0u);
  CJson differ = Document("verify", with({"verify", m_folder.File("b.bdg")}), kExitDifferent);
  EXPECT_EQ(differ["equal"], false);
  ASSERT_EQ(differ["lists"].size(), 1u) << differ;
  EXPECT_EQ(differ["lists"][0]["name"], "params80");
  EXPECT_EQ(differ["lists"][0]["texts"],
            CJson::parse(R"([{"address": "B2,3,80", "a": "B2,3,80=80,3,7,0", "b": "B2,3,80=80,3,1,0"}])"));

  // A device that refuses the project's password was not read.
  CSimProcess other({"--protocol", "modbus", "--blocks", "5", "--password", "Anders", "--password-state", "2"});
  ASSERT_FALSE(other.Path().empty());
  // Element 1 is the value following --port.
  line[1] = other.Path();
  // A device that refuses the password still counts as different, but deviceRead is false and the
  // password entry gives only the fact of the difference.
  CJson refused = Document("verify", with({"verify", m_folder.File("a.bdg")}), kExitDifferent);
  EXPECT_EQ(refused["deviceRead"], false);
  EXPECT_EQ(refused["password"], CJson({{"differs", true}}));
  ExpectRefused("verify", refused,
                {{"/equal", true, false}, {"/deviceRead", {}, true}, {"/fileA", "a.bdg", false},
                 {"/lists", {}, true}});
}

TEST_F(CliJson, PortsDescribeAUsbAdapterWithItsLatencyTimer) {
  // The returned root is handed to qt40 through QT40_SYSFS_ROOT, so it reads the fake adapter
  // data.
  const std::string sysfs = MakeFakeSysfs(m_folder);
  std::filesystem::create_directories(m_folder.File("config/Orvanto GmbH"));
  // Maps COM1 to a USB serial adapter, COM2 to an ACM device and COM3 to a built-in UART.
  WriteText(m_folder.File("config/Orvanto GmbH/QT40_new.ini"),
            "[Ports]\nCOM1=/dev/ttyUSB0\nCOM2=/dev/ttyACM0\nCOM3=/dev/ttyS0\n");
  const std::vector<std::string> env = {"QT40_SYSFS_ROOT=" + sysfs};

  CRunResult text = Qt40({"ports"}, env);
  ASSERT_EQ(text.exitStatus, kExitOk) << text.err;
  std::istringstream lines(text.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // Six rows: COM1 takes three (name, adapter, hint), COM2 two, and COM3 one.
  ASSERT_GE(rows.size(), 6u) << text.out;
  EXPECT_EQ(rows[0].rfind("COM1  /dev/ttyUSB0", 0), 0u) << text.out;
  EXPECT_EQ(rows[1], "      ftdi_sio, USB 0403:6001 FTDI FT232R USB UART serial A9XK2ZQ1, latency timer 16 ms");
  EXPECT_NE(rows[2].find("up to 16 ms"), std::string::npos) << rows[2];
  // The hint gives a ready command that writes 1 into the adapter's latency_timer file under the
  // fake root.
  EXPECT_NE(rows[2].find("echo 1 > " + sysfs + "/bus/usb-serial/devices/ttyUSB0/latency_timer"), std::string::npos)
      << rows[2];
  EXPECT_EQ(rows[3].rfind("COM2  /dev/ttyACM0", 0), 0u) << text.out;
  // COM2 has no latency timer, so it gets no hint row, and COM3 therefore follows at row 5.
  EXPECT_EQ(rows[4], "      cdc_acm, USB 2341:0043") << "no timer, no hint";
  EXPECT_EQ(rows[5].rfind("COM3  /dev/ttyS0", 0), 0u) << "a built-in UART is no USB adapter:\n" << text.out;

  const CJson ports = Document("ports", {"ports"}, kExitOk, env);
  const CJson& ftdi = ports["com"][0]["usb"];
  EXPECT_EQ(ftdi["driver"], "ftdi_sio");
  EXPECT_EQ(ftdi["vendorId"], "0403");
  EXPECT_EQ(ftdi["productId"], "6001");
  EXPECT_EQ(ftdi["manufacturer"], "FTDI");
  EXPECT_EQ(ftdi["serial"], "A9XK2ZQ1");
  EXPECT_EQ(ftdi["latencyTimerMs"], 16);
  EXPECT_TRUE(ftdi["hint"].is_string());
  // Unknown adapter fields are present as null rather than missing, so a script can read every
  // key.
  EXPECT_EQ(ports["com"][1]["usb"], CJson({{"driver", "cdc_acm"}, {"vendorId", "2341"}, {"productId", "0043"},
                                           {"manufacturer", nullptr}, {"product", nullptr}, {"serial", nullptr},
                                           {"latencyTimerMs", nullptr}, {"hint", nullptr}}));
  // A port with no USB adapter has a null usb field.
  EXPECT_EQ(ports["com"][2]["usb"], nullptr);

  // An adapter whose timer is already 1 ms needs no advice.
  WriteText(sysfs + "/bus/usb-serial/devices/ttyUSB0/latency_timer", "1\n");
  const CJson fast = Document("ports", {"ports"}, kExitOk, env);
  EXPECT_EQ(fast["com"][0]["usb"]["latencyTimerMs"], 1);
  EXPECT_EQ(fast["com"][0]["usb"]["hint"], nullptr);
}
