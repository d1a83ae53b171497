/*
 * Runs the desktop program's application object inside the test process, with the toolkit started
 * only once per process. EnsureWxStarted sets up the watchdog, assert handler, event loop and log
 * target on first use. StartApp then stops any running instance, makes fresh temporary config and
 * program folders, rebuilds argv and calls OnInit. The file-scope globals hold the single
 * application object, whether it runs, the current program folder and the argument strings that
 * argv points into. PumpEvents drains queued calls, native events and idle handling, and the
 * helpers that act on windows call it afterwards.
 */
#include "tests/gui/AppHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/DocManager.h"
#include "app/MainFrame.h"
#include "app/QT40App.h"
#include "app/ui/CommandIds.h"
#include "document/QT40View.h"
#include "platform/ProgramPath.h"
#include "platform/SettingsStore.h"
#include "tests/support/BinDir.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace guitest {

using qt40test::BinDir;

namespace {

// Created once by EnsureWxStarted and reused for every start; g_running is true only between a
// successful OnInit and StopApp.
CQT40App* g_app = nullptr;
bool g_running = false;
// Kept to the end of the run: the program may still hold files in them.
std::vector<std::unique_ptr<qt40test::CTempFolder>> g_tempDirs;
std::string g_programDir;
// g_argv points into the strings of g_argStorage, so StartApp rebuilds g_argv each time
// g_argStorage is reassigned.
std::vector<std::string> g_argStorage;
std::vector<char*> g_argv;

// A test that leaves a modal window open must fail, not hang the run.
void StartWatchdog() {
  // Detached and never cancelled, so the 120 seconds cover the whole process from the first start,
  // not each test.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(120));
    std::fprintf(stderr, "gui test watchdog: still running after 120 s, aborting\n");
    std::abort();
  }).detach();
}

// A failed wx check is a test failure, never a dialog that waits.
void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_string().c_str(), line)
      << "wx check failed in " << func.utf8_string() << ": " << cond.utf8_string() << " "
      << msg.utf8_string();
}

void EnsureWxStarted() {
  if (g_app) return;
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "the window tests need a display (run them under xvfb-run)\n");
    std::exit(1);
  }
  StartWatchdog();
  wxSetAssertHandler(ReportAssert);
  g_app = new CQT40App;
  wxApp::SetInstance(g_app);
  // Static, so they outlive this call, since wxEntryStart takes argc by reference.
  static int argc = 1;
  static char name[] = "QT40_new";
  static char* argv[] = {name, nullptr};
  ASSERT_TRUE(wxEntryStart(argc, argv));
  // The toolkit's events (mapping, painting) flow only through an active loop.
  static wxGUIEventLoop loop;
  wxEventLoopBase::SetActive(&loop);
  // wx's own error messages go to the test output, not into boxes.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

}  // namespace

std::string MakeTempDir(const std::string& tag) {
  g_tempDirs.push_back(std::make_unique<qt40test::CTempFolder>("gui-" + tag));
  return g_tempDirs.back()->Path();
}

std::string ProgramDir() { return g_programDir; }

std::string SettingsFilePath() { return qt40::SettingsStore().FilePath(); }

CQT40App& StartApp(const CStartOptions& options) {
  StopApp();
  EnsureWxStarted();

  const std::string config = MakeTempDir("config");
  // Set before the settings store is reset, so this run's settings and the ini written below live
  // in this run's own folder.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  g_programDir = MakeTempDir("program");
  for (char letter : options.moduleLetters)
    fs::copy_file(BinDir() + "/QT40L2g.so", g_programDir + "/QT40L2" + letter + ".so");
  fs::create_symlink(BinDir() + "/QT40_new", g_programDir + "/QT40_new");
  qt40::SetProgramFilePath(g_programDir + "/QT40_new");
  qt40::SettingsStore().Reset();
  if (!options.settingsIni.empty()) {
    const fs::path ini = fs::path(config) / "Orvanto GmbH" / "QT40_new.ini";
    fs::create_directories(ini.parent_path());
    std::ofstream(ini) << options.settingsIni;
  }

  g_argStorage = {"QT40_new"};
  for (const auto& arg : options.args) g_argStorage.push_back(arg);
  g_argv.clear();
  for (auto& arg : g_argStorage) g_argv.push_back(arg.data());
  g_argv.push_back(nullptr);
  g_app->argc = static_cast<int>(g_argStorage.size());
  g_app->argv.Init(g_app->argc, g_argv.data());

  // Started before OnInit, so boxes shown during start-up are answered from the script.
  g_app->FrontEnd().StartScript();
  g_running = g_app->CallOnInit();
  EXPECT_TRUE(g_running) << "the application did not start";
  PumpEvents();
  return *g_app;
}

CQT40App& EnsureApp() {
  if (g_running) return *g_app;
  return StartApp();
}

void StopApp() {
  if (!g_running) return;
  g_running = false;
  // A forced close, then a pump, so the frame's close events are handled before OnExit runs.
  if (CMainFrame* frame = g_app->MainFrame()) frame->Close(true);
  PumpEvents();
  g_app->OnExit();
  g_app->SetTopWindow(nullptr);
  PumpEvents();
}

CMainFrame& Frame() { return *g_app->MainFrame(); }

CQT40View* View() {
  wxDocManager* manager = g_app->DocManager();
  wxDocument* doc = manager ? manager->GetCurrentDocument() : nullptr;
  return doc ? dynamic_cast<CQT40View*>(doc->GetFirstView()) : nullptr;
}

void SendCommand(int id) {
  wxCommandEvent event(wxEVT_MENU, qt40::ui::WxCommandId(static_cast<unsigned>(id)));
  event.SetEventObject(&Frame());
  Frame().GetEventHandler()->ProcessEvent(event);
  PumpEvents();
}

void PumpEvents() {
  // Several rounds, because handling one batch of events or idle work can queue more.
  for (int i = 0; i < 5; ++i) {
    g_app->ProcessPendingEvents();
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop) {
      while (loop->Pending()) loop->Dispatch();
    }
    g_app->ProcessIdle();
  }
}

void OnNextModal(std::function<void(wxDialog&)> action) {
  // The function captures its own shared pointer, so it can queue itself again at each CallAfter
  // until a shown modal dialog turns up.
  auto attempt = std::make_shared<std::function<void()>>();
  *attempt = [action, attempt] {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(window);
      if (dialog && dialog->IsModal() && dialog->IsShown()) {
        dialog->Raise();
        dialog->Update();
        // Lets UI events through, so the raised dialog is drawn before action runs.
        wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
        action(*dialog);
        return;
      }
    }
    wxTheApp->CallAfter(*attempt);  // not shown yet: try again at the next idle
  };
  wxTheApp->CallAfter(*attempt);
}

}  // namespace guitest
