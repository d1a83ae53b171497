/*
 * Keeps one resource module and one menu for each language, loaded from files named by a pattern
 * beside the program, and makes the chosen language's module the process-wide current one. Init
 * must run first: it builds the patterns, loads the modules and menus, and selects the stored or
 * default language. Select and SelectDialog then switch between loaded languages and pass each
 * choice to the frame hook. Before any module is destroyed, the current-module pointer is cleared
 * if it points at that module.
 */
#include "app/core/Language.h"

#include "platform/FrontEnd.h"
#include "platform/ProgramPath.h"
#include "platform/ResourceSource.h"
#include "platform/SettingsStore.h"

namespace {

constexpr const char* kLanguageEntry = "Language";

bool IsValidIndex(int index) { return index >= 0 && index < CLanguage::kLanguageCount; }

}  // namespace

CLanguageFrameHook::~CLanguageFrameHook() = default;

CLanguage::CLanguage(bool loadSelectionLibrary) {
  const std::string folder = qt40::ProgramDirectory();
  // Without the flag or a program folder there is no dialog function, and SelectDialog returns -1.
  if (!loadSelectionLibrary || folder.empty()) return;
  if (m_selectLibrary.Load(folder + "libuiselect.so")) {
    m_pfnSelectDialog = m_selectLibrary.Function<SelectDialogFunc>("LanguageSelectDialog");
  }
}

CLanguage::~CLanguage() {
  ReleaseModules();
  // Resources that Init read from the program file itself may still be current here.
  if (m_programResources && qt40::CurrentResourceModule() == m_programResources.get()) {
    qt40::SetCurrentResourceModule(nullptr);
  }
}

void CLanguage::ReleaseModules() {
  for (int i = 0; i < kLanguageCount; ++i) {
    // Lookups must never reach a module that is gone.
    if (m_modules[i] && qt40::CurrentResourceModule() == m_modules[i].get()) {
      qt40::SetCurrentResourceModule(nullptr);
    }
    m_modules[i].reset();
    m_menus[i].reset();
  }
}

// "%%" gives '%', "%c" gives the letter and "%s" gives ext; any other '%' is copied as it is. For
// example, "/q/res%c.%s" with 'g' and "so" gives "/q/resg.so".
std::string CLanguage::FillPattern(const std::string& pattern, char letter, const char* ext) {
  std::string out;
  out.reserve(pattern.size() + 8);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'c') {
      out += letter;
      ++i;
    } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      out += ext;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string CLanguage::ModuleFilePath(int index) const {
  if (!IsValidIndex(index) || m_strModulePattern.empty()) return {};
  return FillPattern(m_strModulePattern, Letter(index), "so");
}

int CLanguage::Init(int defaultIndex, unsigned menuId, const std::string& modulePrefix,
                    const std::string& helpPrefix) {
  if (!IsValidIndex(defaultIndex)) return -1;
  // The program file here carries no extension, so only a folder and a file
  // name are required of its path.
  const std::string programFile = qt40::ProgramFilePath();
  const size_t slash = programFile.rfind('/');
  if (programFile.empty() || slash == std::string::npos || slash + 1 == programFile.size()) {
    return -1;
  }
  const std::string folder = programFile.substr(0, slash + 1);
  // Prefixes are plain text: a '%' in them must not become a placeholder.
  auto escape = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      out += c;
      if (c == '%') out += '%';
    }
    return out;
  };
  m_nMenuId = menuId;
  m_strModulePattern = escape(folder + modulePrefix) + "%c.%s";
  m_strHelpPattern = escape(folder + helpPrefix) + "%c.%s";

  // Old modules are released, and the current pointer is cleared, before new ones load, so the
  // current pointer never refers to a freed module.
  ReleaseModules();
  if (m_programResources && qt40::CurrentResourceModule() == m_programResources.get()) {
    qt40::SetCurrentResourceModule(nullptr);
  }
  m_programResources.reset();
  for (int i = 0; i < kLanguageCount; ++i) {
    // An entry left empty counts as unavailable in every check below.
    m_modules[i] = qt40::CResourceModule::Load(ModuleFilePath(i));
  }

  int index = qt40::SettingsStore().GetProfileInt(qt40::kSettingsSection, kLanguageEntry, defaultIndex);
  // A stored index that is out of range or has no module falls back to defaultIndex.
  if (!IsValidIndex(index) || !m_modules[index]) index = defaultIndex;

  for (int i = 0; i < kLanguageCount; ++i) {
    if (!m_modules[i]) continue;
    // Each module is made current before its menu is taken; Select below sets the final current
    // one.
    qt40::SetCurrentResourceModule(m_modules[i].get());
    m_menus[i] = m_modules[i]->Menu(menuId);
  }

  // If the default language has no module either, the first loaded one is used; when none loaded,
  // Select fails.
  if (!m_modules[index]) {
    for (int i = 0; i < kLanguageCount; ++i) {
      if (m_modules[i]) {
        index = i;
        break;
      }
    }
  }

  // When nothing can be selected, the program file's own resources become current before the
  // message is shown and -1 is returned.
  if (Select(index) != 0) {
    m_programResources = qt40::CResourceModule::ReadFile(programFile);
    qt40::SetCurrentResourceModule(m_programResources.get());
    qt40::FrontEnd().MessageBox("DLL-Error", qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
    return -1;
  }
  return 0;
}

std::string CLanguage::FillPatternForHelp(int index) const {
  return FillPattern(m_strHelpPattern, Letter(index), "hlp");
}

int CLanguage::Select(int index) {
  if (!IsValidIndex(index) || !m_modules[index]) return -1;
  m_nLanguage = index;
  qt40::SetCurrentResourceModule(m_modules[index].get());
  m_strHelpFilePath = FillPatternForHelp(index);
  if (m_pFrameHook) m_pFrameHook->OnLanguageSelected(index, Menu(index));
  return 0;
}

int CLanguage::SelectDialog(void* frameWindow) {
  if (!m_pfnSelectDialog) return -1;
  int index = m_nLanguage;
  // The instance is the module whose texts the dialog shows: the current one.
  const qt40::CResourceModule* current = qt40::CurrentResourceModule();
  std::string modulePath = current ? current->Path() : std::string();
  // A zero from the dialog leaves the language and the store unchanged; both paths return 0.
  if (m_pfnSelectDialog(modulePath.empty() ? nullptr : modulePath.data(), frameWindow, &index, AvailabilityMask()) == 0)
    return 0;
  // The result of Select is ignored.
  Select(index);
  // Stored even when that language has no module: the next start falls back.
  qt40::SettingsStore().WriteProfileInt(qt40::kSettingsSection, kLanguageEntry, index);
  return 0;
}

int CLanguage::AvailabilityMask() const {
  int mask = 0;
  for (int i = 0; i < kLanguageCount; ++i) {
    // Bit i is set for each loaded module: with modules 0 and 2 loaded, the mask is 5.
    if (m_modules[i]) mask |= 1 << i;
  }
  return mask;
}

bool CLanguage::HasModule(int index) const { return IsValidIndex(index) && m_modules[index]; }

const qt40::CResourceModule* CLanguage::Module(int index) const {
  return IsValidIndex(index) ? m_modules[index].get() : nullptr;
}

const qt40::CMenuTemplate* CLanguage::Menu(int index) const {
  // Returns nullptr for an invalid index or for a language with no menu.
  return IsValidIndex(index) && m_menus[index] ? &*m_menus[index] : nullptr;
}
