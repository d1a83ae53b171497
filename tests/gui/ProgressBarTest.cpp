// The percentage bar of the status bar: its numbers, its picture and the
// status bar operations that put texts and bars into the panes.
#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/settings.h>

#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/QT40App.h"
#include "app/ProgressBar.h"
#include "platform/FrontEnd.h"
#include "tests/gui/AppHarness.h"

using namespace guitest;

namespace {

struct CProgressCase {
  short done;
  short total;
  int percent;
  int barWidth;  // of a 100-pixel pane
};

TEST(ProgressBar, PercentAndBarWidthRoundHalvesAwayFromZero) {
  const CProgressCase cases[] = {
      {0, 200, 0, 0},     {1, 200, 1, 1},      // 0.5 rounds up, for the text and the bar
      {200, 200, 100, 100}, {300, 200, 100, 150},  // the text is limited, the bar is not
      {5, 0, 0, 0},                               // no total: nothing done
      {-10, 200, 0, -5},                          // negative: 0 % and no bar
      {3, 8, 38, 38},     {-3, -8, 38, 38},
      {32767, 32767, 100, 100},
  };
  for (const auto& c : cases) {
    const CProgressGeometry g = ComputeProgress(100, c.done, c.total);
    EXPECT_EQ(g.nPercent, c.percent) << c.done << " of " << c.total;
    EXPECT_EQ(g.nBarWidth, c.barWidth) << c.done << " of " << c.total;
  }
  EXPECT_EQ(DivideRounded(-1, 2), -1);
  EXPECT_EQ(DivideRounded(-3, 2), -2);
  EXPECT_EQ(DivideRounded(7, -2), -4);
}

// The bottom row lies below the percentage text: there only the bar shows.
std::vector<bool> FilledColumns(short done, short total, int width) {
  EnsureApp();  // a display connection for the drawing
  const wxColour face(200, 200, 200);
  const wxColour ink(0, 0, 128);
  const wxImage image =
      DrawProgressBitmap(wxSize(width, 30), done, total, face, ink).ConvertToImage();
  std::vector<bool> filled;
  for (int x = 0; x < width; ++x) {
    const wxColour px(image.GetRed(x, 29), image.GetGreen(x, 29), image.GetBlue(x, 29));
    EXPECT_TRUE(px == face || px == ink) << "x " << x;
    filled.push_back(px == ink);
  }
  return filled;
}

TEST(ProgressBar, BitmapFillsTheBarInTheTextColour) {
  struct {
    short done, total;
    int filled;
  } const cases[] = {{0, 200, 0}, {1, 200, 1}, {100, 200, 50}, {200, 200, 100},
                     {300, 200, 100}, {7, 0, 0}, {-20, 200, 0}};
  for (const auto& c : cases) {
    const std::vector<bool> filled = FilledColumns(c.done, c.total, 100);
    for (int x = 0; x < 100; ++x)
      EXPECT_EQ(filled[x], x < c.filled) << c.done << " of " << c.total << " at x " << x;
  }
}

TEST(ProgressBar, PercentageTextIsDrawnCentredAtTheTop) {
  EnsureApp();
  const wxColour face(255, 255, 255);
  const wxColour ink(0, 0, 0);
  const wxImage image = DrawProgressBitmap(wxSize(120, 30), 0, 200, face, ink).ConvertToImage();
  int left = 120, right = -1, bottom = -1;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x)
      if (image.GetRed(x, y) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "no text drawn";
  EXPECT_LT(bottom, 29);
  EXPECT_LE(std::abs((left + right) / 2 - 60), 3);
}

TEST(StatusBar, OperationsWriteIntoThePanesOfTheMainWindow) {
  StartApp();
  CMainStatusBar* bar = Frame().StatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetId(), kStatusBarId);
  ASSERT_EQ(bar->GetFieldsCount(), 2);
  EXPECT_EQ(bar->PaneId(0), 0);
  EXPECT_EQ(bar->PaneId(1), ID_INDICATOR_PROGRESS);

  StatusSetPaneTextId(qt40::kMessagePane, 62356);
  EXPECT_EQ(bar->GetStatusText(0), "Upload structure...");
  StatusSetPaneText(62338, "lost");  // no such pane
  EXPECT_EQ(bar->GetStatusText(0), "Upload structure...");
  EXPECT_NE(bar->GetStatusText(1), "lost");
  StatusSetPaneTextId(qt40::kMessagePane, 65000);  // a string the module lacks
  EXPECT_EQ(bar->GetStatusText(0), "");

  StatusDrawProgress(qt40::kProgressPane, 50, 200);
  EXPECT_TRUE(bar->HasPaneBitmap(1));
  EXPECT_EQ(bar->GetStatusText(1), "  ");
  // Idle blanks the pane again.
  PumpEvents();
  EXPECT_EQ(bar->GetStatusText(1), " ");
  EXPECT_FALSE(bar->HasPaneBitmap(1));
  StopApp();
}

// A transfer calls the bar on every step; it is drawn again only when its
// picture would change, or when the pane no longer shows it.
TEST(StatusBar, TheBarIsDrawnOnlyWhenItsPictureChanges) {
  StartApp();
  CMainStatusBar* bar = Frame().StatusBar();
  const long start = TheApp().FrontEnd().ProgressDrawings();
  const auto drawnSince = [&] { return TheApp().FrontEnd().ProgressDrawings() - start; };
  const int width = bar->PaneInnerRect(1).width;
  ASSERT_GT(width, 10);
  struct {
    short done, total;
    long drawn;  // drawings since the start, after this call
  } const steps[] = {
      {50, 200, 1},
      {50, 200, 1},   // the same picture
      {51, 200, 2},   // 26 %: new text
      {51, 200, 2},
      {0, 0, 3},      // 0 %, no bar
      {-5, 200, 3},   // also 0 % and no bar: the same picture
      {300, 200, 4},  // full
      {400, 200, 4},  // still full and 100 %
  };
  for (const auto& step : steps) {
    StatusDrawProgress(qt40::kProgressPane, step.done, step.total);
    EXPECT_EQ(drawnSince(), step.drawn) << step.done << " of " << step.total;
    EXPECT_TRUE(bar->HasPaneBitmap(1));
  }
  // Once the idle update has blanked the pane, the same values draw again.
  PumpEvents();
  ASSERT_FALSE(bar->HasPaneBitmap(1));
  StatusDrawProgress(qt40::kProgressPane, 400, 200);
  EXPECT_EQ(drawnSince(), 5);
  EXPECT_TRUE(bar->HasPaneBitmap(1));
  StopApp();
}

}  // namespace
