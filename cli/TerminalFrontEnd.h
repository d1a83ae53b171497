#pragma once
// The front end of the command-line tool: message boxes become lines on
// standard error, the login takes the password handed over at start (file or
// environment) or asks for it without echo on a terminal, and the status bar
// becomes one line with the step text and a progress bar, drawn only when
// standard error is a terminal.

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/FrontEnd.h"
#include "platform/ProgressPercent.h"

namespace qt40::cli {

// The progress line without the terminal controls: the step text, then a bar
// of width characters and the percentage (percent < 0: the step text alone).
std::string FormatProgressLine(const std::string& step, int percent, int width = 30);

// One step of a command: the step's own 0..100 % fill the band from..to of
// the whole command.
struct CProgressPhase {
  std::string step;  // the message pane's text of the step
  int from = 0;
  int to = 100;
};

struct CTerminalOptions {
  bool bProgress = false;           // draw the progress line (standard error is a terminal)
  bool bQuiet = false;              // --quiet: no success messages
  bool bAnswerYes = false;          // questions are answered Yes instead of No
  bool bSamePasswordOnly = false;   // the login's check box
  std::optional<std::string> password;  // from --password-file or QT40_PASSWORD
  bool bCanPrompt = false;          // standard input is a terminal
};

class CTerminalFrontEnd final : public CFrontEnd {
public:
  CTerminalFrontEnd(std::ostream& err, CTerminalOptions options);
  ~CTerminalFrontEnd() override;

  int MessageBox(const std::string& text, unsigned style) override;
  int Login(std::string& password, bool& samePasswordOnly) override;
  void SetPaneText(int paneId, const std::string& text) override;
  void DrawProgress(int paneId, short done, short total) override;

  // Where the login takes the password from, and its check box.
  void SetLoginSource(std::optional<std::string> password, bool canPrompt, bool samePasswordOnly);

  // A line of our own (trace, hints) that must not run into the progress line.
  void WriteLine(const std::string& text);
  // Removes the progress line (end of a command).
  void FinishProgress();
  // The steps of the command in their order: the line then shows one
  // percentage that only grows over the whole command instead of each
  // step's own.
  void SetPhases(std::vector<CProgressPhase> phases);
  // --quiet: success is told by the exit status alone.
  bool Quiet() const { return m_options.bQuiet; }

  // The login was asked again after the device refused a password.
  bool WrongPasswordGiven() const { return m_bWrongPassword; }
  // The login had no password to offer at all.
  bool PasswordMissing() const { return m_bPasswordMissing; }

  // Reads a line from standard input with echo off; false at end of input.
  static bool PromptPassword(std::ostream& err, std::string& password);

private:
  void ClearLineLocked();
  void DrawLineLocked();

  std::ostream& m_err;
  CTerminalOptions m_options;
  std::mutex m_mutex;
  std::string m_strStep;
  int m_nPercent = -1;
  std::vector<CProgressPhase> m_phases;
  int m_nPhase = -1;  // the phase the current step is, -1 before the first
  bool m_bLineShown = false;
  size_t m_nLineLength = 0;  // of the longest progress line drawn since the last clear
  int m_nLoginCalls = 0;
  bool m_bPrompted = false;
  bool m_bWrongPassword = false;
  bool m_bPasswordMissing = false;
};

}  // namespace qt40::cli
