// The message boxes as a user sees them: the theme's icon beside the text,
// the buttons of the style with the right one as default, and the answer of
// the button pressed (Escape answers Cancel).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "app/MessageDialog.h"
#include "app/QT40App.h"
#include "app/WxFrontEnd.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"
#include "resources/QT40Ids.h"
#include "tests/gui/AppHarness.h"

using namespace guitest;
using namespace qt40;

namespace {

// Style bits given as raw values; each case combines them with the named MB_ flags, as in
// MB_OKCANCEL | kIconError.
constexpr unsigned kIconError = 0x10;
constexpr unsigned kIconInformation = 0x40;
constexpr unsigned kDefButton3 = 0x200;
// Negative, so it never equals a button id; Press sends the Escape key for it instead of a click.
constexpr int kEscape = -1;

// One row per style: the art id the dialog must report, the set of shown buttons, the default one,
// what Press sends and the answer MessageBox must return.
struct CBoxCase {
  const char* name;
  unsigned style;
  const char* icon;  // art id, "" for none
  std::set<int> buttons;
  int defaultButton;
  int press;  // a button id, or kEscape
  int answer;
};

// Colours in the picture: a drawn icon has more than a flat square.
size_t ColourCount(const wxBitmap& bitmap) {
  const wxImage image = bitmap.ConvertToImage();
  std::set<unsigned long> colours;
  // Each pixel is packed into one 24-bit number with red in the top byte, so the set counts
  // distinct colours; a flat square gives 1, and the test demands more than 2.
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      colours.insert((static_cast<unsigned long>(image.GetRed(x, y)) << 16) |
                     (static_cast<unsigned long>(image.GetGreen(x, y)) << 8) | image.GetBlue(x, y));
  return colours.size();
}

void Press(wxDialog& dialog, int id) {
  // Escape is not a button: it reaches the dialog's own handler as a char-hook key event.
  if (id == kEscape) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(key);
    return;
  }
  wxWindow* button = dialog.FindWindow(id);
  ASSERT_NE(button, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

TEST(MessageBox, ShowsTheIconAndButtonsOfItsStyle) {
  CQT40App& app = EnsureApp();
  CWxFrontEnd& frontEnd = app.FrontEnd();
  // Paired with StartScript at the end; between them each box is answered by the callback's Press.
  frontEnd.StopScript();
  // Example: yesno_second_default adds MB_DEFBUTTON2, so No must be the default while pressing Yes
  // still returns IDYES; Escape, even on an OK-only box, must return IDCANCEL.
  const CBoxCase cases[] = {
      {"ok_exclamation", MB_OK | MB_ICONEXCLAMATION, wxART_WARNING, {wxID_OK}, wxID_OK, wxID_OK, IDOK},
      {"ok_escape", MB_OK | MB_ICONEXCLAMATION, wxART_WARNING, {wxID_OK}, wxID_OK, kEscape, IDCANCEL},
      {"yesno_question", MB_YESNO | MB_ICONQUESTION, wxART_QUESTION, {wxID_YES, wxID_NO}, wxID_YES, wxID_NO, IDNO},
      {"yesno_second_default", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, wxART_QUESTION, {wxID_YES, wxID_NO},
       wxID_NO, wxID_YES, IDYES},
      {"yesno_escape", MB_YESNO | MB_ICONQUESTION, wxART_QUESTION, {wxID_YES, wxID_NO}, wxID_YES, kEscape,
       IDCANCEL},
      {"okcancel_error", MB_OKCANCEL | kIconError, wxART_ERROR, {wxID_OK, wxID_CANCEL}, wxID_OK, wxID_CANCEL,
       IDCANCEL},
      {"yesnocancel_information", MB_YESNOCANCEL | kIconInformation | kDefButton3, wxART_INFORMATION,
       {wxID_YES, wxID_NO, wxID_CANCEL}, wxID_CANCEL, wxID_YES, IDYES},
      {"ok_plain", MB_OK, "", {wxID_OK}, wxID_OK, wxID_OK, IDOK},
  };
  // The ampersand and the line break check that the label shows the text as given, since
  // GetLabelText drops an ampersand taken as a mnemonic.
  const std::string text = "Line 1 & more\nLine 2";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool seen = false;
    // Registered before MessageBox so it runs inside the modal loop; seen proves afterwards that
    // the dialog really opened.
    OnNextModal([&](wxDialog& dialog) {
      seen = true;
      EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8(LoadResString(IDS_APP_TITLE).c_str()));
      auto* box = dynamic_cast<CMessageDialog*>(&dialog);
      EXPECT_NE(box, nullptr) << "not the program's message dialog";
      if (box) {
        EXPECT_EQ(box->IconArt(), wxString(c.icon));
      }
      auto* icon = dynamic_cast<wxStaticBitmap*>(dialog.FindWindow(CMessageDialog::kIconName));
      // An empty art id means no icon, and then no bitmap control with that name may exist at all.
      if (*c.icon) {
        EXPECT_TRUE(icon && icon->IsShownOnScreen()) << "no icon shown";
        if (icon) {
          const wxBitmap picture = icon->GetBitmap();
          EXPECT_TRUE(picture.IsOk());
          EXPECT_GE(picture.GetLogicalWidth(), wxArtProvider::GetSizeHint(wxART_MESSAGE_BOX).x);
          EXPECT_GT(ColourCount(picture), 2u) << "the icon is a blank square";
        }
      } else {
        EXPECT_EQ(icon, nullptr);
      }
      std::set<int> buttons;
      for (wxWindow* child : dialog.GetChildren())
        if (dynamic_cast<wxButton*>(child) && child->IsShown()) buttons.insert(child->GetId());
      EXPECT_EQ(buttons, c.buttons);
      // The default must carry the id chosen by the style's DEFBUTTON bits; without them the first
      // button is expected.
      wxWindow* preferred = wxDynamicCast(dialog.GetDefaultItem(), wxWindow);
      EXPECT_TRUE(preferred && preferred->GetId() == c.defaultButton) << "wrong default button";
      bool textShown = false;
      for (wxWindow* child : dialog.GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child)) textShown |= label->GetLabelText() == text;
      EXPECT_TRUE(textShown) << "the text is not shown as it is";
      SaveScreenshot(dialog, std::string("message_box_") + c.name);
      // Pressed last, after every check and the screenshot, since it ends the modal dialog.
      Press(dialog, c.press);
    });
    // Blocks until the callback has pressed a button, then returns that button's answer.
    EXPECT_EQ(frontEnd.MessageBox(text, c.style), c.answer);
    EXPECT_TRUE(seen);
  }
  frontEnd.StartScript();
}

}  // namespace
