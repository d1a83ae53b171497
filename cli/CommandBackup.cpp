#include <strings.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <list>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/DeviceFrontEnd.h"
#include "cli/DeviceScan.h"
#include "cli/ExitStatus.h"
#include "cli/JsonDocument.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "drivers/link/LineProviders.h"
#include "drivers/link/SerialPort.h"
#include "platform/SafeFile.h"
#include "project/InfoFormat.h"
#include "project/MU50.h"
#include "project/ProjectFileIo.h"
#include "project/UploadCommand.h"

namespace qt40::cli {
namespace {

// Runs of one second that may each write a summary of their own.
constexpr int kSummaryNamesPerSecond = 1000;

// "YYYYmmdd-HHMMSS" of the local time.
std::string FileTimeStamp(std::time_t when) {
  tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// The port as a part of a file name: "/dev/ttyUSB0" gives "ttyUSB0",
// "tcp://host:4001" gives "tcp-host-4001".
std::string PortFilePart(std::string port) {
  if (port.rfind("/dev/", 0) == 0) port.erase(0, 5);
  std::string part;
  for (char c : port) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
    if (keep)
      part += c;
    else if (!part.empty() && part.back() != '-')
      part += '-';
  }
  while (!part.empty() && part.back() == '-') part.pop_back();
  return part.empty() ? "port" : part;
}

// The upload of one device straight into its backup file, which it never
// replaces.
class CUploadToBackup final : public CUploadCommand {
public:
  CUploadToBackup(CMU50& mu50, const std::string& path) : CUploadCommand(mu50), m_strPath(path) {}
  unsigned SaveFailure() const { return m_nSaveFailure; }

protected:
  bool OnProjectTaken() override {
    int projectValid = 0;
    m_nSaveFailure = SaveProjectFile(m_strPath, m_mu50.m_fileProject, projectValid, false);
    return false;
  }
  void ShowSuccess(unsigned) override {}

private:
  const std::string& m_strPath;
  unsigned m_nSaveFailure = 0;
};

struct CBackupRecord {
  std::string port;
  CFoundDevice device;
  std::string file;     // empty when nothing was saved
  std::string status;   // saved, protected, password, failed, file
  std::string message;
  double seconds = 0;
};

CJson RecordJson(const CBackupRecord& record) {
  CJson json{{"port", JsonUtf8Text(record.port)}};
  json.update(FoundDeviceJson(record.device));
  json["file"] = record.file.empty() ? CJson() : JsonUtf8Text(record.file);
  json["status"] = record.status;
  json["message"] = record.message.empty() ? CJson() : JsonUtf8Text(record.message);
  json["seconds"] = record.seconds;
  return json;
}

// Uploads one device found on the channel's line into the folder.
CBackupRecord BackupDevice(CCommunication& channel, const std::string& port, const CFoundDevice& device,
                           const std::optional<std::string>& password, const std::string& folder,
                           int16_t timeOut, int gapMs) {
  CBackupRecord record{port, device, {}, {}, {}, 0};
  const auto start = std::chrono::steady_clock::now();
  if (device.status != PROC_OK) {
    record.status = "failed";
    record.message = device.message.empty() ? "The identity read failed." : device.message;
    return record;
  }
  const std::string name = PortFilePart(port) + "_" + std::to_string(device.address) + "_" +
                           FormatInfoColumn(device.identity, true, false).hwCode + "_" +
                           FileTimeStamp(std::time(nullptr)) + ".bdg";
  const std::string path = (std::filesystem::path(folder) / name).string();
  SetLineProtocol(channel, device.comType, device.baud, timeOut, gapMs);
  channel.Address = static_cast<int16_t>(device.address);

  CDeviceFrontEnd recorder(password);
  CMU50 mu50(channel);
  CUploadToBackup upload(mu50, path);
  COutcome outcome;
  {
    CThreadFrontEndScope scope(recorder);
    outcome = upload.Run();
  }

  record.message = recorder.Messages();
  record.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (outcome.Kind() == EOutcome::Cancelled) {
    record.status = "protected";
    if (record.message.empty()) record.message = "The device is password protected: give --password-file.";
  } else if (outcome.Kind() == EOutcome::Password || outcome.Kind() == EOutcome::Blocked) {
    record.status = "password";
    if (record.message.empty()) record.message = "The device did not take the password.";
  } else if (!outcome.Ok()) {
    record.status = "failed";
    if (record.message.empty()) record.message = "The upload failed.";
  } else if (upload.SaveFailure() != 0) {
    record.status = "file";
    record.message = FileErrorText(upload.SaveFailure(), path);
  } else {
    record.status = "saved";
    record.file = path;
  }
  return record;
}

// One line of the backup: its channel, the scan's settings for it and the
// records of the devices found on it.
struct CLineBackup {
  std::string port;  // as given
  CCommunication channel;
  CScanSettings settings;
  std::string devicePath;  // the device the line's port reaches; empty for a provider's line
  CLineReservation reservation;
  std::vector<CBackupRecord> records;
  std::string error;  // why the line could not be scanned; empty when it was

  // Keeps other programs off the line between the opens of its procedures.
  void Reserve() {
    if (!devicePath.empty()) (void)reservation.Reserve(devicePath);
  }
};

// Two --ports that reach the same line would mix their requests on it: the
// second is refused.
int CheckLineOfItsOwn(CLineBackup& line, const std::list<CLineBackup>& lines, CTerminalFrontEnd& frontEnd) {
  const std::optional<CPortTarget> target = ResolvePortName(line.channel.Port);
  if (target && !target->provided) line.devicePath = target->devicePath;
  for (const CLineBackup& other : lines) {
    if (&other == &line) break;
    const bool same = line.devicePath.empty()
                          ? other.devicePath.empty() && strcasecmp(other.channel.Port.c_str(), line.channel.Port.c_str()) == 0
                          : other.devicePath == line.devicePath;
    if (same) {
      frontEnd.WriteLine("qt40: --port " + line.port + " reaches the same line as --port " + other.port + ".");
      return kExitUsage;
    }
  }
  return kExitOk;
}

// Scans one line and uploads every device found on it, in order of address;
// print gets one line of standard output for each device.
void BackupLine(CLineBackup& line, const std::optional<std::string>& password, const std::string& folder,
                const std::function<void(const std::string&)>& print) {
  // Nothing of this line reaches the terminal's front end (no question, no
  // box) even outside a device's procedures.
  CDeviceFrontEnd quiet;
  CThreadFrontEndScope scope(quiet);
  SetThreadTraceLabel(line.port);
  const int16_t timeOut = line.channel.TimeOut;
  std::vector<CFoundDevice> found;
  const COutcome status = ScanLine(
      line.channel, line.settings, [&found](const CFoundDevice& device) { found.push_back(device); }, {},
      line.error);
  if (!status.Ok() && line.error.empty()) line.error = "The line could not be opened.";
  std::stable_sort(found.begin(), found.end(),
                   [](const CFoundDevice& a, const CFoundDevice& b) { return a.address < b.address; });
  for (const CFoundDevice& device : found) {
    const CBackupRecord& record = line.records.emplace_back(
        BackupDevice(line.channel, line.port, device, password, folder, timeOut, line.settings.gapMs));
    print(line.port + '\t' + std::to_string(record.device.address) + '\t' + record.status + '\t' +
          (record.file.empty() ? record.message : record.file));
  }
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

  // Each line on a thread of its own with a channel of its own: the lines
  // are independent, while one line's requests stay strictly in order.
  std::list<CLineBackup> lines;
  for (const std::string& port : options.ports) {
    CLineBackup& line = lines.emplace_back();
    line.port = port;
    CScanOptions scan = options.scan;
    scan.strPort = port;
    if (int exit = PrepareScan(scan, line.channel, line.settings, frontEnd); exit != kExitOk) return exit;
    if (int exit = CheckLineOfItsOwn(line, lines, frontEnd); exit != kExitOk) return exit;
  }
  for (CLineBackup& line : lines) line.Reserve();

  std::mutex outputMutex;
  std::vector<std::thread> threads;
  for (CLineBackup& line : lines)
    threads.emplace_back([&line, &password, &options, &outputMutex] {
      BackupLine(line, password, options.strFolder, [&outputMutex](const std::string& text) {
        std::lock_guard lock(outputMutex);
        std::cout << text << std::endl;
      });
    });
  for (std::thread& thread : threads) thread.join();

  std::vector<CBackupRecord> records;
  bool portFailed = false;
  for (CLineBackup& line : lines) {
    if (!line.error.empty()) {
      frontEnd.WriteLine(line.port + ": " + line.error);
      portFailed = true;
    }
    records.insert(records.end(), line.records.begin(), line.records.end());
  }

  CJson summary = NewJsonDocument();
  summary["started"] = FileTimeStamp(started);
  summary["folder"] = JsonUtf8Text(options.strFolder);
  CJson& lineStates = summary["lines"] = CJson::array();
  for (const CLineBackup& line : lines)
    lineStates.push_back({{"port", JsonUtf8Text(line.port)},
                          {"scanned", line.error.empty()},
                          {"message", line.error.empty() ? CJson() : JsonUtf8Text(line.error)}});
  CJson& devices = summary["devices"] = CJson::array();
  for (const CBackupRecord& record : records) devices.push_back(RecordJson(record));
  std::ostringstream written;
  WriteJsonDocument(written, summary);
  const std::string text = written.str();
  // A second run in the same second finds the name taken: the summary
  // takes the next free one and never replaces another's.
  std::string jsonPath;
  FileCause cause = FileCause::Exists;
  for (int run = 1; cause == FileCause::Exists && run <= kSummaryNamesPerSecond; ++run) {
    const std::string name = "backup-" + FileTimeStamp(started) + (run > 1 ? "-" + std::to_string(run) : "") + ".json";
    jsonPath = (std::filesystem::path(options.strFolder) / name).string();
    cause = WriteFileSafely(jsonPath, text.data(), text.size(), false);
  }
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
