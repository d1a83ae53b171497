/*
 * Starts a window manager on the test X display for one test's lifetime, but only when its program
 * is executable and no other manager already owns the screen's WM_S selection. Otherwise it
 * records the reason in m_strMissing and starts nothing. After spawning the child, the constructor
 * polls that selection until it is owned, and the destructor stops only a child it started itself.
 */
#include "tests/gui/WindowManager.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include <X11/Xlib.h>

namespace guitest {
namespace {

constexpr const char* kOpenbox = "/usr/bin/openbox";

// A window manager holds the selection WM_S<screen> while it manages it.
bool ScreenIsManaged(Display* display) {
  const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
  const Atom selection = XInternAtom(display, name.c_str(), False);
  return XGetSelectionOwner(display, selection) != 0;
}

}  // namespace

CWindowManager::CWindowManager() {
  if (access(kOpenbox, X_OK) != 0) {
    m_strMissing = "openbox is not installed";
    return;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    m_strMissing = "no display";
    return;
  }
  if (ScreenIsManaged(display)) {
    m_strMissing = "another window manager runs";
  } else {
    m_pProcess = std::make_unique<qt40test::CChildProcess>(
        std::vector<std::string>{kOpenbox, "--sm-disable"});
    // Polls every 20 ms for up to ten seconds, and also gives up as soon as Started() turns false.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_pProcess->Started() && !ScreenIsManaged(display) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_bRunning = m_pProcess->Started() && ScreenIsManaged(display);
    if (!m_bRunning) {
      m_strMissing = "openbox did not take the screen";
      m_pProcess.reset();
    }
  }
  XCloseDisplay(display);
}

CWindowManager::~CWindowManager() {
  if (!m_pProcess) return;
  m_pProcess->Stop();
  // Its windows go with it; the next test finds a bare screen.
  m_pProcess.reset();
}

}  // namespace guitest
