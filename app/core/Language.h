#pragma once
// The user language: index 0 to 5 with the letters "gefisd". CLanguage loads
// every resource module beside the program (QT40L2<letter>.so), makes the
// module of the chosen language the source of all resource lookups, switches
// languages while the program runs and asks the user through the selection
// library (libuiselect.so, entry "LanguageSelectDialog").
//
// The module and index logic links no GUI library. The steps of a switch that
// touch the main window go to a CLanguageFrameHook, which the main window sets
// once it exists; without a hook a switch changes only the resource source and
// the help-file path.
//
// One object, theLanguage, lives for the whole run (constructed before the
// application object). Only the user-interface thread uses it.

#include <memory>
#include <optional>
#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/ResourceModule.h"
#include "resources/QT40Ids.h"

// Steps of a switch that belong to the main window: keep the initial default
// menu the first time, make this menu the default one and put it on the frame,
// take the document string (IDR_MAINFRAME) and the title base (IDS_APP_TITLE)
// from the new module, refresh the title, set the message pane to
// IDS_IDLE_MESSAGE ("Ready").
class CLanguageFrameHook {
public:
  virtual ~CLanguageFrameHook();
  // menu: the main menu of the new language's module; nullptr when that
  // module has none.
  virtual void OnLanguageSelected(int index, const qt40::CMenuTemplate* menu) = 0;
};

class CLanguage {
public:
  static constexpr int kLanguageCount = 6;
  static constexpr const char* kLetters = "gefisd";
  // int LanguageSelectDialog(void* instance, void* parentWindow, int* index, int mask)
  using SelectDialogFunc = int (*)(void*, void*, int*, int);

  // Loads libuiselect.so from the program directory and looks up its entry;
  // both may be absent. A front end that never asks for a language (the
  // command-line tool) passes false and leaves the library, and the window
  // system it brings, unloaded.
  explicit CLanguage(bool loadSelectionLibrary = true);
  // Makes no module current any more, then releases the modules and the
  // selection library.
  ~CLanguage();
  CLanguage(const CLanguage&) = delete;
  CLanguage& operator=(const CLanguage&) = delete;

  // Loads the modules (program directory + modulePrefix + letter + ".so"),
  // chooses the language from "Language" in section "Settings" and makes its
  // module current. 0, or -1 (after "DLL-Error" when no module loads; the
  // program file is then the resource source).
  int Init(int defaultIndex, unsigned menuId, const std::string& modulePrefix,
           const std::string& helpPrefix);

  // Switches to the language: 0, or -1 when the index is outside 0 to 5 or
  // its module is absent (nothing changes then).
  int Select(int index);

  // Asks the user through the selection library; an accepted choice is
  // selected and stored at once as "Language". -1 when the library or its
  // entry is absent, else 0. frameWindow is handed to the library unchanged.
  int SelectDialog(void* frameWindow);

  int GetLanguage() const { return m_nLanguage; }

  // The hook of the main window; nullptr while there is none. Not owned.
  void SetFrameHook(CLanguageFrameHook* hook) { m_pFrameHook = hook; }

  // Present modules: bit i set when the module of index i is loaded.
  int AvailabilityMask() const;
  bool HasModule(int index) const;
  const qt40::CResourceModule* Module(int index) const;
  // The main menu of an index; nullptr when its module is absent or has none.
  const qt40::CMenuTemplate* Menu(int index) const;
  unsigned MenuId() const { return m_nMenuId; }

  // Help path of the current language (program directory + help prefix +
  // letter + ".hlp"); empty before the first switch. The Help command does
  // not use it: it opens its own ".chm" file (CMainFrame::HelpFilePath). The
  // path is kept for the application's general help requests, which look
  // for a file of this name.
  const std::string& GetHelpFilePath() const { return m_strHelpFilePath; }
  // Full path of the module file of an index (".../QT40L2g.so"); empty
  // before Init.
  std::string ModuleFilePath(int index) const;

  static char Letter(int index) { return kLetters[index]; }

private:
  static std::string FillPattern(const std::string& pattern, char letter, const char* ext);
  std::string FillPatternForHelp(int index) const;
  void ReleaseModules();

  qt40::CDynamicLibrary m_selectLibrary;
  SelectDialogFunc m_pfnSelectDialog = nullptr;
  int m_nLanguage = 0;
  unsigned m_nMenuId = IDR_MAINFRAME;
  std::string m_strModulePattern;  // directory + prefix + "%c.%s"
  std::string m_strHelpPattern;
  std::string m_strHelpFilePath;
  std::unique_ptr<qt40::CResourceModule> m_modules[kLanguageCount];
  std::optional<qt40::CMenuTemplate> m_menus[kLanguageCount];
  // The program file's own resources, current after "DLL-Error".
  std::unique_ptr<qt40::CResourceModule> m_programResources;
  CLanguageFrameHook* m_pFrameHook = nullptr;
};

// The program's one language object.
extern CLanguage theLanguage;
