// Pictures on a screen that scales by two (GDK_SCALE=2): the module carries
// each icon and the tool-bar strip doubled, and the windows offer both sizes.
// The suite runs at the scale of its environment; ctest runs it at 1 and 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/iconbndl.h>
#include <wx/statbmp.h>
#include <wx/toolbar.h>

#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/ui/CommandIds.h"
#include "app/ui/ResImage.h"
#include "app/ui/ToolBarBuilder.h"
#include "app/ui/WinStyles.h"
#include "tests/gui/AppHarness.h"
#include "tests/gui/ServerScreen.h"
#include "tests/support/BinDir.h"

using namespace guitest;

namespace {

// The scale the toolkit was started with.
double ScreenScale() {
  const char* scale = std::getenv("GDK_SCALE");
  return scale && *scale ? std::atof(scale) : 1.0;
}

// Every pixel of big is the pixel of small at half its position: the same
// picture, each pixel drawn as a 2x2 block.
::testing::AssertionResult IsDoubled(const wxBitmap& small, const wxBitmap& big) {
  if (!small.IsOk() || !big.IsOk()) return ::testing::AssertionFailure() << "missing picture";
  if (big.GetSize() != small.GetSize() * 2)
    return ::testing::AssertionFailure() << "size " << big.GetWidth() << "x" << big.GetHeight();
  const wxImage s = small.ConvertToImage();
  const wxImage b = big.ConvertToImage();
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x) {
      const unsigned char as = s.HasAlpha() ? s.GetAlpha(x / 2, y / 2) : 255;
      const unsigned char ab = b.HasAlpha() ? b.GetAlpha(x, y) : 255;
      const bool same = as == ab && (ab == 0 || (s.GetRed(x / 2, y / 2) == b.GetRed(x, y) &&
                                                 s.GetGreen(x / 2, y / 2) == b.GetGreen(x, y) &&
                                                 s.GetBlue(x / 2, y / 2) == b.GetBlue(x, y)));
      if (!same) return ::testing::AssertionFailure() << "differs at " << x << "," << y;
    }
  return ::testing::AssertionSuccess();
}

TEST(HiDpi, ModuleCarriesEveryPictureDoubled) {
  EnsureApp();
  for (unsigned id : {IDR_MAINFRAME, IDI_UPLOAD, IDI_DOWNLOAD, IDI_INFO})
    EXPECT_TRUE(IsDoubled(qt40::ui::LoadResIcon(id, 32), qt40::ui::LoadResIcon2x(id))) << "icon " << id;
  EXPECT_TRUE(IsDoubled(qt40::ui::LoadResBitmap(IDR_MAINFRAME), qt40::ui::LoadResBitmap2x(IDR_MAINFRAME)));
}

wxBitmap Solid(const wxSize& size, unsigned char r, unsigned char g, unsigned char b) {
  wxImage image(size);
  image.SetRGB(wxRect(size), r, g, b);
  return wxBitmap(image);
}

wxColour PixelOf(const wxBitmap& bitmap, int x, int y) {
  const wxImage image = bitmap.ConvertToImage();
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                  image.HasAlpha() ? image.GetAlpha(x, y) : 255);
}

// The tools take their double from the 2x strip as it is, not from an
// enlargement of the normal one; a strip of another size is left out.
TEST(HiDpi, ToolsTakeTheirDoubleFromTheSecondStrip) {
  EnsureApp();
  const qt40::CToolBarTemplate layout{1, 23, 23, {ID_APP_EXIT, 0, ID_FILE_NEW}};
  wxImage doubled(92, 46);
  doubled.SetRGB(wxRect(0, 0, 46, 46), 0, 0, 255);
  doubled.SetRGB(wxRect(46, 0, 46, 46), 0, 128, 0);
  doubled.SetRGB(wxRect(1, 1, 2, 2), 0xC0, 0xC0, 0xC0);  // button face
  struct Case {
    const char* name;
    wxBitmap strip2x;
    wxColour first, second;  // at 2x
  };
  const wxColour red(255, 0, 0), blue(0, 0, 255), green(0, 128, 0);
  const Case cases[] = {
      {"twice the size", wxBitmap(doubled), blue, green},
      {"none", wxNullBitmap, red, red},
      {"not twice the size", Solid(wxSize(90, 46), 0, 0, 255), red, red},
  };
  for (const Case& c : cases) {
    auto* bar = new wxToolBar(&Frame(), wxID_ANY);
    ASSERT_TRUE(qt40::ui::FillToolBar(bar, layout, Solid(wxSize(46, 23), 255, 0, 0), c.strip2x)) << c.name;
    const wxBitmapBundle first = bar->GetToolByPos(0)->GetNormalBitmapBundle();
    const wxBitmapBundle second = bar->GetToolByPos(2)->GetNormalBitmapBundle();
    EXPECT_EQ(first.GetDefaultSize(), wxSize(23, 23)) << c.name;
    EXPECT_EQ(PixelOf(first.GetBitmap(wxSize(23, 23)), 10, 10), red) << c.name;
    EXPECT_EQ(PixelOf(first.GetBitmap(wxSize(46, 46)), 10, 10), c.first) << c.name;
    EXPECT_EQ(PixelOf(second.GetBitmap(wxSize(46, 46)), 10, 10), c.second) << c.name;
    if (c.first == blue) {
      EXPECT_EQ(PixelOf(first.GetBitmap(wxSize(46, 46)), 1, 1).Alpha(), 0) << "button face";
    }
    bar->Destroy();
  }
}

// What the windows show at the screen's scale: the tool bar's pictures, the
// frame's icons, the icon of the about box and of the parameters dialog.
TEST(HiDpi, WindowsShowPicturesAtTheScreenScale) {
  StartApp();
  CMainFrame& frame = Frame();
  const double scale = ScreenScale();
  auto* bar = dynamic_cast<wxToolBar*>(frame.FindWindow(kToolBarId));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetContentScaleFactor(), scale) << "the toolkit did not take GDK_SCALE";
  const int physical = static_cast<int>(23 * scale);
  for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
    const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
    if (tool->IsSeparator()) continue;
    const wxBitmapBundle bundle = tool->GetNormalBitmapBundle();
    EXPECT_EQ(bundle.GetPreferredBitmapSizeFor(bar), wxSize(physical, physical)) << "tool " << i;
    EXPECT_EQ(bundle.GetBitmapFor(bar).GetSize(), wxSize(physical, physical)) << "tool " << i;
    if (scale == 2.0) {
      EXPECT_TRUE(IsDoubled(bundle.GetBitmap(wxSize(23, 23)), bundle.GetBitmapFor(bar))) << "tool " << i;
    }
  }

  std::vector<int> iconSizes;
  const wxIconBundle icons = frame.GetIcons();
  for (size_t i = 0; i < icons.GetIconCount(); ++i) iconSizes.push_back(icons.GetIconByIndex(i).GetWidth());
  EXPECT_EQ(iconSizes, (std::vector<int>{16, 32, 64}));

  // The icon control keeps its place of 32 units and draws the picture of
  // the screen's scale in it.
  struct DialogCase {
    int command;
    int iconControl;  // 0: the only picture of the dialog
    const char* screenshot;
  };
  for (const DialogCase& c : {DialogCase{ID_APP_ABOUT, 0, "about_box"},
                              DialogCase{ID_INFO, IDC_DIRECTION_ICON, "parameters_dialog"}}) {
    wxSize shown;
    wxBitmap drawn;
    OnNextModal([&](wxDialog& dialog) {
      wxStaticBitmap* picture = nullptr;
      if (c.iconControl) {
        picture = dynamic_cast<wxStaticBitmap*>(dialog.FindWindow(c.iconControl));
      } else {
        for (wxWindow* child : dialog.GetChildren())
          if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(child)) picture = bitmap;
      }
      if (picture) {
        shown = picture->GetSize();
        drawn = picture->GetBitmap();
      }
      if (scale != 1.0) SaveScreenshot(dialog, std::string(c.screenshot) + "_2x");
      wxCommandEvent cancel(wxEVT_BUTTON, c.command == ID_APP_ABOUT ? qt40::ui::kIdOk : qt40::ui::kIdCancel);
      dialog.GetEventHandler()->ProcessEvent(cancel);
    });
    SendCommand(c.command);
    EXPECT_EQ(shown, wxSize(32, 32)) << c.command;
    EXPECT_EQ(drawn.GetSize(), wxSize(32, 32) * static_cast<int>(scale)) << c.command;
    if (scale == 2.0) {
      const int icon = c.command == ID_APP_ABOUT ? IDR_MAINFRAME : IDI_INFO;
      EXPECT_TRUE(IsDoubled(qt40::ui::LoadResIcon(icon, 32), drawn)) << c.command;
    }
  }
  if (scale != 1.0) {
    // In the server's own pixels: the toolkit's screen DC reads at 1x.
    const wxRect area = frame.GetScreenRect();
    const wxImage shot = ReadServerScreen(wxRect(area.GetPosition() * scale, area.GetSize() * scale));
    const auto dir = std::filesystem::path(qt40test::BinDir()).parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    if (shot.IsOk()) shot.SaveFile((dir / "main_window_2x.png").string(), wxBITMAP_TYPE_PNG);
  }
  StopApp();
}

}  // namespace
