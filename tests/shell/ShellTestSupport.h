/*
 * Keeps shell tests apart from the real environment and from each other. CTempDir makes a uniquely
 * named folder and deletes it on destruction. CShellSandbox owns two of them: it points
 * XDG_CONFIG_HOME at one, sets the program file path to a file in the other, and sets the settings
 * store's registry key. Its destructor clears the program path, restores XDG_CONFIG_HOME to its
 * old value or unsets it, and resets the store. ReadText and WriteText read and write whole files
 * without any text conversion.
 */
#pragma once
// Temporary folders, environment and program path for the shell tests.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ProgramPath.h"
#include "platform/SettingsStore.h"

namespace shelltest {

namespace fs = std::filesystem;

class CTempDir {
public:
  CTempDir() {
    std::string pattern = (fs::temp_directory_path() / "qt40shell.XXXXXX").string();
    // If mkdtemp fails, the path stays empty and nothing is thrown.
    if (mkdtemp(pattern.data())) m_path = pattern;
  }
  ~CTempDir() {
    std::error_code ec;
    // Owner rights are added back to the folder itself first, so remove_all can delete its entries
    // even when a test took those rights away.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
  }
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;
  const fs::path& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
  fs::path m_path;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A fresh settings store under a temporary XDG_CONFIG_HOME, and a program
// file "QT40_new" in a temporary program folder; both undone at the end.
class CShellSandbox {
public:
  CShellSandbox() {
    const char* old = getenv("XDG_CONFIG_HOME");
    // Whether the variable was set is kept apart from its value, because an unset variable must be
    // unset again rather than set to empty.
    m_bHadConfig = old != nullptr;
    if (old) m_strOldConfig = old;
    setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
    // The member folders are built before this body runs, so ProgramFile already has a real folder
    // to name.
    qt40::SetProgramFilePath(ProgramFile());
    qt40::SettingsStore().SetRegistryKey("Orvanto GmbH");
  }
  ~CShellSandbox() {
    qt40::SetProgramFilePath({});
    if (m_bHadConfig) setenv("XDG_CONFIG_HOME", m_strOldConfig.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    qt40::SettingsStore().Reset();
  }
  CShellSandbox(const CShellSandbox&) = delete;
  CShellSandbox& operator=(const CShellSandbox&) = delete;

  std::string ProgramFile() const { return m_program / "QT40_new"; }
  const CTempDir& ProgramDir() const { return m_program; }
  // The ini path is built from the config folder, a subfolder named after the registry key set in
  // the constructor, and the program file's name.
  std::string IniPath() const { return m_config / "Orvanto GmbH/QT40_new.ini"; }

private:
  CTempDir m_config;
  CTempDir m_program;
  bool m_bHadConfig = false;
  std::string m_strOldConfig;
};

}  // namespace shelltest
