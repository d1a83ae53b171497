/*
 * Saves a PNG picture of a wx window into a screenshots folder beside the binary directory.
 * SaveScreenshot first lets pending events run and gives up on a window with no client area.
 * Ordinary windows are raised, repainted and then copied from the screen. Dialogs are drawn by GTK
 * straight into a cairo image, using functions looked up at run time among the libraries already
 * loaded.
 */
#include "tests/support/Screenshot.h"

#include <dlfcn.h>

#include <filesystem>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "tests/support/BinDir.h"

namespace fs = std::filesystem;

namespace qt40test {
namespace {

void PumpEvents() {
  // Five rounds, because handling one event can post further events or idle work for the next
  // round.
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
      while (loop->Pending()) loop->Dispatch();
    }
    wxTheApp->ProcessIdle();
  }
}

// A frame is read back from the screen once it has painted itself.
bool SaveFromScreen(wxWindow& window, const std::string& file) {
  window.Raise();
  window.Refresh();
  window.Update();
  // About 20 × 10 ms of sleep, with events pumped in between, gives the window time to appear and
  // paint before its pixels are copied.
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
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  return bitmap.SaveFile(file, wxBITMAP_TYPE_PNG);
}

// A dialog is drawn by the toolkit into an image of its own: over a modal
// loop the screen may still hold other windows' pixels.
bool SaveDrawn(wxWindow& window, const wxSize& size, const std::string& file) {
  using SurfaceCreate = void* (*)(int, int, int);
  using CairoCreate = void* (*)(void*);
  using WidgetDraw = void (*)(void*, void*);
  using WritePng = int (*)(void*, const char*);
  using Destroy = void (*)(void*);
  // RTLD_DEFAULT searches the libraries already in the process, so nothing is loaded here. If any
  // one symbol is missing, the function returns false without drawing.
  auto surfaceCreate = reinterpret_cast<SurfaceCreate>(dlsym(RTLD_DEFAULT, "cairo_image_surface_create"));
  auto cairoCreate = reinterpret_cast<CairoCreate>(dlsym(RTLD_DEFAULT, "cairo_create"));
  auto widgetDraw = reinterpret_cast<WidgetDraw>(dlsym(RTLD_DEFAULT, "gtk_widget_draw"));
  auto writePng = reinterpret_cast<WritePng>(dlsym(RTLD_DEFAULT, "cairo_surface_write_to_png"));
  auto cairoDestroy = reinterpret_cast<Destroy>(dlsym(RTLD_DEFAULT, "cairo_destroy"));
  auto surfaceDestroy = reinterpret_cast<Destroy>(dlsym(RTLD_DEFAULT, "cairo_surface_destroy"));
  if (!surfaceCreate || !cairoCreate || !widgetDraw || !writePng || !cairoDestroy || !surfaceDestroy)
    return false;
  constexpr int kCairoFormatRgb24 = 1;
  void* surface = surfaceCreate(kCairoFormatRgb24, size.x, size.y);
  void* cr = cairoCreate(surface);
  // The window's native handle is passed as the GTK widget that paints itself into the cairo
  // context.
  widgetDraw(window.GetHandle(), cr);
  cairoDestroy(cr);
  const int status = writePng(surface, file.c_str());
  surfaceDestroy(surface);
  // cairo reports a successful PNG write as status 0.
  return status == 0;
}

}  // namespace

bool SaveScreenshot(wxWindow& window, const std::string& name) {
  // Errors from creating the folder are ignored here and only show up as a failed save.
  const fs::path dir = fs::path(BinDir()).parent_path() / "screenshots";
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string file = (dir / (name + ".png")).string();
  PumpEvents();
  const wxSize size = window.GetClientSize();
  if (size.x <= 0 || size.y <= 0) return false;
  // Only wxDialog windows take the drawn path; every other window is copied from the screen.
  if (!dynamic_cast<wxDialog*>(&window)) return SaveFromScreen(window, file);
  return SaveDrawn(window, size, file);
}

}  // namespace qt40test
