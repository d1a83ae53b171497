#pragma once
// The program's main window: menu, tool bar, status bar with a message and a
// progress pane, and the info view as its client. Handles help, the language
// command and language cycling; carries out the window's part of a language
// switch.

#include <memory>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/toolbar.h>

#include "app/core/Language.h"
#include "document/ViewHost.h"
#include "resources/QT40Ids.h"

class CHelpBook;
class CMainStatusBar;
class CModalTipGuard;
class CRecentFileList;
class wxMenuBar;

class CMainFrame : public wxDocParentFrame, public CViewHost, public CLanguageFrameHook {
public:
  CMainFrame();
  ~CMainFrame() override;

  // Builds the window with menu, accelerators, tool bar and status bar from
  // the current module; false when any of them is missing.
  bool Create(wxDocManager* manager);

  // Forgets the document manager before it goes (the window may outlive it
  // by a moment when start-up fails).
  void ReleaseDocManager();

  CMainStatusBar* StatusBar() const { return m_pStatusBar; }
  wxToolBar* ToolBar() const { return m_pToolBar; }
  const wxString& TitleBase() const { return m_strTitleBase; }
  // "<document title> - <title base>"
  void UpdateTitle(wxDocument* doc = nullptr);
  const CCreateContext& CreateContext() const { return m_createContext; }

  // CViewHost
  void OnCreateClient(const CCreateContext& context) override;
  void FitToForm(wxWindow* client, const wxSize& formSize) override;
  void OnDocumentTitleChanged(wxDocument* doc) override;
  // CLanguageFrameHook
  void OnLanguageSelected(int index, const qt40::CMenuTemplate* menu) override;

  // 'E' for indexes 1 and 2, 'G' for every other.
  static char HelpLetter(int languageIndex);
  // The help file of a language beside the program.
  static std::string HelpFilePath(int languageIndex);
  // The help files the Help command offers: the language's own first, then
  // the other language's, so that either book is one click away.
  static std::vector<std::string> HelpBookPaths(int languageIndex);
  // 0 -> 1 -> 2 -> 0; any other index -> 0.
  static int NextLanguageIndex(int languageIndex);

  // The Stop command's button in the status bar, shown while a transfer runs.
  void ShowStop(bool show);

  // Rebuilds the view from the saved creation context (the language command).
  void RebuildView();
  // Gives the keyboard focus back to the view when no window of the frame
  // has it, so that the accelerators reach the frame again.
  void RestoreFocus();

private:
  void InstallMenuBar(wxMenuBar* bar);
  // The Stop entry after the device commands of the menu bar's menu.
  static void AddStopEntry(wxMenuBar* bar);
  void OnUpdateStop(wxUpdateUIEvent& event);
  void ShowPrompt(int commandId);
  void FixSize();

  void OnLanguage(wxCommandEvent& event);
  void OnNextLanguage(wxCommandEvent& event);
  void OnHelpIndex(wxCommandEvent& event);
  void OnAppExit(wxCommandEvent& event);
  void OnViewToolBar(wxCommandEvent& event);
  void OnViewStatusBar(wxCommandEvent& event);
  void OnUpdateViewToolBar(wxUpdateUIEvent& event);
  void OnUpdateViewStatusBar(wxUpdateUIEvent& event);
  void OnUpdateProgressPane(wxUpdateUIEvent& event);
  void OnRecentFile(wxCommandEvent& event);
  void OnMenuHighlight(wxMenuEvent& event);
  void OnMenuClose(wxMenuEvent& event);
  void OnToolEnter(wxCommandEvent& event);
  void OnDropFiles(wxDropFilesEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnActivate(wxActivateEvent& event);

  CMainStatusBar* m_pStatusBar = nullptr;
  wxToolBar* m_pToolBar = nullptr;
  std::unique_ptr<CHelpBook> m_pHelpBook;
  // No tip of this window, its tool bar's included, stays over a modal window.
  std::unique_ptr<CModalTipGuard> m_pTipGuard;
  wxString m_strTitleBase;
  CCreateContext m_createContext;
  // The size the window keeps outside maximised and minimised; none until the
  // view has fitted it.
  wxSize m_fixedSize = wxDefaultSize;
  // Its client area then: a change of the frame alone is the window
  // manager's decoration, not a new size.
  wxSize m_fixedClientSize = wxDefaultSize;
  int m_nSizeRestores = 0;
  bool m_bSizing = false;
  // Menu bars replaced by a language switch; a command of the old bar may
  // still be on the stack, so they live as long as the window.
  std::vector<std::unique_ptr<wxMenuBar>> m_retiredMenuBars;
};
