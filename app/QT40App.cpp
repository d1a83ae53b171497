/*
 * Wires up start-up, file opening and exit for the program. OnInit installs the front end and the
 * simulated ports, then InitInstance reads the settings, language and file history, registers the
 * single document template, lets wx parse the command line, and opens either the named file or a
 * new document in the main frame. Exit settings are written once by SaveExitSettings, either from
 * OnExit or from the failed-start path. Menu, command-line and other opens all pass through
 * OpenDocumentFile, which handles reopening the current file.
 */
#include "app/QT40App.h"

#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/filename.h>

#include "app/AboutDlg.h"
#include "app/core/AppSettings.h"
#include "app/DocManager.h"
#include "app/core/Language.h"
#include "app/MainFrame.h"
#include "app/Translations.h"
#include "app/ui/CommandIds.h"
#include "comm/Communication.h"
#include "document/QT40Doc.h"
#include "document/QT40View.h"
#include "platform/ResourceSource.h"
#include "platform/SettingsStore.h"
#include "sim/SimulatedPorts.h"

using namespace qt40;

namespace {
wxString Utf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
}  // namespace

// The static cast relies on the running wxApp being this class.
CQT40App& TheApp() { return *static_cast<CQT40App*>(wxTheApp); }

CQT40App::CQT40App() {
  Bind(wxEVT_MENU, &CQT40App::OnAppAbout, this, qt40::ui::WxCommandId(ID_APP_ABOUT));
  Bind(wxEVT_MENU, &CQT40App::OnFileNew, this, qt40::ui::WxCommandId(ID_FILE_NEW));
  Bind(wxEVT_MENU, &CQT40App::OnFileOpen, this, qt40::ui::WxCommandId(ID_FILE_OPEN));
}

CQT40App::~CQT40App() {
  // The global front end is cleared only if it is still this one, so one installed elsewhere
  // stays.
  if (&qt40::FrontEnd() == &m_frontEnd) SetFrontEnd(nullptr);
}

void CQT40App::OnTransferStarted(ETransfer kind) {
  m_transfer.Started(kind);
  m_frontEnd.SetLiveInput(true);
}

void CQT40App::OnTransferEnded() {
  m_frontEnd.SetLiveInput(false);
  m_transfer.Ended();
}

// Null when there is no top window or it is not the main frame.
CMainFrame* CQT40App::MainFrame() const { return dynamic_cast<CMainFrame*>(GetTopWindow()); }

void CQT40App::OnInitCmdLine(wxCmdLineParser& parser) {
  wxApp::OnInitCmdLine(parser);
  parser.AddParam("project", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool CQT40App::OnCmdLineParsed(wxCmdLineParser& parser) {
  if (!wxApp::OnCmdLineParsed(parser)) return false;
  // An empty argument is ignored. Example: "../p/a.bdg" becomes an absolute path with the dots
  // removed.
  if (parser.GetParamCount() > 0 && !parser.GetParam(0).empty()) {
    // The document keeps a full path, as every other way of opening gives
    // one: the recent-file list and the "already open" check compare paths.
    wxFileName file(parser.GetParam(0));
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    m_strFileToOpen = file.GetFullPath();
  }
  return true;
}

bool CQT40App::OnInit() {
  m_bExitSettingsWritten = false;
  m_strFileToOpen.clear();
  SetFrontEnd(&m_frontEnd);
  mu50::RegisterSimulatedPorts();
  if (InitInstance()) return true;
  // wx runs no exit step after a failed start; the settings are still written.
  if (CMainFrame* frame = MainFrame()) {
    frame->ReleaseDocManager();
    frame->Destroy();
  }
  SaveExitSettings();
  m_pDocManager.reset();
  return false;
}

bool CQT40App::InitInstance() {
  // The settings key is set before anything below reads settings.
  SettingsStore().SetRegistryKey(qt40::kCompanyKey);
  theLanguage.Init(0, IDR_MAINFRAME, "QT40L2", "QT40");
  UseCatalogOf(theLanguage.GetLanguage());

  m_pDocManager = std::make_unique<CDocManager>();
  if (wxFileHistory* history = m_pDocManager->GetFileHistory()) history->Load(SettingsStore().Config());

  ReadCommunicationSettings(m_channel);

  const CDocString docString = CDocString::Parse(LoadResString(IDR_MAINFRAME));
  // The manager owns the template.
  new wxDocTemplate(m_pDocManager.get(), Utf8(docString.fileNewName), "*.bdg", wxString(), "bdg",
                    Utf8(docString.registryName), Utf8(docString.typeName), CLASSINFO(CQT40Doc),
                    CLASSINFO(CQT40View));
  m_pDocManager->ApplyDocString(docString);

  // The command-line handlers run inside this call, so m_strFileToOpen is filled only from here
  // on; a parse failure ends start-up through OnInit's failure path.
  if (!wxApp::OnInit()) return false;  // parses the command line

  auto* frame = new CMainFrame;
  if (!frame->Create(m_pDocManager.get())) {
    frame->ReleaseDocManager();
    frame->Destroy();
    return false;
  }
  SetTopWindow(frame);
  wxDocument* doc = m_strFileToOpen.empty() ? m_pDocManager->CreateNewDocument()
                                            : OpenDocumentFile(m_strFileToOpen);
  // On failure the frame is already the top window, so OnInit's cleanup destroys it.
  if (!doc) return false;

  frame->Show();
  frame->Update();
  frame->DragAcceptFiles(true);
  return true;
}

void CQT40App::SaveExitSettings() {
  // The flag makes a second call, from either path, write nothing.
  if (m_bExitSettingsWritten) return;
  m_bExitSettingsWritten = true;
  SetExitSettings(PortListIndexOfName(m_channel.Port), m_channel, m_nDownloadAddress, theLanguage.GetLanguage());
  if (m_pDocManager && m_pDocManager->GetFileHistory())
    m_pDocManager->GetFileHistory()->Save(SettingsStore().Config());
  // One write for all of them: a failure leaves the old file whole, and is told.
  if (!SettingsStore().Flush()) {
    // The message text is chosen by the cause of the failure and formatted with the settings
    // file's path.
    const unsigned id = qt40::FileErrorStringId(SettingsStore().LastFlushCause());
    qt40::FrontEnd().MessageBox(qt40::FormatResText(qt40::LoadResString(id), SettingsStore().FilePath()),
                                MB_OK | MB_ICONEXCLAMATION);
  }
}

int CQT40App::OnExit() {
  // Settings are saved first, while the manager and its file history still exist; the front end is
  // cleared last, after the manager.
  SaveExitSettings();
  if (CMainFrame* frame = MainFrame()) frame->ReleaseDocManager();
  m_pDocManager.reset();
  SetFrontEnd(nullptr);
  return wxApp::OnExit();
}

wxDocument* CQT40App::OpenDocumentFile(const wxString& path) {
  if (!m_pDocManager) return nullptr;
  // An open document counts as current only while the main frame exists.
  wxDocument* current = MainFrame() ? m_pDocManager->GetCurrentDocument() : nullptr;
  // A plain string comparison, which is why command-line paths are normalised to full paths first.
  if (current && current->GetFilename() == path) {
    const std::string text = FormatResText(LoadResString(IDS_ALREADY_OPEN), path.utf8_string());
    if (qt40::FrontEnd().MessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES) {
      // The manager then no longer finds the file open, and the document
      // has nothing left to save: the file is read again from disk.
      current->SetFilename(path + " ", false);
      current->Modify(false);
    } else {
      if (CMainFrame* frame = MainFrame()) frame->Raise();
      return current;
    }
  }
  // The one document reads the file in place, so the device column stays.
  if (auto* project = dynamic_cast<CQT40Doc*>(current))
    return project->OpenFile(path) ? current : nullptr;
  // wxDOC_SILENT opens the file without asking for a name; only a successful open is added to the
  // history.
  wxDocument* doc = m_pDocManager->CreateDocument(path, wxDOC_SILENT);
  if (doc) {
    m_pDocManager->AddFileToHistory(doc->GetFilename());
  } else if (MainFrame() && m_pDocManager->GetDocuments().IsEmpty()) {
    // The failed open already closed the old document; the window must
    // keep one.
    m_pDocManager->CreateNewDocument();
  }
  return doc;
}

void CQT40App::ShowAboutBox() {
  CAboutDlg dialog;
  // If Create fails, no box is shown.
  if (dialog.Create(GetTopWindow())) dialog.ShowModal();
}

void CQT40App::OnAppAbout(wxCommandEvent&) { ShowAboutBox(); }

void CQT40App::OnFileNew(wxCommandEvent&) {
  if (m_pDocManager) m_pDocManager->CreateNewDocument();
}

void CQT40App::OnFileOpen(wxCommandEvent&) {
  if (!m_pDocManager) return;
  const wxString path = CQT40Doc::AskFileName(
      false, wxFileName::DirName(m_pDocManager->GetLastDirectory()).GetFullPath(), GetTopWindow());
  if (path.empty()) return;
  // The directory is remembered before the open, even if the open then fails.
  m_pDocManager->SetLastDirectory(wxFileName(path).GetPath());
  OpenDocumentFile(path);
}
