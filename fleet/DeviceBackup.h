#pragma once
// The backup of whole lines: each line scanned, every device found on it
// uploaded into a file of its own in a folder, the lines at the same time on
// threads of their own, and a summary of the run beside the files.

#include <cstdint>
#include <ctime>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "comm/Communication.h"
#include "drivers/link/SerialPort.h"
#include "fleet/CoreNames.h"
#include "fleet/DeviceScan.h"
#include "fleet/JsonDocument.h"
#include "platform/SafeFile.h"

namespace qt40::fleet {

// "YYYYmmdd-HHMMSS" of the local time.
std::string FileTimeStamp(std::time_t when);

// The port as a part of a file name: "/dev/ttyUSB0" gives "ttyUSB0",
// "tcp://host:4001" gives "tcp-host-4001".
std::string PortFilePart(std::string port);

struct CBackupRecord {
  std::string port;
  CFoundDevice device;
  std::string file;     // empty when nothing was saved
  std::string status;   // saved, protected, password, failed, file
  std::string message;
  double seconds = 0;
};

// A record as the summary lists it.
CJson BackupRecordJson(const CBackupRecord& record);

// One line of a backup: its channel, the scan's settings for it and the
// records of the devices found on it.
struct CLineBackup {
  std::string port;  // as given
  CCommunication channel;
  CScanSettings settings;
  // Devices found before (the window's rows): backed up without a scan of
  // the line. None: the line is scanned first.
  std::optional<std::vector<CFoundDevice>> known;
  std::string devicePath;  // the device the line's port reaches; empty for a provider's line
  CLineReservation reservation;
  std::vector<CBackupRecord> records;
  std::string error;  // why the line could not be scanned; empty when it was
  std::optional<std::string> password;  // the line's own password; else the run's

  // Keeps other programs off the line between the opens of its procedures.
  void Reserve();
};

// Two lines whose ports reach the same line would mix their requests on it:
// the port of an earlier line of lines that reaches the line's, or empty.
// Notes the device the line reaches.
std::string EarlierPortOfSameLine(CLineBackup& line, const std::list<CLineBackup>& lines);

// What a protected device's record says when no password was given: the
// tool names its option, the window its own way.
inline constexpr const char* kProtectedMessage = "The device is password protected: give --password-file.";

// Scans every line and uploads each device found into folder, in order of
// address, the lines at the same time. recorded gets each device's record
// as soon as it is known, from the line's own thread.
void BackupLines(std::list<CLineBackup>& lines, const std::optional<std::string>& password,
                 const std::string& folder, const std::function<void(const CBackupRecord&)>& recorded,
                 const std::string& protectedMessage = kProtectedMessage);

// Writes the summary of a run begun at started into folder, under the first
// free name "backup-<time>[-n].json"; path gets the name tried last. archive:
// what the engineering archive made of the run, when one was kept.
FileCause WriteBackupSummary(const std::string& folder, std::time_t started,
                             const std::list<CLineBackup>& lines, std::string& path,
                             const CJson* archive = nullptr);

}  // namespace qt40::fleet
