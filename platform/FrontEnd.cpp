/*
 * Routes every message box, login question and status-bar update of the core to one CFrontEnd,
 * chosen on each call. The calling thread's own front end is used if one is set, else the
 * program-wide one, which starts out as a silent implementation.
 */
#include "platform/FrontEnd.h"

#include "platform/ResourceSource.h"

namespace qt40 {
namespace {

class CSilentFrontEnd final : public CFrontEnd {
public:
  int MessageBox(const std::string&, unsigned style) override {
    // Only the low four bits select the buttons, so MB_YESNOCANCEL | MB_ICONQUESTION (0x23) still
    // answers IDYES; every other style answers IDOK.
    return (style & 0x0F) == MB_YESNO || (style & 0x0F) == MB_YESNOCANCEL ? IDYES : IDOK;
  }
  int Login(std::string&, bool&) override { return IDCANCEL; }
  void SetPaneText(int, const std::string&) override {}
  void DrawProgress(int, short, short) override {}
};

CSilentFrontEnd g_silent;
CFrontEnd* g_frontEnd = &g_silent;
thread_local CFrontEnd* t_frontEnd = nullptr;

}  // namespace

CFrontEnd& FrontEnd() { return t_frontEnd ? *t_frontEnd : *g_frontEnd; }

CFrontEnd* SetFrontEnd(CFrontEnd* frontEnd) {
  // The silent instance is reported as nullptr, so it never leaves this file, and passing that
  // nullptr back restores it.
  CFrontEnd* previous = g_frontEnd == &g_silent ? nullptr : g_frontEnd;
  g_frontEnd = frontEnd ? frontEnd : &g_silent;
  return previous;
}

CFrontEnd* SetThreadFrontEnd(CFrontEnd* frontEnd) {
  CFrontEnd* previous = t_frontEnd;
  t_frontEnd = frontEnd;
  return previous;
}

int MessageBoxId(unsigned stringId, unsigned style) {
  return FrontEnd().MessageBox(LoadResString(stringId), style);
}

}  // namespace qt40

void StatusSetPaneText(int paneId, const std::string& text) {
  qt40::FrontEnd().SetPaneText(paneId, text);
}

void StatusSetPaneTextId(int paneId, unsigned stringId) {
  qt40::FrontEnd().SetPaneText(paneId, qt40::LoadResString(stringId));
}

void StatusDrawProgress(int paneId, short done, short total) {
  qt40::FrontEnd().DrawProgress(paneId, done, total);
}
