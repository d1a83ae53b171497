#include <ctime>
#include <filesystem>
#include <iostream>
#include <list>
#include <mutex>
#include <optional>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/TerminalFrontEnd.h"
#include "fleet/DeviceBackup.h"
#include "platform/SafeFile.h"

namespace qt40::cli {
namespace {

// Two --ports that reach the same line would mix their requests on it: the
// second is refused.
int CheckLineOfItsOwn(CLineBackup& line, const std::list<CLineBackup>& lines, CTerminalFrontEnd& frontEnd) {
  const std::string other = EarlierPortOfSameLine(line, lines);
  if (other.empty()) return kExitOk;
  frontEnd.WriteLine("qt40: --port " + line.port + " reaches the same line as --port " + other + ".");
  return kExitUsage;
}

}  // namespace

int RunBackupCommand(const CBackupOptions& options, CTerminalFrontEnd& frontEnd) {
  // A folder that is not there yet is made, with its parents, as mkdir -p does.
  std::error_code ec;
  std::filesystem::create_directories(options.strFolder, ec);
  if (!std::filesystem::is_directory(options.strFolder)) {
    frontEnd.WriteLine("qt40: " + options.strFolder +
                       (ec ? " could not be made: " + ec.message() + "." : " is no folder."));
    return kExitFile;
  }
  std::optional<std::string> password;
  if (!options.strPasswordFile.empty()) {
    std::string text;
    if (int exit = ReadPasswordLine(options.strPasswordFile, text, frontEnd); exit != 0) return exit;
    if (!text.empty()) password = text;
  }
  const std::time_t started = std::time(nullptr);
  CFrameTraceGuard trace(frontEnd, options.scan.bTrace);

  std::list<CLineBackup> lines;
  for (const std::string& port : options.ports) {
    CLineBackup& line = lines.emplace_back();
    line.port = port;
    CScanOptions scan = options.scan;
    scan.strPort = port;
    if (int exit = PrepareScan(scan, line.channel, line.settings, frontEnd); exit != kExitOk) return exit;
    if (int exit = CheckLineOfItsOwn(line, lines, frontEnd); exit != kExitOk) return exit;
  }
  std::mutex outputMutex;
  BackupLines(lines, password, options.strFolder, [&outputMutex](const CBackupRecord& record) {
    std::lock_guard lock(outputMutex);
    std::cout << record.port << '\t' << record.device.address << '\t' << record.status << '\t'
              << (record.file.empty() ? record.message : record.file) << std::endl;
  });

  std::vector<CBackupRecord> records;
  bool portFailed = false;
  for (CLineBackup& line : lines) {
    if (!line.error.empty()) {
      frontEnd.WriteLine(line.port + ": " + line.error);
      portFailed = true;
    }
    records.insert(records.end(), line.records.begin(), line.records.end());
  }

  std::string jsonPath;
  const FileCause cause = WriteBackupSummary(options.strFolder, started, lines, jsonPath);
  if (cause != FileCause::None) {
    frontEnd.WriteLine(FileErrorText(FileErrorStringId(cause), jsonPath));
    return kExitFile;
  }
  if (records.empty()) {
    frontEnd.WriteLine("No device answered.");
    return FinishStandardOutput(frontEnd, portFailed ? kExitPort : kExitUsage);
  }
  bool allSaved = !portFailed;
  for (const CBackupRecord& record : records) allSaved = allSaved && record.status == "saved";
  return FinishStandardOutput(frontEnd, allSaved ? kExitOk : kExitCommunication);
}

}  // namespace qt40::cli
