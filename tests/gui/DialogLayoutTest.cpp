// Every dialog of the language module as the template builder lays it out
// on this desktop: no two controls on top of each other, none smaller than
// the toolkit needs to draw it.
#include <gtest/gtest.h>

#include <wx/statbox.h>

#include "app/MainFrame.h"
#include "app/ui/TemplateDialog.h"
#include "app/ui/TemplateForm.h"
#include "platform/ResourceModule.h"
#include "platform/ResourceSource.h"
#include "resources/QT40Ids.h"
#include "tests/gui/AppHarness.h"

using namespace guitest;

namespace {

std::string Describe(const wxWindow* window) {
  return std::to_string(window->GetId()) + " \"" + window->GetLabel().utf8_string() + "\"";
}

// Controls whose template places overlap (a rule drawn under headings, two
// labels on one spot of which the dialog shows one) may overlap.
void ExpectLaidOut(wxWindow& parent, unsigned templateId, const std::string& name) {
  auto dialog = qt40::CurrentResourceModule()->Dialog(templateId);
  ASSERT_TRUE(dialog);
  const wxWindowList& children = parent.GetChildren();
  ASSERT_EQ(children.size(), dialog->controls.size()) << name;
  std::vector<wxWindow*> shown;
  std::vector<wxRect> templateRects;
  size_t index = 0;
  for (wxWindow* child : children) {
    const qt40::CDialogControl& c = dialog->controls[index++];
    if (!child->IsShown()) continue;
    shown.push_back(child);
    templateRects.emplace_back(c.x, c.y, c.cx, c.cy);
  }
  const wxSize client = parent.GetClientSize();
  for (wxWindow* child : shown) {
    const wxRect rect = child->GetRect();
    const wxSize best = child->GetBestSize();
    if (!dynamic_cast<wxStaticBox*>(child)) {
      EXPECT_GE(rect.width, best.x) << name << ": " << Describe(child) << " narrower than it needs";
      EXPECT_GE(rect.height, best.y) << name << ": " << Describe(child) << " lower than it needs";
    }
    EXPECT_LE(rect.GetRight(), client.x) << name << ": " << Describe(child) << " beyond the right edge";
    EXPECT_LE(rect.GetBottom(), client.y) << name << ": " << Describe(child) << " beyond the bottom";
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const wxRect a = shown[i]->GetRect();
      const wxRect b = shown[j]->GetRect();
      // A group box holds its controls; it overlaps only what it does not hold.
      if (dynamic_cast<wxStaticBox*>(shown[i]) && a.Contains(b)) continue;
      if (dynamic_cast<wxStaticBox*>(shown[j]) && b.Contains(a)) continue;
      if (templateRects[i].Intersects(templateRects[j])) continue;
      EXPECT_FALSE(a.Intersects(b)) << name << ": " << Describe(shown[i]) << " overlaps "
                                    << Describe(shown[j]);
    }
  }
}

TEST(DialogLayout, EveryTemplateFitsTheDesktopsControls) {
  EnsureApp();
  for (unsigned id : {IDD_ABOUTBOX, IDD_LOGIN, IDD_OPTION_COM, IDD_PASSWORD}) {
    qt40::ui::CTemplateDialog dialog;
    ASSERT_TRUE(dialog.Create(&Frame(), id)) << id;
    ExpectLaidOut(dialog, id, "dialog " + std::to_string(id));
  }
  qt40::ui::CTemplateForm form;
  ASSERT_TRUE(form.Create(&Frame(), IDD_QT40_FORM));
  form.SetClientSize(form.FormSize());
  ExpectLaidOut(form, IDD_QT40_FORM, "form " + std::to_string(IDD_QT40_FORM));
}

}  // namespace
