#pragma once
// The project document: one device record (file project and device project),
// the flags that say which of the two the info view may show, the project
// file with its commands (New, Open, Save, Save As, Send) and the three
// device commands (identity, upload, download).
//
// The one document object lives as long as the main window: New and Open
// replace its file project in place, so the device column survives them.

#include <functional>
#include <string>

#include <wx/docview.h>

#include "project/MU50.h"
#include "resources/QT40Ids.h"

using qt40::project::CMU50;

class CQT40Doc : public wxDocument {
public:
  CQT40Doc();
  ~CQT40Doc() override;

  CMU50 m_MU50;  // talks over the application's channel
  int m_bDeviceInfoValid = 0;  // the device project holds a read identity
  int m_bProjectValid = 0;     // the file project holds a project

  // A new, empty file project; the device column stays as it is.
  bool OnNewDocument() override;
  // The start-up's open of a file named on the command line.
  bool OnOpenDocument(const wxString& file) override;
  // The first fill of every view (after New, Open and a rebuilt view).
  void SendInitialUpdate();

  // The document's file; empty for a new document, whose name is only a title.
  std::string PathName() const;

  // New: the save question, then an empty project named "NEU". false when cancelled.
  bool NewFile();
  // Every open of a named file ends here: the save question, then the file is
  // read into this document. A file that cannot be opened leaves the document
  // as it was; a file that fails while it is read leaves a new document.
  // A file that is already this document's file is left alone (true).
  bool OpenFile(const wxString& path);
  // Save writes to the document's file when it exists and may be written,
  // else asks like Save As. Both write through a temporary file, so an
  // existing file is replaced only by complete content.
  bool Save() override;
  bool SaveAs() override;
  // Send: the project as one attachment of the desktop's mail program.
  void SendMail();
  // "Save changes to ...?" when modified; false when the user cancels or the
  // save fails.
  bool OnSaveModified() override;

  // Device commands, each after the communication parameters dialog.
  void OnDeviceInfo();
  void OnProjectUpload();
  void OnProjectDownload();
  // The upload of the Upload command over the channel as it is set, without
  // the parameters dialog: the line view has set it from a found device.
  void UploadOverChannel();

  // The file dialog of Open (forSave false) and Save As. Returns the chosen
  // path, empty when cancelled. Tests answer it through SetFileNamePrompt.
  static wxString AskFileName(bool forSave, const wxString& proposed, wxWindow* parent);
  using CFileNamePrompt = std::function<wxString(bool forSave, const wxString& proposed)>;
  static void SetFileNamePrompt(CFileNamePrompt prompt);

protected:
  bool DoOpenDocument(const wxString& file) override;
  bool DoSaveDocument(const wxString& file) override;

private:
  // The document's steps of the upload command.
  class CUploadSteps;
  class CDownloadSteps;

  // The message pane at a device command's end: "Ready", or what was stopped
  // (or how a download was recorded).
  void EndCommand(const std::string& stopped);
  std::string RecordDownload();
  void SaveCommand();
  void SaveAsCommand();
  bool WriteTo(const wxString& path, bool addToRecent);
  void BindToFile(const wxString& path);
  void ResetToNew();
  // Every view redraws from the document.
  void RefreshViews();
  wxWindow* Window() const;

  wxDECLARE_DYNAMIC_CLASS(CQT40Doc);
};
