#pragma once
// The desktop program's front end: message boxes as the program's message
// dialog (the theme's icon beside the text), the status bar operations on the
// main window's status bar.
//
// Tests answer the message boxes from a script instead of showing them: while
// a script is active every box is recorded and answered with the next scripted
// button, or with its default button once the script has run out.

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "platform/FrontEnd.h"

class wxFrame;
class CMainStatusBar;

class CWxFrontEnd : public qt40::CFrontEnd {
public:
  int MessageBox(const std::string& text, unsigned style) override;
  // Shows the login dialog of the document layer.
  int Login(std::string& password, bool& samePasswordOnly) override;
  void SetPaneText(int paneId, const std::string& text) override;
  void DrawProgress(int paneId, short done, short total) override;

  struct CShownBox {
    std::string text;
    unsigned style = 0;
  };
  void StartScript(std::deque<int> answers = {});
  void StopScript();
  bool IsScripted() const { return m_bScripted; }
  const std::vector<CShownBox>& ShownBoxes() const { return m_shown; }
  void ClearShownBoxes() { m_shown.clear(); }

  // The button a box gives when the user just presses Enter.
  static int DefaultAnswer(unsigned style);

  // While a transfer the user may stop runs: the status bar operations let
  // keys and clicks through too (the transfer's own filter decides on them).
  void SetLiveInput(bool live) { m_bLiveInput = live; }

  // How often the bar was drawn, for tests and measurements.
  long ProgressDrawings() const { return m_nProgressDrawings; }

private:
  // The window system's turn: what changed is painted at once; at most every
  // 50 ms the pending events run (repaints, size changes, the window
  // manager's ping and, with live input, the user's keys and clicks).
  void LetWindowSystemThrough(bool changed);

  // What the progress pane shows now; an equal picture is not drawn again.
  struct CShownProgress {
    int index = -1;
    int width = 0;
    int height = 0;
    int percent = -1;
    int barWidth = -1;
    unsigned long face = 0;
    unsigned long ink = 0;
    friend bool operator==(const CShownProgress&, const CShownProgress&) = default;
  };
  CShownProgress m_xShownProgress;
  long m_nProgressDrawings = 0;
  bool m_bLiveInput = false;
  bool m_bYielding = false;
  std::chrono::steady_clock::time_point m_lastYield{};

  bool m_bScripted = false;
  std::deque<int> m_answers;
  std::vector<CShownBox> m_shown;
};

// The status bar of the application's main window; nullptr when there is none.
CMainStatusBar* FindMainStatusBar();
