/*
 * Records a successful download in the archive folder named by the archive settings. The device is
 * read back over the same channel into a local CMU50, and the read-back is compared with the
 * downloaded project. fleet::RecordDownload then stores the device's engineering with the
 * project's name and digest. During the read-back, a temporary front end answers the device's
 * first login with the project's password and passes every other call to the window's front end.
 * ArchiveDownload returns nothing when no folder is set; otherwise its result carries a text for
 * the user.
 */
#include "document/DownloadArchiving.h"

#include <sstream>
#include <vector>

#include <wx/intl.h>
#include <wx/utils.h>

#include "comm/Communication.h"
#include "fleet/ArchivePlace.h"
#include "fleet/ArchiveVersion.h"
#include "fleet/DownloadRecord.h"
#include "fleet/VerifyCompare.h"
#include "platform/FrontEnd.h"
#include "project/MU50.h"
#include "project/ProjectFileIo.h"
#include "project/UploadCommand.h"

using qt40::comm::CCommunication;
using qt40::comm::EOutcome;
using qt40::project::CMU50;
using qt40::project::CMU50Project;
using qt40::project::COutcome;
using qt40::project::CUploadCommand;

namespace {

// The device's engineering into memory only: neither the document nor a
// success message.
class CReadBack final : public CUploadCommand {
public:
  using CUploadCommand::CUploadCommand;

protected:
  COutcome RunUpload() override {
    wxBusyCursor wait;
    return CUploadCommand::RunUpload();
  }
  // Returning false declines the project for any document; ArchiveDownload then reads the
  // engineering from device.m_deviceProject.
  bool OnProjectTaken() override { return false; }
  void ShowSuccess(unsigned) override {}
};

// The window's front end, except that the device's login is first answered
// with the project's password: the download has just protected the device
// with it, so the user is asked only when the device refuses it.
class CProjectPasswordFrontEnd final : public qt40::CFrontEnd {
public:
  // The constructor installs this object as the thread's front end and keeps the previous one,
  // which the destructor restores, so the override lasts exactly as long as the object. The
  // password is offered only when the project has a nonzero password state and a nonempty
  // password.
  explicit CProjectPasswordFrontEnd(const CMU50Project& project)
      : m_window(qt40::FrontEnd()), m_project(project),
        m_bOffer(project.m_nPasswordState != 0 && !project.m_strProjectPassword.empty()),
        m_pBefore(qt40::SetThreadFrontEnd(this)) {}
  ~CProjectPasswordFrontEnd() override { qt40::SetThreadFrontEnd(m_pBefore); }
  CProjectPasswordFrontEnd(const CProjectPasswordFrontEnd&) = delete;
  CProjectPasswordFrontEnd& operator=(const CProjectPasswordFrontEnd&) = delete;

  int MessageBox(const std::string& text, unsigned style) override { return m_window.MessageBox(text, style); }
  int Login(std::string& password, bool& samePasswordOnly) override {
    if (!m_bOffer) return m_window.Login(password, samePasswordOnly);
    // Only the first login gets the project's password; once m_bOffer is cleared, a refused
    // password leads the next login to the window's own dialog instead of repeating it.
    m_bOffer = false;
    password = m_project.m_strProjectPassword;
    samePasswordOnly = m_project.m_bSamePasswordOnly != 0;
    return qt40::IDOK;
  }
  void SetPaneText(int paneId, const std::string& text) override { m_window.SetPaneText(paneId, text); }
  void DrawProgress(int paneId, short done, short total) override { m_window.DrawProgress(paneId, done, total); }

private:
  qt40::CFrontEnd& m_window;
  const CMU50Project& m_project;
  bool m_bOffer;
  qt40::CFrontEnd* m_pBefore;
};

// The SHA-256 of the file as saved; of the project's bytes as a save would
// write them when the file does not hold what was downloaded.
std::string ProjectDigest(const CDownloadedFile& file) {
  // An unsaved file passes an empty path, so the digest is taken from the project as a save would
  // write it.
  return qt40::fleet::ProjectDigest(file.bSaved ? file.strPath : std::string(), *file.project);
}

std::string Utf8(const wxString& text) { return text.utf8_string(); }

}  // namespace

// The settings are read again on each call; only an empty folder counts as unset.
bool ArchiveIsSet() { return !qt40::fleet::ReadArchiveSettings().strFolder.empty(); }

std::optional<CDownloadArchiving> ArchiveDownload(CCommunication& channel, const CDownloadedFile& file) {
  const qt40::fleet::CArchiveSettings settings = qt40::fleet::ReadArchiveSettings();
  if (settings.strFolder.empty()) return std::nullopt;
  CDownloadArchiving result;
  // The read-back fills this local device object, not the document's.
  CMU50 device(channel);
  COutcome outcome;
  {
    // The block ends with the read-back, so the window's front end is back in place before any
    // result is judged, even after a stop or a failure.
    CProjectPasswordFrontEnd login(*file.project);
    outcome = CReadBack(device).Run();
  }
  // A stop is checked first, because the Ok test below would otherwise report it as a failed
  // read-back.
  if (outcome.Kind() == EOutcome::Stopped) {
    result.strText = Utf8(_("The download was not recorded in the archive: the read-back was stopped."));
    return result;
  }
  if (!outcome.Ok()) {
    result.strText = Utf8(_("The download was not recorded in the archive: the device could not be read back, so "
                            "a later backup will report its engineering as an unexpected change."));
    return result;
  }
  qt40::fleet::CVerifyRules rules;
  rules.bTransmitAddress = file.bTransmitAddress;
  rules.bModbus = channel.ComType != 0;
  std::ostringstream differences;
  // WriteVerifyDiff returns true when it finds differences, so equal is its negation.
  const bool equal = !qt40::fleet::WriteVerifyDiff(differences, *file.project, device.m_deviceProject, rules);

  qt40::fleet::CDownloadRecordRequest request;
  request.strFolder = settings.strFolder;
  request.bStripPasswords = settings.bStripPasswords;
  request.strPush = settings.strPush;
  request.strPlace = qt40::fleet::ArchivePlace(channel.Port, channel.Address);
  // A document that has never been saved has no path and is named by its title.
  request.strProjectName = file.strPath.empty() ? file.strTitle : file.strPath;
  request.strProjectSha256 = ProjectDigest(file);
  request.bReadBackEqual = equal;
  const qt40::fleet::CDownloadRecord record = qt40::fleet::RecordDownload(request, device.m_deviceProject);
  const wxString place = wxString::FromUTF8(request.strPlace);
  switch (record.status) {
    case qt40::fleet::ERecordStatus::Recorded:
      result.bWarning = false;
      // The commit is cut to its first 12 characters; substr returns a shorter commit whole.
      result.strText = Utf8(wxString::Format(_("The download was recorded as version %s of %s."),
                                             wxString::FromUTF8(record.commit.substr(0, 12)), place));
      if (!equal)
        result.strText += ' ' + Utf8(_("The device's read-back differs from the project."));
      break;
    case qt40::fleet::ERecordStatus::NotPushed:
      // The version was recorded but not shared; the record's error text says why.
      result.strText = Utf8(wxString::Format(_("The download was recorded as version %s of %s, but not shared: %s."),
                                             wxString::FromUTF8(record.commit.substr(0, 12)), place,
                                             wxString::FromUTF8(record.error)));
      break;
    case qt40::fleet::ERecordStatus::NotRecorded:
      result.strText = Utf8(wxString::Format(_("The download was not recorded in the archive: %s."),
                                             wxString::FromUTF8(record.error)));
      break;
  }
  return result;
}
