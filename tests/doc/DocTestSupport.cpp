#include "DocTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/ResourceModule.h"
#include "platform/ResourceSource.h"

namespace doctest {
namespace {

class CTestApp : public wxApp {
public:
  bool OnInit() override { return true; }
};

CScriptedFrontEnd* g_script = nullptr;

std::string BinDir() {
  const char* dir = getenv("QT40_BIN_DIR");
  return dir ? dir : ".";
}

// Starts wx once for the binary and makes the delivered module current.
class CWxEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "doc_tests";
    static char* argv[] = {name, nullptr};
    // A failed wx check must fail the test, not wait for a click.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                          const wxString& cond, const wxString& msg) {
      ADD_FAILURE_AT(file.utf8_string().c_str(), line)
          << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
    });
    wxApp::SetInstance(new CTestApp);
    ASSERT_TRUE(wxEntryStart(argc, argv));
    ASSERT_TRUE(wxTheApp->CallOnInit());
    m_module = qt40::CResourceModule::Load(BinDir() + "/QT40L2g.so");
    ASSERT_NE(m_module, nullptr) << "the resource module is missing beside the programs";
    qt40::SetCurrentResourceModule(m_module.get());
    // Settings of the run stay in a folder of their own.
    m_config = std::make_unique<CTempFolder>();
    setenv("XDG_CONFIG_HOME", m_config->Path().c_str(), 1);
  }
  void TearDown() override {
    qt40::SetCurrentResourceModule(nullptr);
    m_module.reset();
    m_config.reset();
    wxTheApp->OnExit();
    wxEntryCleanup();
  }

private:
  std::unique_ptr<qt40::CResourceModule> m_module;
  std::unique_ptr<CTempFolder> m_config;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new CWxEnvironment);

// Installs a fresh scripted front end for every test.
class CFrontEndListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    m_frontEnd = std::make_unique<CScriptedFrontEnd>();
    g_script = m_frontEnd.get();
    qt40::SetFrontEnd(g_script);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    qt40::SetFrontEnd(nullptr);
    g_script = nullptr;
    m_frontEnd.reset();
  }
  std::unique_ptr<CScriptedFrontEnd> m_frontEnd;
};

const bool g_listener = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CFrontEndListener);
  return true;
}();

}  // namespace

int CScriptedFrontEnd::MessageBox(const std::string& text, unsigned style) {
  boxes.push_back({text, style});
  if (!answers.empty()) {
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  const unsigned buttons = style & 0x0F;
  return buttons == qt40::MB_YESNO || buttons == qt40::MB_YESNOCANCEL ? qt40::IDYES : qt40::IDOK;
}

int CScriptedFrontEnd::Login(std::string& password, bool& samePasswordOnly) {
  loginOffers.emplace_back(password, samePasswordOnly);
  if (logins.empty()) return qt40::IDCANCEL;
  const LoginStep step = logins.front();
  logins.pop_front();
  if (step.result == qt40::IDOK) {
    password = step.password;
    samePasswordOnly = step.samePasswordOnly;
  }
  return step.result;
}

void CScriptedFrontEnd::SetPaneText(int paneId, const std::string& text) {
  if (paneId == qt40::kMessagePane) messagePane = text;
  if (paneId == qt40::kProgressPane) progressPane = text;
}

CScriptedFrontEnd& Script() { return *g_script; }

wxWindow* ModalDialog() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<wxDialog*>(window);
    if (dialog && dialog->IsModal()) return dialog;
  }
  return nullptr;
}

void WhenModal(std::function<void(wxWindow*)> action) {
  wxTheApp->CallAfter([action = std::move(action)] {
    wxWindow* dialog = ModalDialog();
    if (!dialog) {
      ADD_FAILURE() << "no modal dialog is shown";
      return;
    }
    action(dialog);
  });
}

void Click(wxWindow* dialog, int id) {
  wxWindow* button = dialog->FindWindow(id);
  ASSERT_NE(button, nullptr) << "control " << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

void Choose(wxWindow* dialog, int id, int index) {
  auto* choice = dynamic_cast<wxChoice*>(dialog->FindWindow(id));
  ASSERT_NE(choice, nullptr) << "control " << id;
  choice->SetSelection(index);
  wxCommandEvent event(wxEVT_CHOICE, id);
  event.SetEventObject(choice);
  event.SetInt(index);
  choice->GetEventHandler()->ProcessEvent(event);
}

void Type(wxWindow* dialog, int id, const std::string& text) {
  auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
  ASSERT_NE(edit, nullptr) << "control " << id;
  edit->SetValue(wxString::FromUTF8(text.c_str()));
}

void Tick(wxWindow* dialog, int id, bool ticked) {
  auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(id));
  ASSERT_NE(box, nullptr) << "control " << id;
  box->SetValue(ticked);
}

void SaveScreenshot(wxWindow* window, const std::string& name) {
  // Let the window reach the screen before it is read back.
  for (int i = 0; i < 20; ++i) {
    window->Update();
    wxYield();
    wxMilliSleep(10);
  }
  const wxRect rect = window->GetScreenRect();
  const std::string folder = BinDir() + "/../screenshots";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/" + name + ".png";
  // The X server's own picture: a screen device context of the toolkit may
  // hand back what an earlier window left there.
  const std::string command = "import -window root -crop " + std::to_string(rect.width) + "x" +
                              std::to_string(rect.height) + "+" + std::to_string(rect.x) + "+" +
                              std::to_string(rect.y) + " +repage '" + file + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

CTempFolder::CTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qt40-doc-XXXXXX").string();
  if (mkdtemp(pattern.data())) m_strPath = pattern;
}

CTempFolder::~CTempFolder() {
  if (m_strPath.empty()) return;
  std::error_code ec;
  // A test may have made a folder read-only; give it back before removing.
  std::filesystem::permissions(m_strPath, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_strPath, ec);
}

}  // namespace doctest
