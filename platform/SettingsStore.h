#pragma once
// The per-user settings store: one INI file per program,
// ConfigFolder()/<company key>/<program base name>.ini, read when first used.
//
// Every Write* call reaches the disk at once, through a temporary file that is
// renamed over the INI, so a crash leaves either the old or the new file. A
// damaged or unreadable INI reads as empty (every value its default) and is
// replaced by the next write.
//
// The program uses one store, reached with SettingsStore(). Only the
// user-interface thread uses it. Every write of a settings file goes through
// a store; readers elsewhere (the port map, on any thread) read the file as
// it is on disk with ReadSettingsFileValue.

#include <memory>
#include <string>

#include "platform/SafeFile.h"
#include "platform/SettingsFile.h"

class wxConfigBase;
class wxFileConfig;

namespace qt40 {

class CSettingsStore {
public:
  CSettingsStore();
  ~CSettingsStore();
  CSettingsStore(const CSettingsStore&) = delete;
  CSettingsStore& operator=(const CSettingsStore&) = delete;

  // The company key, set once at start-up ("Orvanto GmbH"). Until it is set
  // the INI lies directly in the configuration folder. Setting it drops what
  // was read so far.
  void SetRegistryKey(const std::string& company);
  const std::string& RegistryKey() const { return m_strCompany; }

  // Full path of the INI file for the current company key, program file and
  // environment.
  std::string FilePath() const;

  // Integer values: decimal text; a missing or non-numeric value, or one
  // outside the 32-bit range, gives the default.
  int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
  bool WriteProfileInt(const std::string& section, const std::string& entry, int value);

  std::string GetProfileString(const std::string& section, const std::string& entry,
                               const std::string& defaultValue = {});
  bool WriteProfileString(const std::string& section, const std::string& entry,
                          const std::string& value);

  // Change the value in memory only; Flush then writes them all at once, so
  // that a set of values that belong together reaches the disk as one.
  bool SetProfileInt(const std::string& section, const std::string& entry, int value);
  bool SetProfileString(const std::string& section, const std::string& entry, const std::string& value);

  // Writes the whole store safely to its file; false when that failed (the
  // old file is then untouched, LastFlushCause tells why). Use it after
  // changing values through Config() or the Set* calls.
  bool Flush();
  FileCause LastFlushCause() const { return m_eLastFlushCause; }

  // The underlying configuration object (the desktop program keeps its
  // recent-file list there). Writes through it reach the disk with Flush().
  // The store keeps ownership: never hand it to wxConfigBase::Set.
  wxConfigBase& Config();

  // Forgets what was read, so that the next access reads the file again
  // (tests). A changed path (environment, program file) is noticed anyway.
  void Reset();

private:
  wxFileConfig& Loaded();

  std::string m_strCompany;
  std::string m_strLoadedPath;
  std::unique_ptr<wxFileConfig> m_pConfig;
  FileCause m_eLastFlushCause = FileCause::None;
};

// The program's one store.
CSettingsStore& SettingsStore();

// The section of the program's own values.
inline constexpr const char* kSettingsSection = "Settings";

}  // namespace qt40
