#pragma once
// A window manager on the test display for the length of a test: a real
// desktop decorates windows once they are shown, which a bare X server never
// does, and sizes measured before that are off by the decorations.

#include <memory>
#include <string>

#include "tests/support/ChildProcess.h"

namespace guitest {

class CWindowManager {
public:
  // Starts openbox and waits until it manages the screen; without openbox
  // installed, or when it does not take the screen, nothing runs.
  CWindowManager();
  // Stops it: the windows are left undecorated for the tests that follow.
  ~CWindowManager();
  CWindowManager(const CWindowManager&) = delete;
  CWindowManager& operator=(const CWindowManager&) = delete;

  bool Running() const { return m_bRunning; }
  // Why it does not run; empty when it does.
  const std::string& Missing() const { return m_strMissing; }

private:
  std::unique_ptr<qt40test::CChildProcess> m_pProcess;
  bool m_bRunning = false;
  std::string m_strMissing;
};

}  // namespace guitest
