/*
 * Sets up wx once per test binary. A test application owns the channel, wx starts from a fixed
 * argv, the resource module is loaded from the programs' folder and made current, and settings go
 * to a temporary config home. Teardown undoes these steps in reverse. A listener gives each test a
 * fresh recording front end, reached through Script. The remaining helpers find the modal dialog
 * among the top-level windows and act on its controls by id, usually from an action WhenModal
 * posts to run inside the modal loop.
 */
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
#include "tests/support/BinDir.h"
#include "comm/Communication.h"
#include "document/ChannelHost.h"
#include "tests/support/Screenshot.h"

namespace doctest {
namespace {

// Owns the window's channel, as the program's application does.
class CTestApp : public wxApp, public CChannelHost {
public:
  // Returns true without creating a window; tests build the frames they need.
  bool OnInit() override { return true; }
  qt40::comm::CCommunication& Channel() override { return m_channel; }
  int16_t& DownloadAddress() override { return m_nDownloadAddress; }

private:
  qt40::comm::CCommunication m_channel;
  int16_t m_nDownloadAddress = 0;
};

CRecordingFrontEnd* g_script = nullptr;

// Starts wx once for the binary and makes the delivered module current.
class CWxEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // Static, so the arguments stay valid beyond this call for as long as wx runs.
    static int argc = 1;
    static char name[] = "doc_tests";
    static char* argv[] = {name, nullptr};
    // A failed wx check must fail the test, not wait for a click.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                          const wxString& cond, const wxString& msg) {
      ADD_FAILURE_AT(file.utf8_string().c_str(), line)
          << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
    });
    // The instance must be set before wxEntryStart, so wx initialises this application and not a
    // default one.
    wxApp::SetInstance(new CTestApp);
    ASSERT_TRUE(wxEntryStart(argc, argv));
    ASSERT_TRUE(wxTheApp->CallOnInit());
    m_module = qt40::CResourceModule::Load(qt40test::BinFile("QT40L2g.so"));
    ASSERT_NE(m_module, nullptr) << "the resource module is missing beside the programs";
    qt40::SetCurrentResourceModule(m_module.get());
    // Settings of the run stay in a folder of their own.
    m_config = std::make_unique<CTempFolder>("doc");
    setenv("XDG_CONFIG_HOME", m_config->Path().c_str(), 1);
  }
  void TearDown() override {
    // The module is unset before it is destroyed, so no current pointer is left dangling.
    qt40::SetCurrentResourceModule(nullptr);
    m_module.reset();
    m_config.reset();
    // OnExit runs before wxEntryCleanup, which deletes the application.
    wxTheApp->OnExit();
    wxEntryCleanup();
  }

private:
  std::unique_ptr<qt40::CResourceModule> m_module;
  std::unique_ptr<CTempFolder> m_config;
};

// Registered during static initialisation; gtest owns the environment and calls SetUp before the
// first test.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new CWxEnvironment);

// Installs a fresh recording front end for every test.
class CFrontEndListener : public ::testing::EmptyTestEventListener {
  // g_script points into the listener's front end, so Script() may be used only between
  // OnTestStart and OnTestEnd.
  void OnTestStart(const ::testing::TestInfo&) override {
    m_frontEnd = std::make_unique<CRecordingFrontEnd>();
    g_script = m_frontEnd.get();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    g_script = nullptr;
    m_frontEnd.reset();
  }
  std::unique_ptr<CRecordingFrontEnd> m_frontEnd;
};

const bool g_listener = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CFrontEndListener);
  return true;
}();

}  // namespace

CRecordingFrontEnd& Script() { return *g_script; }

// Returns the first modal wxDialog; other top-level windows are skipped.
wxWindow* ModalDialog() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<wxDialog*>(window);
    if (dialog && dialog->IsModal()) return dialog;
  }
  return nullptr;
}

void WhenModal(std::function<void(wxWindow*)> action) {
  // CallAfter queues the action until the event loop next handles pending events. Queued just
  // before DoModal, it runs inside the modal loop. If no modal dialog exists by then, a failure is
  // recorded and the action is not run.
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
  // The button event goes straight to the button's handler, as a click would deliver it.
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

void Choose(wxWindow* dialog, int id, int index) {
  auto* choice = dynamic_cast<wxChoice*>(dialog->FindWindow(id));
  ASSERT_NE(choice, nullptr) << "control " << id;
  // SetSelection alone sends no wxEVT_CHOICE, so the event is sent with the index to let handlers
  // react to the change.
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
  // wxCheckBox::SetValue sends no wxEVT_CHECKBOX; only code that reads the box later sees the
  // change.
  box->SetValue(ticked);
}

void SaveScreenshot(wxWindow* window, const std::string& name) {
  ASSERT_NE(window, nullptr) << name;
  EXPECT_TRUE(qt40test::SaveScreenshot(*window, name)) << name;
}

}  // namespace doctest
