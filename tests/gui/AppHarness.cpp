#include "tests/gui/AppHarness.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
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

namespace fs = std::filesystem;

namespace guitest {
namespace {

CQT40App* g_app = nullptr;
bool g_running = false;
std::vector<std::string> g_tempDirs;
std::string g_programDir;
std::vector<std::string> g_argStorage;
std::vector<char*> g_argv;

void RemoveTempDirs() {
  std::error_code ec;
  for (const auto& dir : g_tempDirs) fs::remove_all(dir, ec);
}

// A test that leaves a modal window open must fail, not hang the run.
void StartWatchdog() {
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
  std::atexit(RemoveTempDirs);
  StartWatchdog();
  wxSetAssertHandler(ReportAssert);
  g_app = new CQT40App;
  wxApp::SetInstance(g_app);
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

std::string BinDir() {
  const char* dir = std::getenv("QT40_BIN_DIR");
  return dir ? dir : fs::current_path().string();
}

std::string MakeTempDir(const std::string& tag) {
  std::string pattern = (fs::temp_directory_path() / ("qt40gui-" + tag + "-XXXXXX")).string();
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  g_tempDirs.push_back(pattern);
  return pattern;
}

std::string ProgramDir() { return g_programDir; }

std::string SettingsFilePath() { return qt40::SettingsStore().FilePath(); }

CQT40App& StartApp(const CStartOptions& options) {
  StopApp();
  EnsureWxStarted();

  const std::string config = MakeTempDir("config");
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
  auto attempt = std::make_shared<std::function<void()>>();
  *attempt = [action, attempt] {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(window);
      if (dialog && dialog->IsModal() && dialog->IsShown()) {
        dialog->Raise();
        dialog->Update();
        wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
        action(*dialog);
        return;
      }
    }
    wxTheApp->CallAfter(*attempt);  // not shown yet: try again at the next idle
  };
  wxTheApp->CallAfter(*attempt);
}

// The window is drawn by the toolkit into an image of its own (the screen
// may still hold other windows' pixels when no event loop has run).
bool SaveScreenshot(wxWindow& window, const std::string& name) {
  const fs::path dir = fs::path(BinDir()).parent_path() / "screenshots";
  std::error_code ec;
  fs::create_directories(dir, ec);
  using SurfaceCreate = void* (*)(int, int, int);
  using CairoCreate = void* (*)(void*);
  using WidgetDraw = void (*)(void*, void*);
  using WritePng = int (*)(void*, const char*);
  using Destroy = void (*)(void*);
  auto surfaceCreate = reinterpret_cast<SurfaceCreate>(dlsym(RTLD_DEFAULT, "cairo_image_surface_create"));
  auto cairoCreate = reinterpret_cast<CairoCreate>(dlsym(RTLD_DEFAULT, "cairo_create"));
  auto widgetDraw = reinterpret_cast<WidgetDraw>(dlsym(RTLD_DEFAULT, "gtk_widget_draw"));
  auto writePng = reinterpret_cast<WritePng>(dlsym(RTLD_DEFAULT, "cairo_surface_write_to_png"));
  auto cairoDestroy = reinterpret_cast<Destroy>(dlsym(RTLD_DEFAULT, "cairo_destroy"));
  auto surfaceDestroy = reinterpret_cast<Destroy>(dlsym(RTLD_DEFAULT, "cairo_surface_destroy"));
  if (!surfaceCreate || !cairoCreate || !widgetDraw || !writePng || !cairoDestroy || !surfaceDestroy)
    return false;
  PumpEvents();
  const wxSize size = window.GetClientSize();
  if (size.x <= 0 || size.y <= 0) return false;
  if (!dynamic_cast<wxDialog*>(&window)) {
    // A frame is read back from the screen once it has painted itself.
    window.Raise();
    window.Refresh();
    window.Update();
    for (int i = 0; i < 20; ++i) {
      PumpEvents();
      wxMilliSleep(10);
    }
    const wxRect rect = window.GetScreenRect();
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
      wxScreenDC screen;
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    return bitmap.SaveFile((dir / (name + ".png")).string(), wxBITMAP_TYPE_PNG);
  }
  constexpr int kCairoFormatRgb24 = 1;
  void* surface = surfaceCreate(kCairoFormatRgb24, size.x, size.y);
  void* cr = cairoCreate(surface);
  widgetDraw(window.GetHandle(), cr);
  cairoDestroy(cr);
  const int status = writePng(surface, (dir / (name + ".png")).string().c_str());
  surfaceDestroy(surface);
  return status == 0;
}

}  // namespace guitest
