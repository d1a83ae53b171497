/*
 * Backs up every device on a set of lines. BackupLines reserves each line, then gives each line a
 * thread of its own running BackupLine. BackupLine takes the devices from the line's known list or
 * from a fresh ScanLine, sorts them by address and hands each to BackupDevice. BackupDevice points
 * the channel at the device, runs a CUploadToBackup under a recording front end that belongs to
 * the thread, and turns the upload's outcome into the record's status. The records go into the
 * line's own vector and to the recorded callback, and WriteBackupSummary later writes them all
 * into one JSON file under a free timestamped name.
 */
#include "fleet/DeviceBackup.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "drivers/link/LineProviders.h"
#include "fleet/DeviceFrontEnd.h"
#include "fleet/FileMessage.h"
#include "fleet/TraceLabel.h"
#include "project/InfoFormat.h"
#include "project/MU50.h"
#include "project/ProjectFileIo.h"
#include "project/UploadCommand.h"

namespace qt40::fleet {
namespace {

// Runs of one second that may each write a summary of their own.
constexpr int kSummaryNamesPerSecond = 1000;

// The upload of one device straight into its backup file, which it never
// replaces.
class CUploadToBackup final : public CUploadCommand {
public:
  // m_strPath keeps a reference to path, so that string must outlive the command; BackupDevice
  // keeps its path local for the whole Run.
  CUploadToBackup(CMU50& mu50, const std::string& path) : CUploadCommand(mu50), m_strPath(path) {}
  unsigned SaveFailure() const { return m_nSaveFailure; }

protected:
  // Writes the taken project straight to the backup file and keeps the save's failure code for
  // BackupDevice; projectValid only fills the call's out parameter and is not read afterwards.
  bool OnProjectTaken() override {
    int projectValid = 0;
    m_nSaveFailure = SaveProjectFile(m_strPath, m_mu50.m_fileProject, projectValid, false);
    return false;
  }
  // Empty, so a successful upload adds nothing to the recorder's messages.
  void ShowSuccess(unsigned) override {}

private:
  const std::string& m_strPath;
  unsigned m_nSaveFailure = 0;
};

// Uploads one device found on the channel's line into the folder.
CBackupRecord BackupDevice(CCommunication& channel, const std::string& port, const CFoundDevice& device,
                           const std::optional<std::string>& password, const std::string& folder,
                           int16_t timeOut, int gapMs, const std::string& protectedMessage) {
  // Port and device are filled, while file, status and message start empty and seconds at 0; the
  // early return below keeps that 0.
  CBackupRecord record{port, device, {}, {}, {}, 0};
  const auto start = std::chrono::steady_clock::now();
  // A device whose identity read failed is not uploaded; its record carries the scan's own
  // message, or a generic one when the scan showed none.
  if (device.status != PROC_OK) {
    record.status = "failed";
    record.message = device.message.empty() ? "The identity read failed." : device.message;
    return record;
  }
  // For example, port "/dev/ttyUSB0" and address 3 give
  // "ttyUSB0_3_<hwCode>_<YYYYmmdd-HHMMSS>.bdg", so devices on different lines or at different
  // addresses get different names.
  const std::string name = PortFilePart(port) + "_" + std::to_string(device.address) + "_" +
                           FormatInfoColumn(device.identity, true, false).hwCode + "_" +
                           FileTimeStamp(std::time(nullptr)) + ".bdg";
  const std::string path = (std::filesystem::path(folder) / name).string();
  // The channel is the one the scan used and left at its last probe's settings, so protocol,
  // speed, time-out and address are set again for each device.
  SetLineProtocol(channel, device.comType, device.baud, timeOut, gapMs);
  channel.Address = static_cast<int16_t>(device.address);

  // The recorder offers the password at the login and collects the procedures' messages; the scope
  // makes it this thread's front end only for the Run, then restores the line's quiet one.
  CDeviceFrontEnd recorder(password);
  CMU50 mu50(channel);
  CUploadToBackup upload(mu50, path);
  COutcome outcome;
  {
    CThreadFrontEndScope scope(recorder);
    outcome = upload.Run();
  }

  record.message = recorder.Messages();
  // Measured on the steady clock, from before the name was built to after the upload and save.
  record.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Checked in this order: a cancelled login is "protected", a refused or blocked password is
  // "password", any other failure is "failed", and a save failure counts only after a successful
  // upload. The recorder's messages win over the defaults, except for "file".
  if (outcome.Kind() == EOutcome::Cancelled) {
    record.status = "protected";
    if (record.message.empty()) record.message = protectedMessage;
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

// Scans one line and uploads every device found on it, in order of address.
void BackupLine(CLineBackup& line, const std::optional<std::string>& password, const std::string& folder,
                const std::function<void(const CBackupRecord&)>& recorded, const std::string& protectedMessage) {
  // Nothing of this line reaches the terminal's front end (no question, no
  // box) even outside a device's procedures.
  CDeviceFrontEnd quiet;
  CThreadFrontEndScope scope(quiet);
  // Labels this thread's trace output with the line's port, so the lines' concurrent output can be
  // told apart.
  SetThreadTraceLabel(line.port);
  // Read before the scan, because ScanLine sets channel.TimeOut to the scan's own time-out for
  // every probe; the uploads keep the line's own time-out.
  const int16_t timeOut = line.channel.TimeOut;
  std::vector<CFoundDevice> found;
  if (line.known) {
    found = *line.known;
  } else {
    const COutcome status = ScanLine(
        line.channel, line.settings, [&found](const CFoundDevice& device) { found.push_back(device); }, {},
        line.error);
    // ScanLine fills error only when an open or the line server fails; this covers any other
    // failed outcome. The devices found before a failure are still backed up.
    if (!status.Ok() && line.error.empty()) line.error = "The line could not be opened.";
  }
  // stable_sort keeps the scan's order of protocol and speed among devices sharing an address.
  std::stable_sort(found.begin(), found.end(),
                   [](const CFoundDevice& a, const CFoundDevice& b) { return a.address < b.address; });
  for (const CFoundDevice& device : found) {
    // Checked before each device, so an upload already running always finishes.
    if (line.settings.Stopped()) break;
    // The records vector belongs to this line's thread alone; the reference is handed to recorded
    // before the next emplace_back can reallocate.
    const CBackupRecord& record = line.records.emplace_back(BackupDevice(
        line.channel, line.port, device, password, folder, timeOut, line.settings.gapMs, protectedMessage));
    if (recorded) recorded(record);
  }
}

}  // namespace

// localtime_r, because several line threads name their files at the same time; the 15 characters
// and the terminator fit the 32-byte buffer.
std::string FileTimeStamp(std::time_t when) {
  tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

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

// An empty file or message becomes JSON null, not an empty string, and the device's fields are
// merged in after the port.
CJson BackupRecordJson(const CBackupRecord& record) {
  CJson json{{"port", JsonUtf8Text(record.port)}};
  json.update(FoundDeviceJson(record.device));
  json["file"] = record.file.empty() ? CJson() : JsonUtf8Text(record.file);
  json["status"] = record.status;
  json["message"] = record.message.empty() ? CJson() : JsonUtf8Text(record.message);
  json["seconds"] = record.seconds;
  return json;
}

// Provider lines have no devicePath and are not reserved; the reservation's result is ignored.
void CLineBackup::Reserve() {
  if (!devicePath.empty()) (void)reservation.Reserve(devicePath);
}

// Only ports that ResolvePortName reports as not provided get a devicePath. Lines with paths
// compare by path; lines without compare by port name, case-insensitively, and only with earlier
// pathless lines. Calls must follow the list's order, so that earlier lines already carry their
// paths.
std::string EarlierPortOfSameLine(CLineBackup& line, const std::list<CLineBackup>& lines) {
  const std::optional<CPortTarget> target = ResolvePortName(line.channel.Port);
  if (target && !target->provided) line.devicePath = target->devicePath;
  for (const CLineBackup& other : lines) {
    if (&other == &line) break;
    const bool same = line.devicePath.empty()
                          ? other.devicePath.empty() && strcasecmp(other.channel.Port.c_str(), line.channel.Port.c_str()) == 0
                          : other.devicePath == line.devicePath;
    if (same) return other.port;
  }
  return {};
}

void BackupLines(std::list<CLineBackup>& lines, const std::optional<std::string>& password,
                 const std::string& folder, const std::function<void(const CBackupRecord&)>& recorded,
                 const std::string& protectedMessage) {
  // Each line on a thread of its own with a channel of its own: the lines
  // are independent, while one line's requests stay strictly in order.
  for (CLineBackup& line : lines) line.Reserve();
  // The threads capture the lines by reference, which holds because list elements never move and
  // every thread is joined before return. recorded is called from several threads at once and must
  // guard its own state.
  std::vector<std::thread> threads;
  for (CLineBackup& line : lines)
    threads.emplace_back([&line, &password, &folder, &recorded, &protectedMessage] {
      // A line's own password takes the place of the run's.
      BackupLine(line, line.password ? line.password : password, folder, recorded, protectedMessage);
    });
  for (std::thread& thread : threads) thread.join();
}

FileCause WriteBackupSummary(const std::string& folder, std::time_t started,
                             const std::list<CLineBackup>& lines, std::string& path, const CJson* archive) {
  CJson summary = NewJsonDocument();
  summary["started"] = FileTimeStamp(started);
  summary["folder"] = JsonUtf8Text(folder);
  CJson& lineStates = summary["lines"] = CJson::array();
  for (const CLineBackup& line : lines)
    lineStates.push_back({{"port", JsonUtf8Text(line.port)},
                          {"scanned", line.error.empty()},
                          {"message", line.error.empty() ? CJson() : JsonUtf8Text(line.error)}});
  CJson& devices = summary["devices"] = CJson::array();
  for (const CLineBackup& line : lines)
    for (const CBackupRecord& record : line.records) devices.push_back(BackupRecordJson(record));
  if (archive) summary["archive"] = *archive;
  std::ostringstream written;
  WriteJsonDocument(written, summary);
  const std::string text = written.str();
  // A second run in the same second finds the name taken: the summary
  // takes the next free one and never replaces another's.
  FileCause cause = FileCause::Exists;
  // The first try is "backup-<stamp>.json", then "-2", "-3" and on up to "-1000", because
  // WriteFileSafely with false reports Exists for a taken name. Any other cause ends the loop at
  // once; after 1000 taken names it returns Exists, with path the last name tried.
  for (int run = 1; cause == FileCause::Exists && run <= kSummaryNamesPerSecond; ++run) {
    const std::string name = "backup-" + FileTimeStamp(started) + (run > 1 ? "-" + std::to_string(run) : "") + ".json";
    path = (std::filesystem::path(folder) / name).string();
    cause = WriteFileSafely(path, text.data(), text.size(), false);
  }
  return cause;
}

}  // namespace qt40::fleet
