/*
 * Implements the command-line front end: the engine's message boxes, login and status-pane calls
 * become writes to one error stream, with a single progress line redrawn in place through carriage
 * returns. Every public member takes m_mutex. Output that is not progress first clears the
 * progress line and then redraws it, through the Locked helpers that expect the lock to be held.
 * SetPhases maps each step's own percentage onto a band of the whole command: SetPaneText advances
 * the phase by matching step text, and DrawProgress scales into that band. Login offers the
 * handed-over password once, or else prompts with echo off through CEchoOff, which restores the
 * terminal on return and on SIGINT, SIGTERM or SIGHUP.
 */
#include "cli/TerminalFrontEnd.h"

#include <algorithm>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <array>
#include <cstdlib>
#include <iostream>

namespace qt40::cli {

std::string FormatProgressLine(const std::string& step, int percent, int width) {
  std::string line = step;
  // An empty step with no percent yields an empty line, which DrawLineLocked treats as "clear".
  if (percent < 0) return line;
  if (!line.empty()) line += ' ';
  // Width 30 at 50 % gives 15 '#' and 15 '.', then " 50%".
  int filled = width * percent / 100;
  line += '[';
  line.append(static_cast<size_t>(filled), '#');
  line.append(static_cast<size_t>(width - filled), '.');
  line += "] ";
  line += std::to_string(percent);
  line += '%';
  return line;
}

namespace {

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  // For "  ab \t", begin is 2 and end is 3, giving "ab"; blank or empty input returns "" above.
  return text.substr(begin, end - begin + 1);
}

// Echo off on standard input for its lifetime.
class CEchoOff {
public:
  CEchoOff() {
    // When standard input is no terminal, nothing is changed and the destructor finds nothing to
    // undo.
    if (tcgetattr(STDIN_FILENO, &m_saved) == 0) {
      termios quiet = m_saved;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      // ECHONL still echoes the Enter, so the next output starts on a new line.
      quiet.c_lflag |= ECHONL;
      // Stored in statics because a signal handler can reach no instance.
      g_echoSaved = m_saved;
      g_bEchoOff = 1;
      // The handlers go in before echo is switched off, so a signal at any point after that still
      // restores it.
      for (size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction restore {};
        restore.sa_handler = RestoreEchoAndEnd;
        sigemptyset(&restore.sa_mask);
        sigaction(kSignals[i], &restore, &m_previous[i]);
      }
      // TCSAFLUSH also discards input typed before the prompt.
      m_bActive = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
  }
  ~CEchoOff() {
    if (m_bActive) tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    // Previous handlers are put back only if this constructor installed them.
    if (!g_bEchoOff) return;
    g_bEchoOff = 0;
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &m_previous[i], nullptr);
  }
  CEchoOff(const CEchoOff&) = delete;
  CEchoOff& operator=(const CEchoOff&) = delete;

private:
  // Ctrl-C or a hang-up at the prompt must not leave the terminal without echo.
  static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
  static inline termios g_echoSaved{};
  static inline volatile sig_atomic_t g_bEchoOff = 0;
  // Restores echo, then re-raises with the default action so the process ends as the signal
  // normally would.
  static void RestoreEchoAndEnd(int signal) {
    if (g_bEchoOff) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_echoSaved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }

  termios m_saved{};
  bool m_bActive = false;
  std::array<struct sigaction, 3> m_previous{};
};

}  // namespace

CTerminalFrontEnd::CTerminalFrontEnd(std::ostream& err, CTerminalOptions options)
    : m_err(err), m_options(std::move(options)) {}

CTerminalFrontEnd::~CTerminalFrontEnd() { FinishProgress(); }

int CTerminalFrontEnd::MessageBox(const std::string& text, unsigned style) {
  std::lock_guard lock(m_mutex);
  ClearLineLocked();
  std::string shown = text;
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
  m_err << shown << '\n';
  int result = IDOK;
  // The low four bits choose the buttons; any other style returns IDOK.
  switch (style & 0x0F) {
    case MB_OKCANCEL:
      result = m_options.bAnswerYes ? IDOK : IDCANCEL;
      break;
    case MB_YESNO:
    case MB_YESNOCANCEL:
      result = m_options.bAnswerYes ? IDYES : IDNO;
      m_err << (m_options.bAnswerYes ? "(answered Yes)\n" : "(answered No; --yes answers Yes)\n");
      break;
    default:
      break;
  }
  m_err.flush();
  DrawLineLocked();
  return result;
}

void CTerminalFrontEnd::SetLoginSource(std::optional<std::string> password, bool canPrompt,
                                       bool samePasswordOnly) {
  std::lock_guard lock(m_mutex);
  m_options.password = std::move(password);
  m_options.bCanPrompt = canPrompt;
  m_options.bSamePasswordOnly = samePasswordOnly;
}

int CTerminalFrontEnd::Login(std::string& password, bool& samePasswordOnly) {
  std::string entered;
  {
    std::lock_guard lock(m_mutex);
    ClearLineLocked();
    ++m_nLoginCalls;
    // The procedure asks again only after the device refused the password.
    if (m_nLoginCalls > 1) m_bWrongPassword = true;
    // Trace: a handed-over password goes out on call 1; call 2 finds m_bPrompted false and
    // cancels. Without one, a terminal prompts on call 1 and on every later call.
    if (m_nLoginCalls == 1 && m_options.password) {
      entered = *m_options.password;
    } else if (m_options.bCanPrompt && (m_nLoginCalls == 1 || m_bPrompted)) {
      // A password that came from a file or the environment is not replaced
      // by a prompt: every wrong attempt puts the engineering at risk.
      m_bPrompted = true;
      m_err << "The engineering is password protected.\n";
      // End of input cancels the login.
      if (!PromptPassword(m_err, entered)) return IDCANCEL;
    } else {
      // Only the first call counts as "no password at all".
      if (m_nLoginCalls == 1) m_bPasswordMissing = true;
      return IDCANCEL;
    }
  }
  password = entered;
  samePasswordOnly = m_options.bSamePasswordOnly;
  return IDOK;
}

bool CTerminalFrontEnd::PromptPassword(std::ostream& err, std::string& password) {
  CEchoOff echoOff;
  err << "Password: " << std::flush;
  password.clear();
  char c = 0;
  for (;;) {
    // Reads byte by byte with read(), bypassing std::cin buffering; '\r' is dropped so CRLF input
    // works.
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') break;
    if (c != '\r') password += c;
  }
  return true;
}

void CTerminalFrontEnd::SetPhases(std::vector<CProgressPhase> phases) {
  std::lock_guard lock(m_mutex);
  // Trimmed the same way as the pane text, so the two compare equal.
  for (CProgressPhase& phase : phases) phase.step = Trimmed(phase.step);
  m_phases = std::move(phases);
  m_nPhase = -1;
}

void CTerminalFrontEnd::SetPaneText(int paneId, const std::string& text) {
  std::lock_guard lock(m_mutex);
  if (paneId == kMessagePane) {
    m_strStep = Trimmed(text);
    // The next phase of that text; a step the plan does not know, or one
    // that comes again, stays in the band of the phase before.
    for (size_t i = static_cast<size_t>(m_nPhase + 1); i < m_phases.size(); ++i)
      if (m_phases[i].step == m_strStep) {
        m_nPhase = static_cast<int>(i);
        break;
      }
  } else if (paneId == kProgressPane) {
    // An empty progress pane hides the bar, but only without phases, where it would otherwise jump
    // back.
    if (Trimmed(text).empty() && m_phases.empty()) m_nPercent = -1;
  } else {
    return;
  }
  DrawLineLocked();
}

void CTerminalFrontEnd::DrawProgress(int paneId, short done, short total) {
  if (paneId != kProgressPane) return;
  std::lock_guard lock(m_mutex);
  int percent = ComputeProgressPercent(done, total);
  if (!m_phases.empty()) {
    // Before any step matches, phase 0 is used. Band 20..60 at 50 % gives 20 + 40*50/100 = 40; max
    // keeps the shown percent from falling.
    const CProgressPhase& phase = m_phases[static_cast<size_t>(std::max(m_nPhase, 0))];
    percent = std::max(m_nPercent, phase.from + (phase.to - phase.from) * percent / 100);
  }
  // Unchanged percent and a visible line: no redraw.
  if (percent == m_nPercent && m_bLineShown) return;
  m_nPercent = percent;
  DrawLineLocked();
}

void CTerminalFrontEnd::WriteLine(const std::string& text) {
  std::lock_guard lock(m_mutex);
  ClearLineLocked();
  m_err << text << '\n';
  m_err.flush();
  DrawLineLocked();
}

void CTerminalFrontEnd::FinishProgress() {
  std::lock_guard lock(m_mutex);
  ClearLineLocked();
  m_strStep.clear();
  // With the command's phases the percentage goes on from here.
  if (m_phases.empty()) m_nPercent = -1;
}

// The line is overwritten with blanks, never with escape sequences, which a
// dumb terminal or a log file would show as they are.
void CTerminalFrontEnd::ClearLineLocked() {
  if (!m_bLineShown) return;
  m_err << '\r' << std::string(m_nLineLength, ' ') << '\r' << std::flush;
  m_bLineShown = false;
  m_nLineLength = 0;
}

void CTerminalFrontEnd::DrawLineLocked() {
  // With drawing off, m_bLineShown stays false, so clearing also does nothing.
  if (!m_options.bProgress) return;
  std::string line = FormatProgressLine(m_strStep, m_nPercent);
  if (line.empty()) {
    ClearLineLocked();
    return;
  }
  const size_t length = line.size();
  // Blanks cover leftovers: a 35-character line after a 40-character one gets 5 spaces.
  if (length < m_nLineLength) line.append(m_nLineLength - length, ' ');
  m_err << '\r' << line << std::flush;
  m_bLineShown = true;
  m_nLineLength = std::max(length, m_nLineLength);
}

}  // namespace qt40::cli
