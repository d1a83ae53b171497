#pragma once
// A settings store and a program folder of their own for a test.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ProgramPath.h"
#include "platform/SettingsStore.h"
#include "tests/support/TempFolder.h"

namespace platformtest {

// A fresh settings store under a temporary XDG_CONFIG_HOME, and a program
// file "QT40_new" in a temporary program folder; both undone at the end.
class CProgramSandbox {
public:
  CProgramSandbox() {
    const char* old = getenv("XDG_CONFIG_HOME");
    m_bHadConfig = old != nullptr;
    if (old) m_strOldConfig = old;
    setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
    qt40::SetProgramFilePath(ProgramFile());
    qt40::SettingsStore().SetRegistryKey("Orvanto GmbH");
  }
  ~CProgramSandbox() {
    qt40::SetProgramFilePath({});
    if (m_bHadConfig) setenv("XDG_CONFIG_HOME", m_strOldConfig.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    qt40::SettingsStore().Reset();
  }
  CProgramSandbox(const CProgramSandbox&) = delete;
  CProgramSandbox& operator=(const CProgramSandbox&) = delete;

  std::string ProgramFile() const { return m_program / "QT40_new"; }
  const qt40test::CTempFolder& ProgramDir() const { return m_program; }
  std::string IniPath() const { return m_config / "Orvanto GmbH/QT40_new.ini"; }

private:
  qt40test::CTempFolder m_config{"config"};
  qt40test::CTempFolder m_program{"program"};
  bool m_bHadConfig = false;
  std::string m_strOldConfig;
};

}  // namespace platformtest
