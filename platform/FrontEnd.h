#pragma once
// The one small interface through which the core shows and asks things.
// The desktop program, the command-line tool and the tests each implement it;
// the core never knows which one is listening.

#include <string>

#include "resources/QT40Ids.h"

namespace qt40 {

// Message box styles and results, with the values the resource texts and the
// procedures were written against.
enum : unsigned {
  MB_OK = 0x0000,
  MB_OKCANCEL = 0x0001,
  MB_YESNOCANCEL = 0x0003,
  MB_YESNO = 0x0004,
  MB_ICONQUESTION = 0x0020,
  MB_ICONEXCLAMATION = 0x0030,
  MB_DEFBUTTON2 = 0x0100,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Status bar panes.
inline constexpr int kMessagePane = ID_PANE_MESSAGE;
inline constexpr int kProgressPane = ID_INDICATOR_PROGRESS;

class CFrontEnd {
public:
  virtual ~CFrontEnd() = default;

  // Shows a text (UTF-8) with the given MB_* style; returns the ID* button.
  virtual int MessageBox(const std::string& text, unsigned style) = 0;

  // The login question of a protected device. The caller keeps the two
  // entries across calls so that a repeated question offers them again.
  // Returns IDOK (entries updated) or IDCANCEL (entries untouched).
  virtual int Login(std::string& password, bool& samePasswordOnly) = 0;

  // Status bar sink: a pane's text, and the percentage bar of a pane.
  virtual void SetPaneText(int paneId, const std::string& text) = 0;
  virtual void DrawProgress(int paneId, short done, short total) = 0;
};

// The front end in use: the calling thread's own when it has set one, else
// the program's; a silent one (every box answers IDOK, the login IDCANCEL)
// until a front end installs itself.
CFrontEnd& FrontEnd();
// Installs a front end for the rest of the run (nullptr restores the silent one).
// Returns the one it replaces.
CFrontEnd* SetFrontEnd(CFrontEnd* frontEnd);
// Installs a front end for the calling thread only, so that a procedure run
// on a thread of its own reports to its own listener (nullptr: the program's
// front end again). Returns the one it replaces.
CFrontEnd* SetThreadFrontEnd(CFrontEnd* frontEnd);

// Shows a string of the current resource module by id.
int MessageBoxId(unsigned stringId, unsigned style = MB_OK | MB_ICONEXCLAMATION);

}  // namespace qt40

// The status bar operations keep their names; they forward to the front end.
void StatusSetPaneText(int paneId, const std::string& text);
void StatusSetPaneTextId(int paneId, unsigned stringId);
void StatusDrawProgress(int paneId, short done, short total);
