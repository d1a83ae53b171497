// The commands that work on every device of a line: scan (and its address
// lists) and backup, end to end against mu50sim serving several devices on one
// pseudo-terminal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "fleet/DeviceScan.h"
#include "cli/ExitStatus.h"
#include "project/MU50.h"
#include "project/ProjectFileIo.h"
#include "tests/support/ChildProcess.h"

using namespace qt40::project;

using namespace qt40test;
using namespace qt40::cli;
using namespace qt40::fleet;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(FleetPieces, AddressLists) {
  struct CCase {
    const char* text;
    std::vector<int> addresses;  // empty: refused
  };
  const CCase cases[] = {
      {"7", {7}},
      {"0-3", {0, 1, 2, 3}},
      {"1-3,31,40-41", {1, 2, 3, 31, 40, 41}},
      {"5,2-4,3", {5, 2, 3, 4}},
      {"99", {99}},
      {"4-4", {4}},
      {"", {}}, {"100", {}}, {"3-1", {}}, {"1,,2", {}}, {"-1", {}}, {"1-", {}},
      {"a", {}}, {"1-2-3", {}}, {"1 ,2", {}}, {"0-100", {}},
  };
  for (const CCase& c : cases) {
    std::vector<int> addresses = {42};
    std::string error;
    const bool ok = ParseAddressList(c.text, addresses, error);
    EXPECT_EQ(ok, !c.addresses.empty()) << c.text;
    if (ok) EXPECT_EQ(addresses, c.addresses) << c.text;
    else EXPECT_FALSE(error.empty()) << c.text;
  }
  std::vector<int> bauds;
  std::string error;
  EXPECT_TRUE(ParseBaudList("19200,9600,19200", bauds, error));
  EXPECT_EQ(bauds, (std::vector<int>{19200, 9600}));
  EXPECT_FALSE(ParseBaudList("9600,1200", bauds, error));
  EXPECT_EQ(MinimumGapMs(1, 9600), 5) << "3.5 characters of 11 bits";
  EXPECT_EQ(MinimumGapMs(1, 2400), 17);
  EXPECT_EQ(MinimumGapMs(1, 19200), 3);
}

TEST(FleetCommands, ScanFindsExactlyTheDevicesOnAnIsoLine) {
  CTempFolder folder;
  // The third request the line's devices hear is the device at 3's second
  // identity request: it fails, and the device is listed with the failure.
  CSimProcess sim({"--devices", "3,7:secret,12", "--fault", "nak@3"});
  ASSERT_FALSE(sim.Path().empty());
  CRunResult r = RunQt40({"scan", "--port", sim.Path(), "--protocol", "iso1745", "--addresses", "0-15"}, folder);
  ASSERT_EQ(r.exitStatus, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0].rfind("iso1745\t9600\t3\tfailed\t", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("22,0,1"), std::string::npos) << "the message names the request";
  // The message box's lines and tab columns stay out of the columns of the line.
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\t'), 4) << lines[0];
  EXPECT_EQ(lines[0].find("; ;"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "iso1745\t9600\t7\tMU50-212-10100\tTQX-1234-0007\t1\tyes");
  EXPECT_EQ(lines[2], "iso1745\t9600\t12\tMU50-212-15100\tTQX-1234-0007\t1\tno");
}

TEST(FleetCommands, ScanFindsExactlyTheDevicesOnAModbusLine) {
  CTempFolder folder;
  CSimProcess sim({"--protocol", "modbus", "--devices", "1,12:pw", "--baud", "19200"});
  ASSERT_FALSE(sim.Path().empty());
  CRunResult r = RunQt40({"scan", "--port", sim.Path(), "--protocol", "modbus", "--baud", "19200",
                          "--addresses", "0-14", "--gap", "8"},
                         folder);
  ASSERT_EQ(r.exitStatus, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "modbus\t19200\t1\tMU50-212-04100\tTQX-1234-0007\t1\tno\n"
            "modbus\t19200\t12\tMU50-212-15100\tTQX-1234-0007\t1\tyes\n");
}

TEST(FleetCommands, ScanOverSeveralSpeedsFindsEachDeviceAtItsOwn) {
  CTempFolder folder;
  for (const char* protocol : {"iso1745", "modbus"}) {
    CSimProcess sim({"--protocol", protocol, "--devices", "3,7", "--baud", "9600"});
    ASSERT_FALSE(sim.Path().empty());
    CRunResult r = RunQt40({"scan", "--port", sim.Path(), "--protocol", protocol, "--baud", "9600,19200",
                            "--addresses", "1-8", "--timeout", "50"},
                           folder);
    ASSERT_EQ(r.exitStatus, kExitOk) << r.err;
    EXPECT_EQ(r.out, std::string(protocol) + "\t9600\t3\tMU50-212-06100\tTQX-1234-0007\t1\tno\n" + protocol +
                         "\t9600\t7\tMU50-212-10100\tTQX-1234-0007\t1\tno\n");
  }
}

TEST(FleetCommands, ScanOfASilentLineOrABadListFails) {
  CTempFolder folder;
  CSimProcess sim({"--devices", "50"});
  ASSERT_FALSE(sim.Path().empty());
  CRunResult silent = RunQt40({"scan", "--port", sim.Path(), "--protocol", "both", "--addresses", "1-4"}, folder);
  EXPECT_EQ(silent.exitStatus, kExitCommunication) << silent.err;
  EXPECT_EQ(silent.out, "");
  EXPECT_NE(silent.err.find("No device answered"), std::string::npos) << silent.err;
  for (const char* list : {"1-200", "x", "5-1"}) {
    CRunResult bad = RunQt40({"scan", "--port", sim.Path(), "--addresses", list}, folder);
    EXPECT_EQ(bad.exitStatus, kExitUsage) << list;
  }
}

TEST(FleetCommands, BackupSavesEveryDeviceOfTwoLinesAndRecordsTheRest) {
  CTempFolder folder;
  const std::string dir = folder.File("backup");
  std::filesystem::create_directory(dir);
  CSimProcess iso({"--devices", "3,7:secret"});
  CSimProcess modbus({"--protocol", "modbus", "--devices", "4", "--blocks", "5"});
  ASSERT_FALSE(iso.Path().empty());
  ASSERT_FALSE(modbus.Path().empty());
  // The scan's identity reads wait 300 ms, not the default 100: on a machine
  // busy with other tests a late answer would make a device "failed".
  const std::vector<std::string> lines = {"backup", "--port", iso.Path(), "--port", modbus.Path(), "--protocol",
                                          "both", "--addresses", "0-8", "--timeout", "300", dir};
  std::vector<std::string> traced = lines;
  traced.insert(traced.begin() + 1, "--trace");
  CRunResult r = RunQt40(traced, folder);
  EXPECT_EQ(r.exitStatus, kExitCommunication) << "the protected device was not saved\n" << r.err;

  // The lines run at the same time: each frame of the trace names its line,
  // and answers on the Modbus line come while the ISO 1745 line's devices
  // are still answering. One line after the other would give every answer
  // of the first line before the first of the second.
  const std::vector<std::string> trace = Lines(r.err);
  size_t firstModbusAnswer = trace.size();
  size_t lastIsoAnswer = 0;
  for (size_t i = 0; i < trace.size(); ++i) {
    if (trace[i].find(" <- ") == std::string::npos && trace[i].find(" -> ") == std::string::npos) continue;
    const bool onIso = trace[i].find(" " + iso.Path() + " ") != std::string::npos;
    const bool onModbus = trace[i].find(" " + modbus.Path() + " ") != std::string::npos;
    EXPECT_NE(onIso, onModbus) << trace[i];
    if (onModbus && trace[i].find(" <- ") != std::string::npos) firstModbusAnswer = std::min(firstModbusAnswer, i);
    if (onIso && trace[i].find(" <- ") != std::string::npos) lastIsoAnswer = i;
  }
  EXPECT_LT(firstModbusAnswer, lastIsoAnswer) << r.err;
  // Each device's line of output is whole, whatever the other line printed.
  const std::regex outputLine(R"(/dev/pts/\d+\t\d\t(saved|protected)\t.+)");
  ASSERT_EQ(Lines(r.out).size(), 3u) << r.out;
  for (const std::string& line : Lines(r.out)) EXPECT_TRUE(std::regex_match(line, outputLine)) << line;

  std::vector<std::string> projects;
  std::string summary;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".bdg")) projects.push_back(name);
    if (name.rfind("backup-", 0) == 0 && name.ends_with(".json")) summary = entry.path().string();
  }
  ASSERT_EQ(projects.size(), 2u) << r.out;
  std::sort(projects.begin(), projects.end());
  const std::regex isoName(R"(pts-\d+_3_MU50-212-06100_\d{8}-\d{6}\.bdg)");
  const std::regex modbusName(R"(pts-\d+_4_MU50-212-07100_\d{8}-\d{6}\.bdg)");
  EXPECT_TRUE(std::regex_match(projects[0], isoName) || std::regex_match(projects[1], isoName)) << projects[0];
  EXPECT_TRUE(std::regex_match(projects[0], modbusName) || std::regex_match(projects[1], modbusName))
      << projects[1];
  for (const std::string& name : projects) {
    CMU50Project mu50;
    int valid = 0;
    EXPECT_EQ(LoadProjectFile(dir + "/" + name, mu50, valid), 0u) << name;
    EXPECT_EQ(mu50.m_structure.size(), name.find("_4_") != std::string::npos ? 5u : 13u) << name;
  }

  ASSERT_FALSE(summary.empty());
  std::ifstream in(summary);
  const nlohmann::json json = nlohmann::json::parse(in);
  EXPECT_EQ(json["format"], "qt40/1");
  ASSERT_EQ(json["devices"].size(), 3u);
  // In the order of the ports as given, then of the address.
  EXPECT_EQ(json["devices"][0]["address"], 3);
  EXPECT_EQ(json["devices"][1]["address"], 7);
  EXPECT_EQ(json["devices"][2]["address"], 4);
  EXPECT_EQ(json["devices"][2]["port"], modbus.Path());
  std::map<int, nlohmann::json> byAddress;
  for (const auto& device : json["devices"]) byAddress[device["address"].get<int>()] = device;
  EXPECT_EQ(byAddress[3]["status"], "saved");
  EXPECT_EQ(byAddress[3]["protocol"], "iso1745");
  EXPECT_EQ(byAddress[4]["protocol"], "modbus");
  EXPECT_EQ(byAddress[4]["info"]["hwCode"], "MU50-212-07100");
  EXPECT_EQ(byAddress[7]["status"], "protected");
  EXPECT_TRUE(byAddress[7]["file"].is_null());
  EXPECT_TRUE(byAddress[7]["seconds"].is_number());

  // With the password the protected device is saved too; the files already
  // there stay as they are.
  std::ofstream(folder.File("pw")) << "secret\n";
  std::vector<std::string> withPassword = lines;
  withPassword.insert(withPassword.end() - 1, {"--password-file", folder.File("pw")});
  CRunResult again = RunQt40(withPassword, folder);
  EXPECT_EQ(again.exitStatus, kExitOk) << again.out << again.err;
  EXPECT_NE(again.out.find("\t7\tsaved\t"), std::string::npos) << again.out;
  // Runs within one second each keep a summary of their own.
  int summaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().rfind("backup-", 0) == 0) ++summaries;
  EXPECT_EQ(summaries, 2);
}

TEST(FleetCommands, BackupMakesItsFolderAndScanNeedsAnIdentity) {
  CTempFolder folder;
  CSimProcess sim({"--devices", "3"});
  ASSERT_FALSE(sim.Path().empty());
  const std::string nested = folder.File("backups/line-1");
  CRunResult made = RunQt40({"backup", "--port", sim.Path(), "--addresses", "3", nested}, folder);
  EXPECT_EQ(made.exitStatus, kExitOk) << made.err;
  EXPECT_TRUE(std::filesystem::is_directory(nested));

  // The probe (request 1) is answered, the identity read (from request 2) is not.
  CSimProcess failing({"--devices", "3", "--fault", "nak@2x20"});
  CRunResult scan = RunQt40({"scan", "--port", failing.Path(), "--addresses", "3"}, folder);
  EXPECT_EQ(scan.exitStatus, kExitCommunication) << scan.out << scan.err;
  EXPECT_NE(scan.out.find("\t3\tfailed\t"), std::string::npos) << scan.out;
  EXPECT_NE(scan.err.find("No device could be identified."), std::string::npos) << scan.err;
}

TEST(FleetCommands, BackupOfSilentLinesFindsNothing) {
  CTempFolder folder;
  CSimProcess sim({"--devices", "50"});
  ASSERT_FALSE(sim.Path().empty());
  CRunResult r = RunQt40({"backup", "--port", sim.Path(), "--addresses", "1-3", folder.Path()}, folder);
  EXPECT_EQ(r.exitStatus, kExitUsage) << r.err;

  // Two threads on one line would garble each other's exchanges.
  CRunResult twice =
      RunQt40({"backup", "--port", sim.Path(), "--port", sim.Path(), "--addresses", "1", folder.Path()}, folder);
  EXPECT_EQ(twice.exitStatus, kExitUsage);
  EXPECT_NE(twice.err.find("reaches the same line"), std::string::npos) << twice.err;

  // A line that cannot be opened is told with its port; the others go on.
  const std::string other = folder.File("other");
  std::filesystem::create_directory(other);
  CRunResult gone =
      RunQt40({"backup", "--port", "/nonexistent/ttyQT40", "--port", sim.Path(), "--addresses", "1", other}, folder);
  EXPECT_EQ(gone.exitStatus, kExitPort) << gone.err;
  EXPECT_NE(gone.err.find("/nonexistent/ttyQT40: "), std::string::npos) << gone.err;
}
