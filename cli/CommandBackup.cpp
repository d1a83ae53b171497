/*
 * Runs the backup command. It makes the target folder, reads an optional shared password, gathers
 * lines from the --port options and the lines file, prepares each line's channel and refuses a
 * second port that reaches the same line. BackupLines then works the lines and writes one
 * tab-separated record per device to standard output under a mutex. Afterwards each line's error
 * is reported, the run is optionally committed to an archive, and a summary JSON is written into
 * the folder. The exit status ranks failures: summary write, then archive, then no answers, then
 * any device not saved.
 */
#include <ctime>
#include <filesystem>
#include <iostream>
#include <list>
#include <mutex>
#include <optional>

#include "cli/ArchiveSettings.h"
#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/LinesFile.h"
#include "cli/TerminalFrontEnd.h"
#include "fleet/BackupArchiving.h"
#include "fleet/DeviceBackup.h"
#include "platform/SafeFile.h"

namespace qt40::cli {
namespace {

// Two --ports that reach the same line would mix their requests on it: the
// second is refused.
int CheckLineOfItsOwn(CLineBackup& line, const std::list<CLineBackup>& lines, CTerminalFrontEnd& frontEnd) {
  // The line has already been appended to lines when this is called, so the list holds the line
  // itself as well as the earlier ones.
  const std::string other = EarlierPortOfSameLine(line, lines);
  if (other.empty()) return kExitOk;
  frontEnd.WriteLine("qt40: --port " + line.port + " reaches the same line as --port " + other + ".");
  return kExitUsage;
}

}  // namespace

int RunBackupCommand(const CBackupOptions& options, CTerminalFrontEnd& frontEnd) {
  // A folder that is not there yet is made, with its parents, as mkdir -p does.
  std::error_code ec;
  // The error code only feeds the message; is_directory decides, so a path that already is a
  // folder passes.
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
    // An empty password line leaves the password unset rather than holding an empty string.
    if (!text.empty()) password = text;
  }
  // The start time goes into the summary that is written at the end.
  const std::time_t started = std::time(nullptr);
  // The guard lives until the function returns, so frames of every line are traced.
  CFrameTraceGuard trace(frontEnd, options.scan.bTrace);

  // The lines of the options, then those of the lines file, each with its
  // own settings.
  std::vector<CLineOfFile> given;
  for (const std::string& port : options.ports) {
    // Each --port line starts from the shared scan settings, with only its port changed.
    CLineOfFile& line = given.emplace_back(CLineOfFile{port, options.scan, {}});
    line.scan.strPort = port;
  }
  if (!options.strLinesFile.empty())
    if (int exit = ReadLinesFile(options.strLinesFile, options.scan, given, frontEnd); exit != kExitOk) return exit;
  if (given.empty()) {
    frontEnd.WriteLine("qt40: backup needs a line: give --port or --lines.");
    return kExitUsage;
  }
  std::list<CLineBackup> lines;
  for (const CLineOfFile& entry : given) {
    // A std::list keeps each element at its address while more are added, so the reference stays
    // valid.
    CLineBackup& line = lines.emplace_back();
    line.port = entry.scan.strPort;
    if (int exit = PrepareScan(entry.scan, line.channel, line.settings, frontEnd); exit != kExitOk) return exit;
    // Preparation stops at the first line that fails, so no line is backed up in that case.
    if (int exit = CheckLineOfItsOwn(line, lines, frontEnd); exit != kExitOk) return exit;
    if (!entry.strPasswordFile.empty()) {
      std::string text;
      if (int exit = ReadPasswordLine(entry.strPasswordFile, text, frontEnd); exit != 0) return exit;
      if (!text.empty()) line.password = text;
    }
  }
  std::mutex outputMutex;
  // The mutex keeps records from different lines from interleaving, and std::endl flushes each one
  // as it is written.
  BackupLines(lines, password, options.strFolder, [&outputMutex](const CBackupRecord& record) {
    std::lock_guard lock(outputMutex);
    // The last column is the saved file, or the message when no file was saved.
    std::cout << record.port << '\t' << record.device.address << '\t' << record.status << '\t'
              << (record.file.empty() ? record.message : record.file) << std::endl;
  });

  std::vector<CBackupRecord> records;
  bool portFailed = false;
  // A line with an error is reported, but its records are still collected.
  for (CLineBackup& line : lines) {
    if (!line.error.empty()) {
      frontEnd.WriteLine(line.port + ": " + line.error);
      portFailed = true;
    }
    records.insert(records.end(), line.records.begin(), line.records.end());
  }

  // The archive takes what the run saved; the run's files stay in the folder
  // whatever becomes of it.
  bool archived = true;
  CJson archiveJson;
  CArchiveOptions archive = options.archive;
  // The archive settings can fill in the archive options, so whether archiving happens is only
  // known after this call.
  ApplyArchiveSettings(archive);
  if (!archive.strFolder.empty()) {
    CArchiveSettings settings{archive.strFolder, archive.bStripPasswords, options.strOnChange, archive.strPush};
    CArchiveRun run;
    std::string error;
    archived = ArchiveBackup(lines, settings, run, error);
    archiveJson = ArchiveRunJson(settings, run);
    if (!archived) {
      // On a failed archive, the JSON gets a null commit and the error text.
      archiveJson["commit"] = nullptr;
      archiveJson["error"] = JsonUtf8Text(error);
      frontEnd.WriteLine("qt40: " + error + ".");
    }
    for (const CArchivedDevice& device : run.devices) {
      std::cout << "archive\t" << device.port << '\t' << device.address << '\t' << device.change << '\t'
                << device.place << std::endl;
      // "changed" means the engineering differs while no download is on record for it.
      if (device.change == "changed")
        frontEnd.WriteLine(device.port + ", address " + std::to_string(device.address) +
                           ": the engineering changed with no download on record.");
    }
    // An empty commit prints as "-".
    if (archived) std::cout << "archive\tcommit\t" << (run.commit.empty() ? "-" : run.commit) << std::endl;
    // A failed push counts as an archive failure even though the commit was made in the folder.
    if (!run.pushError.empty()) {
      frontEnd.WriteLine("qt40: " + run.pushError + "; the versions stay in " + archive.strFolder + ".");
      archiveJson["error"] = JsonUtf8Text(run.pushError);
      archived = false;
    }
    for (const std::string& failure : run.hookFailures) frontEnd.WriteLine("qt40: --on-change for " + failure + ".");
  }

  std::string jsonPath;
  const FileCause cause =
      WriteBackupSummary(options.strFolder, started, lines, jsonPath, archiveJson.is_null() ? nullptr : &archiveJson);
  if (cause != FileCause::None) {
    frontEnd.WriteLine(FileErrorText(FileErrorStringId(cause), jsonPath));
    return kExitFile;
  }
  // The summary is written before this check; an archive failure outranks the device results.
  if (!archived) return FinishStandardOutput(frontEnd, kExitFile);
  if (records.empty()) {
    frontEnd.WriteLine("No device answered.");
    // With no records, a port error gives the port status and anything else gives the usage
    // status.
    return FinishStandardOutput(frontEnd, portFailed ? kExitPort : kExitUsage);
  }
  bool allSaved = !portFailed;
  // One record whose status is not "saved", or any port failure, gives the communication status;
  // for example, records "saved", "saved" and one other give kExitCommunication.
  for (const CBackupRecord& record : records) allSaved = allSaved && record.status == "saved";
  return FinishStandardOutput(frontEnd, allSaved ? kExitOk : kExitCommunication);
}

}  // namespace qt40::cli
