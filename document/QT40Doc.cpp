/*
 * Implements the project document, which works on the file project of the MU50 object built on the
 * shared channel, together with a validity flag. Menu commands are bound to New, Save, Save As,
 * Send and the device commands, and the file commands are enabled only while a project is valid.
 * Opening reads the file's bytes before touching the document and resets to a new document when
 * parsing fails. Saving refuses write-protected files and binds the document to the path after a
 * good write. Send prepares an attachment and starts the mail tool; failures that come later
 * arrive as thread events on the application object.
 */
#include "document/QT40Doc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "app/ui/CommandIds.h"
#include "document/ChannelHost.h"
#include "document/MailAttachment.h"
#include "document/MailLauncher.h"
#include "document/QT40View.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"
#include "platform/SafeFile.h"
#include "project/ProjectFileIo.h"

using qt40::project::LoadProjectFile;
using qt40::project::ReadProjectBytes;
using qt40::project::ReadProjectFileBytes;
using qt40::project::SaveProjectFile;

wxIMPLEMENT_DYNAMIC_CLASS(CQT40Doc, wxDocument);

namespace {

constexpr const char* kExtension = "bdg";

// The file dialogs' filter follows the language: field 4 (filter text) and
// field 5 (extension) of the document string, then all files.
wxString FileFilter() {
  std::vector<std::string> fields;
  std::string docString = qt40::LoadResString(IDR_MAINFRAME);
  // Splits on newlines. 'A\nB' gives two fields, and a string ending in a newline gives an empty
  // last field.
  for (size_t start = 0;;) {
    const size_t end = docString.find('\n', start);
    fields.push_back(docString.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Fields count from 0, so index 3 is the fourth. A missing or empty field falls back, giving
  // 'QT/40 Files (*.bdg)|*.bdg|All Files (*.*)|*.*'.
  const std::string name = fields.size() > 3 && !fields[3].empty() ? fields[3] : "QT/40 Files (*.bdg)";
  const std::string extension = fields.size() > 4 && !fields[4].empty() ? fields[4] : ".bdg";
  return wxString::FromUTF8((name + "|*" + extension + "|All Files (*.*)|*.*").c_str());
}

CQT40Doc::CFileNamePrompt& FileNamePrompt() {
  // One prompt for the whole program. It stays empty until SetFileNamePrompt installs one, so
  // AskFileName shows the real dialog.
  static CQT40Doc::CFileNamePrompt prompt;
  return prompt;
}

// A failure of a file command: the message with %1 = the path.
void ReportFileFailure(unsigned stringId, const std::string& path) {
  qt40::FrontEnd().MessageBox(qt40::FormatResText(qt40::LoadResString(stringId), path),
                              qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
}

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// A write-protected file is read-only for everyone, the administrator too:
// the safe save would otherwise rename its new content over it.
bool IsReadOnly(const std::string& path) {
  struct stat st {};
  // A path that cannot be examined, such as a file not yet created, is not read-only, so saving
  // under a new name goes ahead.
  if (::stat(path.c_str(), &st) != 0) return false;
  // Either write access is refused, or no write bit is set at all; the second case also catches
  // root, for whom access() reports writable.
  return ::access(path.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// A mail tool that failed after it started is told on the user-interface
// thread, as a thread event: a status bar operation that lets paint events
// through during a transfer leaves those for later.
int MailOutcomeEventId() {
  // Allocated once, so the posting thread and the handler agree on the id.
  static const int id = wxWindow::NewControlId();
  return id;
}

void PostMailOutcome(unsigned outcome) {
  wxAppConsole* app = wxTheApp;
  if (outcome == 0 || !app) return;
  // wxQueueEvent takes ownership of the heap event and may be called from the reaping thread.
  auto* event = new wxThreadEvent(wxEVT_THREAD, MailOutcomeEventId());
  event->SetInt(static_cast<int>(outcome));
  wxQueueEvent(app, event);
}

void ListenForMailOutcome() {
  static wxAppConsole* s_pListening = nullptr;
  // Binds once per application object, so repeated Sends do not add handlers that would show each
  // failure several times.
  if (!wxTheApp || s_pListening == wxTheApp) return;
  s_pListening = wxTheApp;
  wxTheApp->Bind(
      wxEVT_THREAD,
      [](wxThreadEvent& event) {
        qt40::MessageBoxId(static_cast<unsigned>(event.GetInt()), qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
      },
      MailOutcomeEventId());
}

}  // namespace

CQT40Doc::CQT40Doc() : m_MU50(TheChannelHost().Channel()) {
  using qt40::ui::WxCommandId;
  // A key reaches a command whether or not its menu entry is enabled; what
  // needs a project does nothing without one.
  const auto withProject = [this](void (CQT40Doc::*command)()) {
    return [this, command](wxCommandEvent&) {
      if (m_bProjectValid) (this->*command)();
    };
  };
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { NewFile(); }, WxCommandId(ID_FILE_NEW));
  Bind(wxEVT_MENU, withProject(&CQT40Doc::SaveCommand), WxCommandId(ID_FILE_SAVE));
  Bind(wxEVT_MENU, withProject(&CQT40Doc::SaveAsCommand), WxCommandId(ID_FILE_SAVE_AS));
  Bind(wxEVT_MENU, withProject(&CQT40Doc::SendMail), WxCommandId(ID_FILE_SEND_MAIL));
  Bind(wxEVT_MENU, withProject(&CQT40Doc::OnProjectDownload), WxCommandId(ID_DOWNLOAD));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnProjectUpload(); }, WxCommandId(ID_UPLOAD));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDeviceInfo(); }, WxCommandId(ID_INFO));
  for (int id : {ID_DOWNLOAD, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_SEND_MAIL})
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_bProjectValid != 0); },
         WxCommandId(id));
  // Upload and device info work without a project.
  for (int id : {ID_UPLOAD, ID_INFO})
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, WxCommandId(id));
}

void CQT40Doc::SaveCommand() { Save(); }
void CQT40Doc::SaveAsCommand() { SaveAs(); }

CQT40Doc::~CQT40Doc() = default;

bool CQT40Doc::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  m_MU50.ClearFileProject();
  // The project is emptied and marked invalid before the views initialise, so they show no
  // project.
  m_bProjectValid = 0;
  SendInitialUpdate();
  return true;
}

bool CQT40Doc::OnOpenDocument(const wxString& file) {
  if (!wxDocument::OnOpenDocument(file)) return false;
  SendInitialUpdate();
  return true;
}

std::string CQT40Doc::PathName() const {
  return GetDocumentSaved() ? GetFilename().utf8_string() : std::string();
}

wxWindow* CQT40Doc::Window() const { return GetDocumentWindow(); }

void CQT40Doc::SendInitialUpdate() {
  // A CQT40View gets its initial update; other views get an ordinary update with no hint.
  for (wxList::compatibility_iterator node = GetViews().GetFirst(); node; node = node->GetNext()) {
    auto* view = static_cast<wxView*>(node->GetData());
    if (auto* infoView = dynamic_cast<CQT40View*>(view)) infoView->OnInitialUpdate();
    else view->OnUpdate(nullptr, nullptr);
  }
}

void CQT40Doc::RefreshViews() { UpdateAllViews(); }

void CQT40Doc::ResetToNew() {
  OnNewDocument();
  // A fresh document must not ask to be saved.
  Modify(false);
}

void CQT40Doc::BindToFile(const wxString& path) {
  // The title first: the views tell the window about the new name.
  SetTitle(wxFileName(path).GetFullName());
  SetFilename(path, true);
  SetDocumentSaved(true);
  Modify(false);
}

bool CQT40Doc::OnSaveModified() {
  if (!IsModified()) return true;
  // An unsaved document is named by its title, a saved one by its file name without the folder.
  const std::string name =
      PathName().empty() ? GetTitle().utf8_string() : wxFileName(GetFilename()).GetFullName().utf8_string();
  const int answer = qt40::FrontEnd().MessageBox(
      qt40::FormatResText(qt40::LoadResString(IDS_ASK_TO_SAVE), name),
      qt40::MB_YESNOCANCEL | qt40::MB_ICONQUESTION);
  if (answer == qt40::IDCANCEL) return false;
  // Closing goes on only if the save succeeds; a failed or cancelled Save As keeps the document.
  if (answer == qt40::IDYES) return Save();
  return true;
}

bool CQT40Doc::NewFile() {
  if (!OnSaveModified()) return false;
  ResetToNew();
  return true;
}

bool CQT40Doc::OpenFile(const wxString& path) {
  // The file is this document's already: the application has asked about it.
  if (!PathName().empty() && GetFilename() == path) return true;
  if (!OnSaveModified()) return false;

  const std::string file = path.utf8_string();
  std::vector<uint8_t> bytes;
  // A read failure leaves the current project untouched.
  if (const unsigned failure = ReadProjectFileBytes(file, bytes); failure != 0) {
    ReportFileFailure(failure, file);
    return false;
  }
  // Marked modified while the project is replaced; BindToFile clears this on success, and
  // ResetToNew clears it on failure.
  Modify(true);
  const unsigned failure = ReadProjectBytes(bytes, m_MU50.m_fileProject, m_bProjectValid);
  if (failure != 0) {
    ReportFileFailure(failure, file);
    // Half a project must not pass for one: the document starts afresh.
    ResetToNew();
    return false;
  }
  BindToFile(path);
  if (wxDocManager* manager = GetDocumentManager()) manager->AddFileToHistory(path);
  SendInitialUpdate();
  return true;
}

// The framework's load path: a failed load empties the project and marks it invalid before
// reporting.
bool CQT40Doc::DoOpenDocument(const wxString& file) {
  const std::string path = file.utf8_string();
  const unsigned failure = LoadProjectFile(path, m_MU50.m_fileProject, m_bProjectValid);
  if (failure == 0) return true;
  m_MU50.ClearFileProject();
  m_bProjectValid = 0;
  ReportFileFailure(failure, path);
  return false;
}

bool CQT40Doc::DoSaveDocument(const wxString& file) {
  const std::string path = file.utf8_string();
  // Checked first, so a write-protected file is refused with the access-denied message instead of
  // being replaced.
  if (IsReadOnly(path)) {
    ReportFileFailure(qt40::FileErrorStringId(qt40::FileCause::AccessDenied), path);
    return false;
  }
  const unsigned failure = SaveProjectFile(path, m_MU50.m_fileProject, m_bProjectValid);
  if (failure == 0) return true;
  ReportFileFailure(failure, path);
  return false;
}

bool CQT40Doc::Save() {
  const std::string path = PathName();
  // Saves in place only while the file exists and is writable. A deleted or protected file falls
  // back to Save As, which proposes the old path.
  if (!path.empty() && ::access(path.c_str(), F_OK) == 0 && !IsReadOnly(path))
    return WriteTo(FromUtf8(path), false);
  return SaveAs();
}

bool CQT40Doc::SaveAs() {
  const std::string path = PathName();
  // An unsaved document titled Plant proposes Plant.bdg.
  const wxString proposed = path.empty() ? GetTitle() + "." + kExtension : FromUtf8(path);
  wxString chosen = AskFileName(true, proposed, Window());
  if (chosen.empty()) return false;
  // Only a name chosen in Save As enters the recent files list.
  return WriteTo(chosen, true);
}

bool CQT40Doc::WriteTo(const wxString& path, bool addToRecent) {
  if (!DoSaveDocument(path)) return false;
  BindToFile(path);
  if (addToRecent) {
    if (wxDocManager* manager = GetDocumentManager()) manager->AddFileToHistory(path);
  }
  return true;
}

void CQT40Doc::SendMail() {
  CMailAttachment attachment;
  if (const unsigned failure =
          attachment.Prepare(PathName(), GetTitle().utf8_string(), IsModified(), m_MU50.m_fileProject);
      failure != 0) {
    ReportFileFailure(failure, attachment.Path());
    return;
  }
  // The mail program reads the attachment whenever it likes, so the copy
  // stays (a later Send clears it once stale); the window goes on meanwhile.
  ListenForMailOutcome();
  const unsigned failure = StartMailTool(attachment.Path(), PostMailOutcome);
  if (failure == 0) {
    // The copy is kept only when the tool started; after a start failure the destructor removes
    // it.
    attachment.Keep();
    return;
  }
  qt40::MessageBoxId(failure, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
}

wxString CQT40Doc::AskFileName(bool forSave, const wxString& proposed, wxWindow* parent) {
  // An installed prompt replaces the dialog for both opening and saving.
  if (FileNamePrompt()) return FileNamePrompt()(forSave, proposed);
  const wxString title = FromUtf8(qt40::LoadResString(forSave ? IDS_SAVE_AS_TITLE : IDS_OPEN_TITLE));
  wxFileName name(proposed);
  long style = forSave ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  wxFileDialog dialog(parent, title, name.GetPath(), name.GetFullName(), FileFilter(), style);
  if (dialog.ShowModal() != wxID_OK) return wxString();
  wxFileName chosen(dialog.GetPath());
  // The default extension for a name typed without one, under either filter,
  // as the desktop's dialog does not add it.
  if (forSave && !chosen.HasExt()) {
    chosen.SetExt(kExtension);
    if (chosen.FileExists() &&
        qt40::FrontEnd().MessageBox(
            wxString::Format(_("File '%s' already exists, do you really want to overwrite it?"),
                             chosen.GetFullPath())
                .utf8_string(),
            qt40::MB_YESNO | qt40::MB_ICONEXCLAMATION) != qt40::IDYES)
      return wxString();
  }
  return chosen.GetFullPath();
}

void CQT40Doc::SetFileNamePrompt(CFileNamePrompt prompt) { FileNamePrompt() = std::move(prompt); }
