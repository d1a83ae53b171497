#include "app/MainFrame.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/mimetype.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "app/DocManager.h"
#include "app/HelpBook.h"
#include "app/MainStatusBar.h"
#include "app/ModalTipGuard.h"
#include "app/QT40App.h"
#include "app/RecentFileList.h"
#include "app/TransferControl.h"
#include "app/Translations.h"
#include "app/lineview/LineViewFrame.h"
#include "app/ui/AcceleratorBuilder.h"
#include "app/ui/CommandIds.h"
#include "app/ui/MenuBuilder.h"
#include "app/ui/ResImage.h"
#include "app/ui/TemplateForm.h"
#include "app/ui/ToolBarBuilder.h"
#include "document/QT40View.h"
#include "platform/FrontEnd.h"
#include "platform/ProgramPath.h"
#include "platform/ResourceModule.h"
#include "platform/ResourceSource.h"

using namespace qt40;

namespace {
wxString Utf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
// The View menu's show/hide items carry a tick for what is shown.
const ui::CheckIds kTickedCommands{ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR};
}  // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
  theLanguage.SetFrameHook(nullptr);
  ReleaseDocManager();
}

void CMainFrame::ReleaseDocManager() {
  if (wxDocManager* manager = GetDocumentManager()) {
    if (wxFileHistory* history = manager->GetFileHistory()) {
      for (const auto& bar : m_retiredMenuBars)
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) history->RemoveMenu(bar->GetMenu(i));
      if (wxMenuBar* bar = GetMenuBar())
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) history->RemoveMenu(bar->GetMenu(i));
    }
  }
  m_docManager = nullptr;
}

bool CMainFrame::Create(wxDocManager* manager) {
  const CResourceModule* module = CurrentResourceModule();
  if (!module) return false;
  auto menu = module->Menu(IDR_MAINFRAME);
  auto toolLayout = module->ToolBar(IDR_MAINFRAME);
  if (!menu || !toolLayout) return false;

  const CDocString docString = CDocString::Parse(LoadResString(IDR_MAINFRAME));
  m_strTitleBase = Utf8(docString.windowTitle);

  // A fresh window is large; the first view shrinks it to its form.
  wxRect area = wxDisplay(0u).GetClientArea();
  const wxSize size(area.width * 3 / 4, area.height * 3 / 4);
  if (!wxDocParentFrame::Create(manager, nullptr, wxID_ANY, m_strTitleBase, wxDefaultPosition,
                                size, wxDEFAULT_FRAME_STYLE))
    return false;

  const wxIconBundle icons = ui::LoadResIconFamily(IDR_MAINFRAME);
  if (!icons.IsEmpty()) SetIcons(icons);

  InstallMenuBar(ui::BuildMenuBar(*menu, kTickedCommands));
  // GTK binds a key named in a menu label to that item as well ("S&ave
  // as...\tCtrl+S"), but wx offers a key to the focused window, and so to
  // this table, before the menu's own keys: Ctrl+S runs Save.
  if (auto accelerators = module->Accelerators(IDR_MAINFRAME)) {
    std::vector<wxAcceleratorEntry> entries = ui::ToAcceleratorEntries(*accelerators);
    entries.emplace_back(wxACCEL_CTRL, 'L', kLineViewCommandId);
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
  }

  m_pToolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER, kToolBarId);
  if (!m_pToolBar || !ui::FillToolBar(m_pToolBar, *toolLayout, ui::LoadResBitmap(IDR_MAINFRAME),
                                        ui::LoadResBitmap2x(IDR_MAINFRAME)))
    return false;

  m_pStatusBar = new CMainStatusBar(this, kStatusBarId);
  SetStatusBar(m_pStatusBar);
  if (!m_pStatusBar->SetIndicators({kMessagePane, ID_INDICATOR_PROGRESS})) return false;
  SetStatusBarPane(-1);  // prompts are written by our own handlers
  m_pStatusBar->SetStatusText(Utf8(LoadResString(IDS_IDLE_MESSAGE)), 0);

  Bind(wxEVT_MENU, &CMainFrame::OnLanguage, this, ui::WxCommandId(ID_EXTRAS_LANGUAGE));
  Bind(wxEVT_MENU, &CMainFrame::OnNextLanguage, this, ui::WxCommandId(ID_NEXT_LANGUAGE));
  Bind(wxEVT_MENU, &CMainFrame::OnHelpIndex, this, ui::WxCommandId(ID_HELP_INDEX));
  Bind(wxEVT_MENU, &CMainFrame::OnAppExit, this, ui::WxCommandId(ID_APP_EXIT));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { CLineViewFrame::ShowLineView(this); }, kLineViewCommandId);
  Bind(wxEVT_MENU, &CMainFrame::OnViewToolBar, this, ui::WxCommandId(ID_VIEW_TOOLBAR));
  Bind(wxEVT_MENU, &CMainFrame::OnViewStatusBar, this, ui::WxCommandId(ID_VIEW_STATUS_BAR));
  Bind(wxEVT_MENU, &CMainFrame::OnRecentFile, this, ui::WxCommandId(ID_FILE_MRU_FIRST),
       ui::WxCommandId(ID_FILE_MRU_LAST));
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateViewToolBar, this, ui::WxCommandId(ID_VIEW_TOOLBAR));
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateViewStatusBar, this, ui::WxCommandId(ID_VIEW_STATUS_BAR));
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateProgressPane, this, ID_INDICATOR_PROGRESS);
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateStop, this, kStopTransferId);
  Bind(wxEVT_MENU_HIGHLIGHT, &CMainFrame::OnMenuHighlight, this);
  Bind(wxEVT_MENU_CLOSE, &CMainFrame::OnMenuClose, this);
  Bind(wxEVT_TOOL_ENTER, &CMainFrame::OnToolEnter, this);
  Bind(wxEVT_DROP_FILES, &CMainFrame::OnDropFiles, this);
  Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
  Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);

  m_pTipGuard = std::make_unique<CModalTipGuard>();
  theLanguage.SetFrameHook(this);
  return true;
}

void CMainFrame::InstallMenuBar(wxMenuBar* bar) {
  wxFileHistory* history = GetDocumentManager() ? GetDocumentManager()->GetFileHistory() : nullptr;
  if (wxMenuBar* old = GetMenuBar()) {
    if (history)
      for (size_t i = 0; i < old->GetMenuCount(); ++i) history->RemoveMenu(old->GetMenu(i));
    DetachMenuBar();
    m_retiredMenuBars.emplace_back(old);
  }
  AddStopEntry(bar);
  // The line view's entry is the program's own, in every language's View menu.
  wxMenu* viewMenu = nullptr;
  if (bar->FindItem(ui::WxCommandId(ID_VIEW_STATUS_BAR), &viewMenu) && viewMenu) {
    viewMenu->AppendSeparator();
    viewMenu->Append(kLineViewCommandId, _("&Line view...") + "\tCtrl+L",
                     _("Scans whole lines and backs up, compares or downloads their devices"));
  }
  SetMenuBar(bar);
  if (!history) return;
  wxMenu* fileMenu = nullptr;
  if (bar->FindItem(history->GetBaseId(), &fileMenu) && fileMenu) history->UseMenu(fileMenu);
}

void CMainFrame::AddStopEntry(wxMenuBar* bar) {
  wxMenu* menu = nullptr;
  if (!bar || !bar->FindItem(ui::WxCommandId(ID_DOWNLOAD), &menu) || !menu) return;
  size_t position = 0;
  for (size_t i = 0; i < menu->GetMenuItemCount(); ++i)
    if (menu->FindItemByPosition(i)->GetId() == ui::WxCommandId(ID_DOWNLOAD)) position = i + 1;
  menu->Insert(position, kStopTransferId, _("&Stop transfer") + "\tEsc",
               _("Stops the transfer after the exchange under way."));
  menu->Enable(kStopTransferId, false);
}

void CMainFrame::OnUpdateStop(wxUpdateUIEvent& event) { event.Enable(TheApp().Transfer().Running()); }

void CMainFrame::ShowStop(bool show) {
  if (m_pStatusBar) m_pStatusBar->ShowStopButton(show, kStopTransferId);
}

void CMainFrame::OnDocumentTitleChanged(wxDocument* doc) { UpdateTitle(doc); }

void CMainFrame::UpdateTitle(wxDocument* doc) {
  wxString title = m_strTitleBase;
  wxDocManager* manager = GetDocumentManager();
  if (!doc && manager) doc = manager->GetCurrentDocument();
  if (doc)
    title = doc->GetUserReadableName() + " - " + m_strTitleBase;
  SetTitle(title);
}

void CMainFrame::OnCreateClient(const CCreateContext& context) { m_createContext = context; }

void CMainFrame::FitToForm(wxWindow* client, const wxSize& formSize) {
  m_bSizing = true;
  Layout();
  // The client area as it really is, between the tool bar and the status bar
  // the desktop has drawn: the frame grows or shrinks by what it lacks or has
  // too much.
  const wxSize clientSize = client->GetSize();
  if (!IsMaximized()) {
    SetSize(GetSize() + formSize - clientSize);
    Layout();
  }
  Centre(wxBOTH);
  m_bSizing = false;
  FixSize();
  UpdateTitle();
  // A window manager may settle the frame's decorations only once it is
  // shown, taking the difference from the client area: measured again then.
  wxWeakRef<wxWindow> weakClient(client);
  CallAfter([this, weakClient, formSize] {
    if (!weakClient || IsMaximized() || IsIconized()) return;
    const wxSize lack = formSize - weakClient->GetSize();
    if (lack.x <= 0 && lack.y <= 0) return;
    m_bSizing = true;
    SetSize(GetSize() + wxSize(std::max(lack.x, 0), std::max(lack.y, 0)));
    Layout();
    m_bSizing = false;
    FixSize();
  });
}

void CMainFrame::FixSize() {
  if (IsMaximized() || IsIconized()) return;
  m_fixedSize = GetSize();
  m_fixedClientSize = GetClientSize();
  m_nSizeRestores = 0;
}

// Dragging the border leaves the size as it was, while maximise, minimise and
// restore work. GTK can forbid the drag only by making the minimum and maximum
// size agree, and window managers then take maximise away too; so a size the
// window manager gives outside those states is undone instead.
void CMainFrame::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (m_bSizing || !m_fixedSize.IsFullySpecified() || IsMaximized() || IsIconized() ||
      IsFullScreen())
    return;
  if (GetSize() == m_fixedSize) {
    // The tool bar or the status bar came or went inside the same frame.
    m_fixedClientSize = GetClientSize();
    m_nSizeRestores = 0;
    return;
  }
  // The window manager has drawn or changed its decorations around the same
  // client area (once shown, the frame's outer size becomes known): that is
  // the window's size now, and restoring the old outer size would cut the form.
  if (GetClientSize() == m_fixedClientSize) {
    FixSize();
    return;
  }
  // A window manager that insists on its size (a tiling one) keeps it.
  if (m_nSizeRestores >= 3) return;
  ++m_nSizeRestores;
  CallAfter([this] {
    if (!m_bSizing && !IsMaximized() && !IsIconized() && GetSize() != m_fixedSize)
      SetSize(m_fixedSize);
  });
}

void CMainFrame::OnLanguageSelected(int index, const CMenuTemplate* menu) {
  // The program's own texts follow the module's language.
  UseCatalogOf(index);
  if (menu) InstallMenuBar(ui::BuildMenuBar(*menu, kTickedCommands));
  const CDocString docString = CDocString::Parse(LoadResString(IDR_MAINFRAME));
  if (auto* manager = dynamic_cast<CDocManager*>(GetDocumentManager()))
    manager->ApplyDocString(docString);
  m_strTitleBase = Utf8(LoadResString(IDS_APP_TITLE));
  UpdateTitle();
  if (m_pToolBar) ui::ApplyCommandTexts(m_pToolBar);
  if (m_pStatusBar) m_pStatusBar->SetStatusText(Utf8(LoadResString(IDS_IDLE_MESSAGE)), 0);
}

char CMainFrame::HelpLetter(int languageIndex) {
  return languageIndex == 1 || languageIndex == 2 ? 'E' : 'G';
}

std::string CMainFrame::HelpFilePath(int languageIndex) {
  return ProgramDirectory() + "QT40" + HelpLetter(languageIndex) + ".htb";
}

std::vector<std::string> CMainFrame::HelpBookPaths(int languageIndex) {
  const char other = HelpLetter(languageIndex) == 'E' ? 'G' : 'E';
  return {HelpFilePath(languageIndex), ProgramDirectory() + "QT40" + other + ".htb"};
}

int CMainFrame::NextLanguageIndex(int languageIndex) {
  return languageIndex == 0 ? 1 : languageIndex == 1 ? 2 : 0;
}

void CMainFrame::RebuildView() {
  const CCreateContext context = m_createContext;
  wxDocManager* manager = GetDocumentManager();
  wxDocument* doc = manager ? manager->GetCurrentDocument() : nullptr;
  if (!doc) doc = context.pCurrentDoc;
  wxDocTemplate* docTemplate = doc ? doc->GetDocumentTemplate() : context.pNewDocTemplate;
  if (!doc || !docTemplate) return;
  wxView* oldView = doc->GetFirstView();
  wxView* newView = docTemplate->CreateView(doc, 0);
  if (!newView) return;
  // The new view is attached before the old one goes, so the document never
  // finds itself without views (it would close).
  if (oldView && oldView != newView) delete oldView;
  manager->ActivateView(newView, true);
  Layout();
  if (auto* view = dynamic_cast<CQT40View*>(newView)) view->OnInitialUpdate();
  RestoreFocus();
}

// A key goes to the window with the focus and from there up to the frame's
// accelerator table; with no focused window in the frame (its view replaced,
// or the frame disabled under a modal window) the function keys would do
// nothing until the user clicks a control.
void CMainFrame::RestoreFocus() {
  for (wxWindow* focus = FindFocus(); focus; focus = focus->GetParent())
    if (focus == this) return;
  auto* view = dynamic_cast<CQT40View*>(GetDocumentManager() ? GetDocumentManager()->GetCurrentView() : nullptr);
  if (view && view->Form()) view->Form()->SetFocus();
  else SetFocus();
}

void CMainFrame::OnActivate(wxActivateEvent& event) {
  event.Skip();
  if (event.GetActive()) CallAfter([this] { RestoreFocus(); });
}

void CMainFrame::OnLanguage(wxCommandEvent&) {
  theLanguage.SelectDialog(this);
  const bool wasMaximized = IsMaximized();
  if (wasMaximized) Maximize(false);
  RebuildView();
  if (wasMaximized) Maximize(true);
  RestoreFocus();
}

void CMainFrame::OnNextLanguage(wxCommandEvent&) {
  theLanguage.Select(NextLanguageIndex(theLanguage.GetLanguage()));
}

void CMainFrame::OnHelpIndex(wxCommandEvent&) {
  std::vector<std::string> books = HelpBookPaths(theLanguage.GetLanguage());
  const std::string path = books.front();
  if (wxFileName::FileExists(Utf8(path))) {
    // The other language's book only when it is there.
    std::erase_if(books, [](const std::string& book) { return !wxFileName::FileExists(Utf8(book)); });
    if (!m_pHelpBook) m_pHelpBook = std::make_unique<CHelpBook>(this);
    m_pHelpBook->Show(books);  // an unreadable book, like a missing viewer: nothing happens
    return;
  }
  // The same German text in every language.
  FrontEnd().MessageBox("Die Hilfedatei '" + path + "' ist nicht vorhanden.",
                        MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::OnAppExit(wxCommandEvent&) { Close(); }

void CMainFrame::OnViewToolBar(wxCommandEvent&) {
  if (!m_pToolBar) return;
  m_pToolBar->Show(!m_pToolBar->IsShown());
  SendSizeEvent();
}

void CMainFrame::OnViewStatusBar(wxCommandEvent&) {
  if (!m_pStatusBar) return;
  m_pStatusBar->Show(!m_pStatusBar->IsShown());
  SendSizeEvent();
}

void CMainFrame::OnUpdateViewToolBar(wxUpdateUIEvent& event) {
  event.Check(m_pToolBar && m_pToolBar->IsShown());
}

void CMainFrame::OnUpdateViewStatusBar(wxUpdateUIEvent& event) {
  event.Check(m_pStatusBar && m_pStatusBar->IsShown());
}

// The progress pane is blank whenever the program is idle.
void CMainFrame::OnUpdateProgressPane(wxUpdateUIEvent& event) {
  event.Enable(true);
  event.SetText(" ");
}

void CMainFrame::OnRecentFile(wxCommandEvent& event) {
  wxFileHistory* history = GetDocumentManager() ? GetDocumentManager()->GetFileHistory() : nullptr;
  if (!history) return;
  const size_t index = static_cast<size_t>(event.GetId() - ui::WxCommandId(ID_FILE_MRU_FIRST));
  if (index >= history->GetCount()) return;
  const wxString path = history->GetHistoryFile(index);
  if (!TheApp().OpenDocumentFile(path)) {
    // The entry may have moved while the file was being opened.
    for (size_t i = 0; i < history->GetCount(); ++i) {
      if (history->GetHistoryFile(i) == path) {
        history->RemoveFileFromHistory(i);
        break;
      }
    }
  }
}

void CMainFrame::ShowPrompt(int commandId) {
  if (!m_pStatusBar) return;
  std::string text;
  if (commandId == kStopTransferId) text = _("Stops the transfer after the exchange under way.").utf8_string();
  else if (commandId > 0) text = ui::SplitCommandString(LoadResString(ui::ResourceCommandId(commandId))).first;
  else text = LoadResString(IDS_IDLE_MESSAGE);
  m_pStatusBar->SetStatusText(Utf8(text), 0);
}

void CMainFrame::OnMenuHighlight(wxMenuEvent& event) {
  // The line view's entry is the program's own, not the module's: its prompt
  // is the item's help text.
  if (event.GetMenuId() == kLineViewCommandId) {
    const wxMenuItem* item = GetMenuBar() ? GetMenuBar()->FindItem(kLineViewCommandId) : nullptr;
    if (m_pStatusBar && item) m_pStatusBar->SetStatusText(item->GetHelp(), 0);
    return;
  }
  ShowPrompt(event.GetMenuId());
}

void CMainFrame::OnMenuClose(wxMenuEvent&) { ShowPrompt(0); }

void CMainFrame::OnToolEnter(wxCommandEvent& event) { ShowPrompt(event.GetSelection()); }

void CMainFrame::OnDropFiles(wxDropFilesEvent& event) {
  // Several files open one after the other; the last one stays open.
  for (int i = 0; i < event.GetNumberOfFiles(); ++i) TheApp().OpenDocumentFile(event.GetFiles()[i]);
}
