/*
 * Keeps one program's INI settings in a wxFileConfig that is loaded lazily and written back whole.
 * Every access goes through Loaded, which recomputes FilePath each time and rereads the file
 * whenever the path differs from m_strLoadedPath, so the object and its path always belong
 * together. Get* read from memory and Set* change memory only. Write* is Set* followed by Flush,
 * which serializes everything, makes the folder, writes through WriteFileSafely and records the
 * cause in m_eLastFlushCause. SettingsStore hands out one function-local static instance.
 */
#include "platform/SettingsStore.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <vector>

#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "platform/ProgramPath.h"
#include "platform/SafeFile.h"

namespace qt40 {

namespace {

// An absolute "/section/entry" key makes reads and writes independent of any SetPath done through
// Config().
wxString Key(const std::string& section, const std::string& entry) {
  return wxString::FromUTF8("/" + section + "/" + entry);
}

// Decimal with an optional sign, surrounding blanks allowed; nothing else.
bool ParseInt(const std::string& text, int& value) {
  // Only spaces and tabs count as blanks; an empty or all-blank text fails.
  size_t begin = text.find_first_not_of(" \t");
  size_t end = text.find_last_not_of(" \t");
  if (begin == std::string::npos) return false;
  const char* first = text.data() + begin;
  const char* last = text.data() + end + 1;
  // from_chars takes a leading '-' but not '+', so the '+' is stepped over here.
  if (*first == '+') ++first;
  long long parsed = 0;
  // Parsing into long long lets out-of-range text be caught: "3000000000" parses but exceeds
  // INT_MAX and fails, and "12abc" fails because ptr stops short of last.
  auto [ptr, ec] = std::from_chars(first, last, parsed);
  if (ec != std::errc() || ptr != last || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace

CSettingsStore::CSettingsStore() = default;
CSettingsStore::~CSettingsStore() = default;

void CSettingsStore::SetRegistryKey(const std::string& company) {
  m_strCompany = company;
  Reset();
}

std::string CSettingsStore::FilePath() const {
  std::string app = BaseNameWithoutExtension(ProgramFilePath());
  // A fallback base name when the program path yields none.
  if (app.empty()) app = "QT40";
  std::string path = ConfigFolder() + "/";
  // Without a company key the file lies directly in the folder, e.g. ~/.config/QT40.ini.
  if (!m_strCompany.empty()) path += m_strCompany + "/";
  return path + app + ".ini";
}

void CSettingsStore::Reset() {
  m_pConfig.reset();
  m_strLoadedPath.clear();
}

wxFileConfig& CSettingsStore::Loaded() {
  std::string path = FilePath();
  // Because the path is recomputed on each access, a changed environment or program path makes the
  // store read the new file, and changes from Set* that were not flushed are dropped.
  if (m_pConfig && path == m_strLoadedPath) return *m_pConfig;
  m_pConfig = ReadSettingsFile(path);
  m_strLoadedPath = path;
  return *m_pConfig;
}

int CSettingsStore::GetProfileInt(const std::string& section, const std::string& entry,
                                  int defaultValue) {
  wxLogNull quiet;  // a hand-edited value is no reason for a message
  wxString text;
  if (!Loaded().Read(Key(section, entry), &text)) return defaultValue;
  int value = 0;
  // Text such as "abc" or "99999999999" returns defaultValue.
  return ParseInt(std::string(text.utf8_str()), value) ? value : defaultValue;
}

bool CSettingsStore::WriteProfileInt(const std::string& section, const std::string& entry,
                                     int value) {
  // Flush runs only when the in-memory write succeeded.
  return SetProfileInt(section, entry, value) && Flush();
}

bool CSettingsStore::SetProfileInt(const std::string& section, const std::string& entry, int value) {
  // 16 characters hold any int ("-2147483648" needs 11), so to_chars cannot run out of room and
  // its error code is not checked.
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return SetProfileString(section, entry, std::string(buffer, end));
}

std::string CSettingsStore::GetProfileString(const std::string& section, const std::string& entry,
                                             const std::string& defaultValue) {
  wxLogNull quiet;
  wxString text;
  if (!Loaded().Read(Key(section, entry), &text)) return defaultValue;
  return std::string(text.utf8_str());
}

bool CSettingsStore::WriteProfileString(const std::string& section, const std::string& entry,
                                        const std::string& value) {
  return SetProfileString(section, entry, value) && Flush();
}

bool CSettingsStore::SetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& value) {
  return Loaded().Write(Key(section, entry), wxString::FromUTF8(value));
}

bool CSettingsStore::Flush() {
  wxFileConfig& config = Loaded();
  // Set to Generic first, so an early return reports a generic failure unless a later step records
  // something more specific.
  m_eLastFlushCause = FileCause::Generic;
  wxMemoryOutputStream output;
  // Serializing into memory first means a failure here leaves the file on disk untouched.
  if (!config.Save(output, wxConvUTF8)) return false;
  // The folder is everything before the last '/'; m_strLoadedPath always has one, because Loaded
  // just set it from ConfigFolder() + "/".
  std::string folder = m_strLoadedPath.substr(0, m_strLoadedPath.rfind('/'));
  wxLogNull quiet;
  // Creates any missing parent folders with mode 0700; a failure is reported as AccessDenied.
  if (!wxFileName::Mkdir(wxString::FromUTF8(folder), 0700, wxPATH_MKDIR_FULL)) {
    m_eLastFlushCause = FileCause::AccessDenied;
    return false;
  }
  std::vector<uint8_t> bytes(output.GetLength());
  // The copy is skipped for empty output, so CopyTo never gets an empty vector's data pointer.
  if (!bytes.empty()) output.CopyTo(bytes.data(), bytes.size());
  // The flush succeeds only when WriteFileSafely reports FileCause::None.
  m_eLastFlushCause = WriteFileSafely(m_strLoadedPath, bytes.data(), bytes.size());
  return m_eLastFlushCause == FileCause::None;
}

wxConfigBase& CSettingsStore::Config() { return Loaded(); }

CSettingsStore& SettingsStore() {
  static CSettingsStore store;
  return store;
}

}  // namespace qt40
