/*
 * Reads an INI lines file into one CLineOfFile per section, each starting from the command's scan
 * options and then changed key by key through TakeKey. ReadLinesFile walks the sections with
 * wxFileConfig, enters each one to walk its keys, and returns to the root before it asks for the
 * next section. The read stops with a message and an exit status at the first bad key, at a
 * section left without a port, or at a file with no sections. Lines read before such a stop stay
 * in the vector.
 */
#include "cli/LinesFile.h"

#include <wx/fileconf.h>

#include <filesystem>
#include <memory>

#include "cli/ExitStatus.h"
#include "cli/TerminalFrontEnd.h"
#include "platform/SettingsFile.h"

namespace qt40::cli {
namespace {

// Accepts only 1 to 6 decimal digits, so signs, spaces and values too long for stoi are refused
// before the conversion. For example, "0050" gives 50 and "1234567" fails on its length. value is
// written before the range test.
bool ReadNumber(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoi(text);
  return value >= low && value <= high;
}

// One key of a section into the line; false with the reason.
bool TakeKey(const std::string& key, const std::string& value, CLineOfFile& line, std::string& error) {
  if (key == "port") {
    line.scan.strPort = value;
  } else if (key == "protocol") {
    if (value != "iso1745" && value != "modbus" && value != "both") {
      error = "protocol must be iso1745, modbus or both";
      return false;
    }
    line.scan.strProtocol = value;
  } else if (key == "baud") {
    line.scan.strBaud = value;
  } else if (key == "addresses") {
    line.scan.strAddresses = value;
  } else if (key == "password-file") {
    line.strPasswordFile = value;
  } else if (key == "timeout") {
    if (!ReadNumber(value, 10, 10000, line.scan.nTimeoutMs)) {
      error = "timeout must be 10 to 10000 (ms)";
      return false;
    }
  } else if (key == "gap") {
    if (!ReadNumber(value, 0, 10000, line.scan.nGapMs)) {
      error = "gap must be 0 to 10000 (ms)";
      return false;
    }
  } else {
    error = "no such key (port, protocol, baud, addresses, password-file, timeout, gap)";
    return false;
  }
  return true;
}

}  // namespace

int ReadLinesFile(const std::string& path, const CScanOptions& defaults, std::vector<CLineOfFile>& lines,
                  CTerminalFrontEnd& frontEnd) {
  std::error_code ec;
  // A missing file and a directory both end here. The system's reason is added only when ec
  // carries one.
  if (!std::filesystem::is_regular_file(path, ec)) {
    frontEnd.WriteLine("qt40: the lines file " + path + " cannot be read" + (ec ? ": " + ec.message() : "") + ".");
    return kExitFile;
  }
  std::unique_ptr<wxFileConfig> config = ReadSettingsFile(path);
  long groupIndex = 0;
  wxString group;
  for (bool more = config->GetFirstGroup(group, groupIndex); more; more = config->GetNextGroup(group, groupIndex)) {
    // The password file starts empty, which means the run's own --password-file.
    CLineOfFile line{std::string(group.utf8_str()), defaults, {}};
    config->SetPath("/" + group);
    long entryIndex = 0;
    wxString entry;
    for (bool entries = config->GetFirstEntry(entry, entryIndex); entries;
         entries = config->GetNextEntry(entry, entryIndex)) {
      const std::string key(entry.utf8_str());
      const std::string value(config->Read(entry, wxString()).utf8_str());
      std::string error;
      if (!TakeKey(key, value, line, error)) {
        frontEnd.WriteLine("qt40: " + path + ", [" + line.section + "] " + key + ": " + error + ".");
        return kExitUsage;
      }
    }
    // GetNextGroup lists the groups of the current path, so the path returns to the root before
    // the next section is asked for.
    config->SetPath("/");
    // This is checked after all the keys, so a port taken from defaults also serves a section that
    // has no port key.
    if (line.scan.strPort.empty()) {
      frontEnd.WriteLine("qt40: " + path + ", [" + line.section + "]: the line has no port.");
      return kExitUsage;
    }
    lines.push_back(line);
  }
  if (lines.empty()) {
    frontEnd.WriteLine("qt40: the lines file " + path + " names no line (one section per line, with port=).");
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace qt40::cli
