// The document's file and device commands against real files and the
// in-process simulated device (port 9), with the parameters dialog driven
// as the user would and every message box answered from a script.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/docview.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "DocTestSupport.h"
#include "app/DocManager.h"
#include "app/ui/CommandIds.h"
#include "comm/Communication.h"
#include "document/QT40Doc.h"
#include "platform/ResourceSource.h"
#include "project/InfoFormat.h"
#include "project/ProjectFileIo.h"
#include "document/ChannelHost.h"
#include "fleet/ArchiveVersion.h"
#include "platform/SettingsStore.h"
#include "sim/InProcessDevice.h"
#include "tests/support/ChildProcess.h"

using namespace qt40::comm;
using namespace qt40::project;

using namespace doctest;

namespace {

// The channel the document talks over: the test application's.
CCommunication& Channel() { return TheChannelHost().Channel(); }

constexpr int kSimPortIndex = 8;  // "SIM/MU50" in the port list

// Counts the refreshes the document gives its views.
class CCountingView : public wxView {
public:
  void OnDraw(wxDC*) override {}
  // Each refresh the document sends counts once; OpenFailuresAndTheEmptyFile compares the count
  // before and after an open.
  void OnUpdate(wxView*, wxObject*) override { ++updates; }
  int updates = 0;
  wxDECLARE_DYNAMIC_CLASS(CCountingView);
};
wxIMPLEMENT_DYNAMIC_CLASS(CCountingView, wxView);

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Answers the next parameters dialog: OK on the simulated device, or Cancel.
void AnswerParameters(bool ok, int portIndex = kSimPortIndex) {
  WhenModal([ok, portIndex](wxWindow* dialog) {
    // Button 2 cancels and button 1 accepts; a portIndex of -1 leaves the port choice as the
    // dialog set it.
    if (!ok) return Click(dialog, 2);
    if (portIndex >= 0) Choose(dialog, 1016, portIndex);
    Type(dialog, 1000, "0");
    Click(dialog, 1);
  });
}

// Matches the exact text of any message box recorded in this test.
bool HasBox(const std::string& text) {
  for (const auto& box : Script().boxes)
    if (box.text == text) return true;
  return false;
}

class Document : public ::testing::Test {
protected:
  // Every test gets its own manager, with one template binding *.bdg to CQT40Doc and
  // CCountingView, and a new document. The shared channel is set to "SIM", address 0, 9600 baud
  // and ComType 0. The in-process device gets no password, 4 blocks and an empty request log.
  void SetUp() override {
    m_manager = std::make_unique<CDocManager>();
    new wxDocTemplate(m_manager.get(), "QT/MU50 Document", "*.bdg", wxString(), "bdg",
                      "QT/MU50.Document", "QT/MU50 Document", CLASSINFO(CQT40Doc),
                      CLASSINFO(CCountingView));
    m_manager->ApplyDocString(CDocString::Parse(qt40::LoadResString(128)));
    m_doc = static_cast<CQT40Doc*>(m_manager->CreateNewDocument());
    ASSERT_NE(m_doc, nullptr);
    // The template created this view with the document, so the first view is a CCountingView.
    m_view = static_cast<CCountingView*>(m_doc->GetFirstView());

    Channel().Port = "SIM";
    Channel().Address = 0;
    Channel().Baudrate = 9600;
    Channel().ComType = 0;
    mu50::InProcessDevice().SetPassword({});
    mu50::InProcessDevice().GenerateBlocks(4);
    mu50::InProcessDevice().ClearRequests();
    // The hook records what the document proposes and answers m_strChosen in place of a file
    // dialog.
    CQT40Doc::SetFileNamePrompt([this](bool, const wxString& proposed) {
      m_strProposed = proposed;
      return m_strChosen;
    });
  }
  void TearDown() override {
    // The hook captures this, so it is removed before the fixture goes away.
    CQT40Doc::SetFileNamePrompt(nullptr);
    if (m_doc) m_doc->Modify(false);
    m_manager->CloseDocuments(true);
    m_manager.reset();
  }

  // Puts a project into the document by an upload from the device.
  void Upload() {
    // Queued first, so the answer is waiting when the upload opens its modal parameters dialog.
    AnswerParameters(true);
    m_doc->OnProjectUpload();
    // A failing ASSERT returns only from Upload; the calling test goes on.
    ASSERT_EQ(m_doc->m_bProjectValid, 1);
  }

  std::unique_ptr<CDocManager> m_manager;
  CQT40Doc* m_doc = nullptr;
  CCountingView* m_view = nullptr;
  wxString m_strChosen;  // what the file dialog answers
  wxString m_strProposed;  // what it was offered
  CTempFolder m_folder;
};

// The event starts disabled, so it comes back enabled only if a handler of the document enables
// it.
bool Enabled(CQT40Doc* doc, unsigned id) {
  wxUpdateUIEvent event(qt40::ui::WxCommandId(id));
  event.Enable(false);
  doc->ProcessEvent(event);
  return event.GetEnabled();
}

TEST_F(Document, EnablingFollowsTheProject) {
  const unsigned needProject[] = {32773, 57603, 57604, 57612};
  EXPECT_EQ(m_doc->GetTitle(), "NEU");
  for (int id : needProject) EXPECT_FALSE(Enabled(m_doc, id)) << id;
  EXPECT_TRUE(Enabled(m_doc, 32774));
  EXPECT_TRUE(Enabled(m_doc, 32793));
  // Ctrl+S reaches the document even while nothing may be saved.
  m_strChosen = m_folder.File("nothing.bdg");
  // The save command reaches the document, but with no project it writes no file.
  wxCommandEvent save(wxEVT_MENU, qt40::ui::WxCommandId(57603));
  m_doc->ProcessEvent(save);
  EXPECT_FALSE(std::filesystem::exists(m_folder.File("nothing.bdg")));

  Upload();
  for (int id : needProject) EXPECT_TRUE(Enabled(m_doc, id)) << id;
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(Script().boxes.back().text, "The engineering was uploaded successfully from device.");
  EXPECT_EQ(Script().messagePane, "Ready");

  // Declining the save question lets NewFile drop the project while the device information stays
  // valid.
  Script().answers = {qt40::IDNO};  // save changes? no
  EXPECT_TRUE(m_doc->NewFile());
  for (int id : needProject) EXPECT_FALSE(Enabled(m_doc, id)) << id;
  EXPECT_EQ(m_doc->m_bDeviceInfoValid, 1) << "the device column survives New";
}

TEST_F(Document, MainWindowCommandsReachTheDocument) {
  // With the view active in the frame, the frame's UI and menu events reach the document: download
  // stays disabled with no project, and the info command opens the parameters dialog, which is
  // cancelled.
  wxDocParentFrame frame(m_manager.get(), nullptr, wxID_ANY, "main");
  m_view->SetFrame(&frame);
  m_manager->ActivateView(m_view, true);
  wxUpdateUIEvent download(qt40::ui::WxCommandId(32773));
  download.Enable(true);
  frame.ProcessWindowEvent(download);
  EXPECT_FALSE(download.GetEnabled());

  AnswerParameters(false);
  wxCommandEvent info(wxEVT_MENU, qt40::ui::WxCommandId(32793));
  frame.ProcessWindowEvent(info);
  EXPECT_EQ(Script().messagePane, "Ready");
  m_view->SetFrame(nullptr);
}

// For each command, a cancelled parameters dialog sends no request to the device, changes no flag
// and shows no message box.
TEST_F(Document, CancelledParametersDoNothing) {
  m_doc->m_bDeviceInfoValid = 1;
  const struct {
    const char* name;
    void (CQT40Doc::*command)();
  } commands[] = {{"info", &CQT40Doc::OnDeviceInfo},
                  {"upload", &CQT40Doc::OnProjectUpload},
                  {"download", &CQT40Doc::OnProjectDownload}};
  for (const auto& c : commands) {
    Script().messagePane.clear();
    AnswerParameters(false);
    (m_doc->*c.command)();
    EXPECT_TRUE(mu50::InProcessDevice().Requests().empty()) << c.name;
    EXPECT_EQ(m_doc->m_bDeviceInfoValid, 1) << c.name;
    EXPECT_EQ(m_doc->m_bProjectValid, 0) << c.name;
    EXPECT_FALSE(m_doc->IsModified()) << c.name;
    EXPECT_EQ(Script().messagePane, "Ready") << c.name;
    EXPECT_TRUE(Script().boxes.empty()) << c.name;
  }
}

TEST_F(Document, UploadThroughThePasswordThenSaveAsWritesTheFlag) {
  // The first login attempt fails with "wrong", the second succeeds with "secret". The second
  // offer shows the previous entry again.
  mu50::InProcessDevice().SetPassword({0, 3, 2, "secret"});
  Script().logins = {{true, "wrong", false}, {true, "secret", true}};
  Upload();
  EXPECT_TRUE(HasBox(qt40::LoadResString(62342)));
  ASSERT_EQ(Script().offers.size(), 2u);
  EXPECT_EQ(Script().offers[1].password, "wrong") << "the previous entry is offered again";
  EXPECT_EQ(FormatInfoColumn(m_doc->m_MU50.m_fileProject, true, true).password, "yes (equality)");
  EXPECT_TRUE(m_doc->IsModified());

  m_strChosen = m_folder.File("protected.bdg");
  ASSERT_TRUE(m_doc->Save()) << "without a file Save asks like Save As";
  EXPECT_EQ(m_strProposed, "NEU.bdg");
  // The length 14 keeps the zero bytes of the file header in the expected text.
  EXPECT_EQ(ReadBytes(m_folder.File("protected.bdg")).substr(0, 14),
            std::string("\x09QT40-V1.1\x01\x00\x00\x00", 14));
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_EQ(m_doc->GetTitle(), "protected.bdg");
  EXPECT_EQ(m_manager->GetFileHistory()->GetHistoryFile(0), m_folder.File("protected.bdg"));
}

// After the project is saved, the document is renewed and the file reopened. A later upload of 6
// blocks keeps that path, so Save writes there without asking, and rereading the file finds 6
// blocks.
TEST_F(Document, UploadIntoAnOpenedFileSavesToThatFile) {
  Upload();
  const std::string path = m_folder.File("plant.bdg");
  m_strChosen = path;
  ASSERT_TRUE(m_doc->SaveAs());
  Script().answers = {qt40::IDNO};
  ASSERT_TRUE(m_doc->NewFile());
  ASSERT_TRUE(m_doc->OpenFile(path));
  EXPECT_EQ(m_doc->PathName(), path);

  mu50::InProcessDevice().GenerateBlocks(6);
  Upload();
  EXPECT_EQ(m_doc->PathName(), path) << "the upload keeps the file";
  m_strChosen = m_folder.File("never-asked.bdg");
  ASSERT_TRUE(m_doc->Save());
  EXPECT_FALSE(std::filesystem::exists(m_folder.File("never-asked.bdg")));
  CMU50Project reread;
  int valid = 0;
  ASSERT_EQ(LoadProjectFile(path, reread, valid), 0u);
  EXPECT_EQ(reread.m_structure.size(), 6u);
}

TEST_F(Document, UnreachablePortHidesTheDeviceColumnOnlyForInfo) {
  m_doc->m_bDeviceInfoValid = 1;
  Channel().Port = "COM9";  // no list entry: the dialog writes -1
  // The info read over the unlisted port fails and hides the device column. A failing download
  // over the same port instead leaves the column valid.
  AnswerParameters(true, -1);
  m_doc->OnDeviceInfo();
  EXPECT_EQ(m_doc->m_bDeviceInfoValid, 0);
  EXPECT_FALSE(Script().boxes.empty()) << "the channel tells why";

  Channel().Port = "SIM";
  Upload();  // a project to download
  Channel().Port = "COM9";
  m_doc->m_bDeviceInfoValid = 0;
  AnswerParameters(true, -1);
  m_doc->OnProjectDownload();
  EXPECT_EQ(m_doc->m_bDeviceInfoValid, 1);
  EXPECT_EQ(Script().messagePane, "Ready");
}

// A passing fault on the first request: the identity read fails and tells
// so; the download is not started, since the type and password checks would
// judge a device of zeros.
TEST_F(Document, DownloadIsNotStartedWhenTheIdentityReadFails) {
  Upload();
  mu50::CServeOptions options = mu50::InProcessServeOptions();
  const mu50::CServeOptions before = options;
  // The fault's fields are set just for this download; the saved options are restored before any
  // check, so a failing expectation cannot leave the fault in place.
  options.fault = {mu50::FaultKind::NoAnswer, 1, 6, 1};
  mu50::SetInProcessServeOptions(options);
  mu50::InProcessDevice().ClearRequests();
  Script().boxes.clear();
  m_doc->m_bDeviceInfoValid = 0;
  AnswerParameters(true);
  m_doc->OnProjectDownload();
  mu50::SetInProcessServeOptions(before);

  EXPECT_FALSE(Script().boxes.empty()) << "the identity read tells why";
  EXPECT_FALSE(HasBox("The engineering was downloaded successfully to device."));
  const auto requests = mu50::InProcessDevice().Requests();
  // A request containing '=' is a write; none may reach the device.
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const std::string& request) { return request.find('=') != std::string::npos; }),
            0)
      << "the device was written to";
  EXPECT_EQ(m_doc->m_bDeviceInfoValid, 1);
  EXPECT_EQ(Script().messagePane, "Ready");
}

// With an archive in the settings, a download is kept as the device's
// version: the read-back, the saved file's SHA-256 and the outcome, as the
// real git program reads them.
TEST_F(Document, DownloadWithAnArchiveSetIsOnRecord) {
  // rfind(prefix, 0) == 0 tests whether the output starts with the prefix.
  if (qt40test::RunCommand("git --version 2>/dev/null").rfind("git version", 0) != 0)
    GTEST_SKIP() << "git is not installed: the archive is checked with the real git program";
  const std::string archive = m_folder.File("archive");
  ASSERT_TRUE(qt40::SettingsStore().WriteProfileString("Archive", "Folder", archive));
  // Its destructor clears the archive setting at scope end, also when an ASSERT leaves the test
  // early.
  struct CClearArchive {
    ~CClearArchive() { qt40::SettingsStore().WriteProfileString("Archive", "Folder", ""); }
  } clear;

  Upload();
  const std::string path = m_folder.File("plant.bdg");
  m_strChosen = path;
  ASSERT_TRUE(m_doc->SaveAs());
  const std::string bytes = ReadBytes(path);
  mu50::InProcessDevice().GenerateBlocks(6);  // the device holds something else until the download
  AnswerParameters(true);
  m_doc->OnProjectDownload();

  // The first commit message line names port, address and file; the body holds the saved file's
  // SHA-256 and the read-back result.
  const std::string log = qt40test::RunCommand("git -C '" + archive + "' log --format=%B 2>&1");
  EXPECT_EQ(log.rfind("download: SIM/0 from " + path + "\n", 0), 0u) << log;
  EXPECT_NE(log.find("Project-SHA-256: " + qt40::fleet::Sha256Hex(bytes.data(), bytes.size())), std::string::npos)
      << log;
  EXPECT_NE(log.find("Read-back: equal"), std::string::npos) << log;
  EXPECT_EQ(Script().messagePane.rfind("The download was recorded as version ", 0), 0u) << Script().messagePane;
  EXPECT_NE(Script().messagePane.find(" of SIM/0."), std::string::npos) << Script().messagePane;
  // One download made exactly one commit.
  EXPECT_EQ(qt40test::RunCommand("git -C '" + archive + "' rev-list --count HEAD"), "1\n");

  // A protected device is read back with the project's password, unasked.
  mu50::InProcessDevice().SetPassword({0, 3, 2, "secret"});
  Script().logins = {{true, "secret", true}};
  Upload();
  // An unchanged number of password offers shows the download used the project's password without
  // asking.
  const size_t offers = Script().offers.size();
  ASSERT_TRUE(m_doc->Save());
  AnswerParameters(true);
  m_doc->OnProjectDownload();
  EXPECT_EQ(Script().offers.size(), offers) << "the user was asked for the password";
  EXPECT_EQ(qt40test::RunCommand("git -C '" + archive + "' rev-list --count HEAD"), "2\n");
  EXPECT_EQ(Script().messagePane.rfind("The download was recorded as version ", 0), 0u) << Script().messagePane;

  // A folder that is not an archive: the download stands, a box says why it was not recorded.
  const std::string foreign = m_folder.File("foreign");
  // A fresh repository with no commits: the download succeeds, the same message shows in a box and
  // the status pane, and rev-list --all finds no commit.
  qt40test::RunCommand("git init -q '" + foreign + "'");
  ASSERT_TRUE(qt40::SettingsStore().WriteProfileString("Archive", "Folder", foreign));
  Script().boxes.clear();
  AnswerParameters(true);
  m_doc->OnProjectDownload();
  EXPECT_TRUE(HasBox("The engineering was downloaded successfully to device."));
  EXPECT_EQ(Script().messagePane.rfind("The download was not recorded in the archive: ", 0), 0u)
      << Script().messagePane;
  EXPECT_TRUE(HasBox(Script().messagePane));
  EXPECT_EQ(qt40test::RunCommand("git -C '" + foreign + "' rev-list --all --count"), "0\n");
}

TEST_F(Document, OpenFailuresAndTheEmptyFile) {
  Upload();
  const std::string good = m_folder.File("good.bdg");
  m_strChosen = good;
  ASSERT_TRUE(m_doc->SaveAs());
  const int updatesBefore = m_view->updates;

  // A foreign signature: the document starts afresh, the device column stays.
  const std::string foreign = m_folder.File("foreign.bdg");
  // A signature this program does not accept, padded with 40 zero bytes.
  WriteBytes(foreign, std::string("\x09QT40-V2.0", 10) + std::string(40, '\0'));
  EXPECT_FALSE(m_doc->OpenFile(foreign));
  EXPECT_EQ(Script().boxes.back().text, "Unexpected file format.");
  EXPECT_EQ(m_doc->GetTitle(), "NEU");
  EXPECT_EQ(m_doc->PathName(), "");
  EXPECT_EQ(m_doc->m_bProjectValid, 0);
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_EQ(m_doc->m_bDeviceInfoValid, 1);
  // The failed open still refreshed the views.
  EXPECT_GT(m_view->updates, updatesBefore);

  // A file that cannot be opened leaves everything as it was.
  ASSERT_TRUE(m_doc->OpenFile(good));
  m_doc->Modify(true);
  // Declining the save question lets the open go ahead; it then fails on the missing file and
  // changes nothing.
  Script().answers = {qt40::IDNO};
  const std::string missing = m_folder.File("missing.bdg");
  EXPECT_FALSE(m_doc->OpenFile(missing));
  EXPECT_EQ(Script().boxes.back().text, missing + " was not found.");
  EXPECT_EQ(m_doc->PathName(), good);
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(m_doc->m_bProjectValid, 1);

  // Cancel at the save question stops the open.
  Script().answers = {qt40::IDCANCEL};
  // Cancel at the save question stops the open before the file is read.
  EXPECT_FALSE(m_doc->OpenFile(foreign));
  EXPECT_EQ(Script().boxes.back().text, "Save changes to good.bdg?");
  EXPECT_EQ(Script().boxes.back().style, qt40::MB_YESNOCANCEL | qt40::MB_ICONQUESTION);
  EXPECT_EQ(m_doc->PathName(), good);

  // A 0-byte file: no message, the project stays, the name is the file's.
  const std::string empty = m_folder.File("empty.bdg");
  WriteBytes(empty, "");
  Script().boxes.clear();
  Script().answers = {qt40::IDNO};
  const size_t blocks = m_doc->m_MU50.m_fileProject.m_structure.size();
  EXPECT_TRUE(m_doc->OpenFile(empty));
  // Only the save question showed; the 0-byte file kept the project's blocks and took over the
  // path.
  ASSERT_EQ(Script().boxes.size(), 1u) << "only the save question";
  EXPECT_EQ(m_doc->PathName(), empty);
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_EQ(m_doc->m_bProjectValid, 1);
  EXPECT_EQ(m_doc->m_MU50.m_fileProject.m_structure.size(), blocks);
}

TEST_F(Document, FailedSaveLeavesTheOldFileAsItWas) {
  Upload();
  const std::string sub = m_folder.File("locked");
  std::filesystem::create_directory(sub);
  const std::string path = sub + "/plant.bdg";
  m_strChosen = path;
  ASSERT_TRUE(m_doc->SaveAs());
  const std::string before = ReadBytes(path);
  mu50::InProcessDevice().GenerateBlocks(7);
  Upload();

  // Root may write into a read-only folder; a file size limit stops anyone.
  if (geteuid() != 0) {
    // Non-root: a read-only folder makes the save fail with access denied. Root ignores those
    // permissions, so a 16-byte file size limit makes the write fail instead.
    chmod(sub.c_str(), 0555);
    EXPECT_FALSE(m_doc->Save());
    chmod(sub.c_str(), 0755);
    EXPECT_EQ(Script().boxes.back().text, "Access to " + path + " was denied.");
  } else {
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it turns
    // the overrun into a failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    tiny.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &tiny);
    EXPECT_FALSE(m_doc->Save());
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(Script().boxes.back().text, "Disk full while accessing " + path + ".");
  }
  // The old file keeps its bytes, the document stays modified, and the folder holds only that
  // file.
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub),
                          std::filesystem::directory_iterator()), 1)
      << "no temporary file left beside it";
}

TEST_F(Document, WriteProtectedFileIsNeverReplaced) {
  Upload();
  const std::string path = m_folder.File("protected.bdg");
  m_strChosen = path;
  ASSERT_TRUE(m_doc->SaveAs());
  const std::string before = ReadBytes(path);
  mu50::InProcessDevice().GenerateBlocks(7);
  Upload();
  // A read-only file makes Save propose the same path again; choosing it is refused and the file
  // stays as it was.
  chmod(path.c_str(), 0444);
  m_strProposed.clear();
  // Save asks for another name; choosing the protected file again is refused.
  EXPECT_FALSE(m_doc->Save());
  chmod(path.c_str(), 0644);
  EXPECT_EQ(m_strProposed, path);
  EXPECT_EQ(Script().boxes.back().text, "Access to " + path + " was denied.");
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(Document, SendAttachesACopyNamedAfterTheDocument) {
  Upload();
  CTempFolder tool;
  CTempFolder temp;
  const std::string record = tool.File("attached");
  // The script placed under PATH treats its second argument as the attachment: it copies the file
  // and writes its path beside the copy. TMPDIR sends the document's temporary copy into temp.
  std::ofstream(tool.File("xdg-email"))
      << "#!/bin/sh\n/bin/cp \"$2\" '" << record << "'\nprintf '%s' \"$2\" > '" << record << ".name'\n";
  chmod(tool.File("xdg-email").c_str(), 0755);
  const std::string oldPath = getenv("PATH");
  setenv("PATH", tool.Path().c_str(), 1);
  setenv("TMPDIR", temp.Path().c_str(), 1);
  m_doc->SendMail();
  setenv("PATH", oldPath.c_str(), 1);
  unsetenv("TMPDIR");
  // The tool runs on its own; the window does not wait for it.
  for (int i = 0; i < 400 && !std::filesystem::exists(record + ".name"); ++i) wxMilliSleep(25);

  // Up to 400 polls of 25 ms wait for the script's output; only the upload's box may have shown.
  EXPECT_TRUE(Script().boxes.size() == 1u) << "only the upload's message";
  EXPECT_EQ(std::filesystem::path(ReadBytes(record + ".name")).filename(), "NEU.bdg");
  std::vector<uint8_t> expected;
  int valid = 1;
  ASSERT_EQ(WriteProjectBytes(expected, m_doc->m_MU50.m_fileProject, valid), 0u);
  // The attachment holds exactly the bytes WriteProjectBytes produces for the project, and the
  // copy still exists after the script returned.
  EXPECT_EQ(ReadBytes(record), std::string(expected.begin(), expected.end()));
  // The mail program reads the copy after the tool has returned.
  EXPECT_EQ(ReadBytes(ReadBytes(record + ".name")), ReadBytes(record)) << "the copy stays";
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(m_doc->GetTitle(), "NEU");
}

// A tool that fails after the hand-over is told once it has ended, from the
// event queue.
TEST_F(Document, SendTellsAToolThatFailsLater) {
  Upload();
  CTempFolder tool;
  // The script sleeps 0.2 s and exits with 4. Pending events are processed while waiting, since
  // the failure is told from the event queue.
  std::ofstream(tool.File("xdg-email")) << "#!/bin/sh\n/bin/sleep 0.2\nexit 4\n";
  chmod(tool.File("xdg-email").c_str(), 0755);
  const std::string oldPath = getenv("PATH");
  setenv("PATH", tool.Path().c_str(), 1);
  m_doc->SendMail();
  setenv("PATH", oldPath.c_str(), 1);
  const size_t boxes = Script().boxes.size();
  for (int i = 0; i < 400 && Script().boxes.size() == boxes; ++i) {
    wxMilliSleep(25);
    wxTheApp->ProcessPendingEvents();
  }
  // Exactly one new box, the send failure, appears after the tool ends.
  ASSERT_EQ(Script().boxes.size(), boxes + 1);
  EXPECT_EQ(Script().boxes.back().text, "Send Mail failed to send message.");
}

}  // namespace
