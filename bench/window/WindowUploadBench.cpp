// The same paced upload through the window and through qt40, in turns: the
// built-in device with the same options (QT40_SIM_OPTIONS) serves both, the
// window's upload runs in this process from the parameters dialog's OK to
// the success message, qt40's as a whole process. Prints each turn, the
// medians, the ratio window / qt40 and the progress bar drawings per upload.
//
// usage: xvfb-run -a build/bench/bench_window_upload [--turns N] [--blocks N] [--baud N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/event.h>

#include "app/MainFrame.h"
#include "app/QT40App.h"
#include "app/ui/WinStyles.h"
#include "document/QT40Doc.h"
#include "document/QT40View.h"
#include "platform/FrontEnd.h"
#include "tests/gui/AppHarness.h"
#include "tests/support/BinDir.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The program's front end, with the time of the first box (the success message).
class CTimingFrontEnd : public qt40::CFrontEnd {
public:
  explicit CTimingFrontEnd(qt40::CFrontEnd& inner) : m_inner(inner) {}
  int MessageBox(const std::string& text, unsigned style) override {
    if (m_ended == Clock::time_point{}) m_ended = Clock::now();
    m_strBox = text;
    return m_inner.MessageBox(text, style);
  }
  int Login(std::string& password, bool& same) override { return m_inner.Login(password, same); }
  void SetPaneText(int paneId, const std::string& text) override { m_inner.SetPaneText(paneId, text); }
  void DrawProgress(int paneId, short done, short total) override { m_inner.DrawProgress(paneId, done, total); }

  Clock::time_point m_started{};
  Clock::time_point m_ended{};
  std::string m_strBox;

private:
  qt40::CFrontEnd& m_inner;
};

double WindowUpload(long& drawings) {
  CTimingFrontEnd timing(TheApp().FrontEnd());
  guitest::OnNextModal([&timing](wxDialog& dialog) {
    wxCommandEvent click(wxEVT_BUTTON, qt40::ui::kIdOk);
    timing.m_started = Clock::now();
    dialog.GetEventHandler()->ProcessEvent(click);
  });
  const long before = TheApp().FrontEnd().ProgressDrawings();
  qt40::CFrontEnd* old = qt40::SetFrontEnd(&timing);
  guitest::SendCommand(ID_UPLOAD);
  qt40::SetFrontEnd(old);
  drawings = TheApp().FrontEnd().ProgressDrawings() - before;
  if (guitest::View()) guitest::View()->GetDocument()->Modify(false);
  if (timing.m_strBox.find("success") == std::string::npos) {
    std::fprintf(stderr, "the window's upload failed: %s\n", timing.m_strBox.c_str());
    std::exit(1);
  }
  return Seconds(timing.m_ended - timing.m_started);
}

double CliUpload(const std::string& qt40, const std::string& file) {
  const std::string command = "'" + qt40 + "' upload --port SIM --force -q '" + file + "' </dev/null >/dev/null";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "qt40 upload failed\n");
    std::exit(1);
  }
  return Seconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  // The window harness gives up after 120 s: the default turns fit well
  // inside on a quiet machine (about 6 s an upload).
  int turns = 4;
  int blocks = 20;
  int baud = 9600;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (option == "--turns") turns = std::max(value, 1);
    else if (option == "--blocks") blocks = std::max(value, 1);
    else if (option == "--baud") baud = std::max(value, 300);
  }
  const std::string simOptions =
      "--pace --baud " + std::to_string(baud) + " --blocks " + std::to_string(blocks);
  setenv("QT40_SIM_OPTIONS", simOptions.c_str(), 1);
  // The built programs, beside which the window's module lies.
  const std::string bin = std::getenv("QT40_BIN_DIR") ? std::getenv("QT40_BIN_DIR") : std::string(BENCH_BIN_DIR);
  setenv("QT40_BIN_DIR", bin.c_str(), 1);
  const std::string qt40 = bin + "/qt40";
  const std::string file = guitest::MakeTempDir("bench") + "/upload.bdg";

  guitest::StartApp({.settingsIni = "[Settings]\nComPort=9\nBaudrate=" + std::to_string(baud) + "\n"});
  std::printf("paced upload, %d blocks at %d Bd (QT40_SIM_OPTIONS=\"%s\"), %d turns\n", blocks, baud,
              simOptions.c_str(), turns);
  std::vector<double> window, cli;
  long drawings = 0;
  for (int turn = 0; turn < turns; ++turn) {
    // Who goes first changes from turn to turn.
    if (turn % 2) cli.push_back(CliUpload(qt40, file));
    window.push_back(WindowUpload(drawings));
    if (turn % 2 == 0) cli.push_back(CliUpload(qt40, file));
    std::printf("turn %d: window %.3f s, qt40 %.3f s\n", turn + 1, window.back(), cli.back());
    std::fflush(stdout);
  }
  guitest::StopApp();
  const double w = Median(window);
  const double c = Median(cli);
  std::printf("median: window %.3f s, qt40 %.3f s\n", w, c);
  std::printf("progress bar drawings per window upload: %ld\n", drawings);
  std::printf("ratio window / qt40: %.3f\n", w / c);
  return 0;
}
