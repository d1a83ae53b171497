/*
 * Fills a wxToolBar from a tool-bar template. FillToolBar cuts one picture per non-zero id from a
 * horizontal strip and clears the button-face colour. When a 2x strip fits, it pairs each picture
 * with the matching doubled cut. ApplyCommandTexts then splits each tool's command string into its
 * tip and prompt.
 */
#include "app/ui/ToolBarBuilder.h"

#include <wx/image.h>

#include "app/ui/CommandIds.h"
#include "platform/ResourceSource.h"

namespace qt40::ui {
namespace {

// The pictures are painted on the classic button face, light grey: that
// colour is the button itself and shows the theme's button through it.
wxImage WithoutButtonFace(wxImage image) {
  // Pixels can only be made transparent with an alpha plane; an alpha plane that is already
  // present keeps its values.
  if (!image.HasAlpha()) image.InitAlpha();
  const unsigned char* rgb = image.GetData();
  unsigned char* alpha = image.GetAlpha();
  const size_t pixels = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
  for (size_t i = 0; i < pixels; ++i)
    if (rgb[i * 3] == 0xC0 && rgb[i * 3 + 1] == 0xC0 && rgb[i * 3 + 2] == 0xC0) alpha[i] = 0;
  return image;
}

}  // namespace

std::pair<std::string, std::string> SplitCommandString(const std::string& text) {
  const size_t newline = text.find('\n');
  // Without a newline, the whole text is the prompt and the tip is empty.
  if (newline == std::string::npos) return {text, std::string()};
  return {text.substr(0, newline), text.substr(newline + 1)};
}

bool FillToolBar(wxToolBar* bar, const CToolBarTemplate& layout, const wxBitmap& strip,
                 const wxBitmap& strip2x) {
  const int width = layout.width;
  const int height = layout.height;
  if (width <= 0 || height <= 0 || !strip.IsOk()) return false;
  size_t buttons = 0;
  for (uint16_t id : layout.ids)
    if (id != 0) ++buttons;
  // For example, three buttons of 16 pixels need a strip at least 48 pixels wide; separators take
  // no image.
  if (static_cast<size_t>(strip.GetWidth()) < buttons * width || strip.GetHeight() < height)
    return false;
  bar->SetToolBitmapSize(wxSize(width, height));
  const wxBitmap faceless(WithoutButtonFace(strip.ConvertToImage()));
  const bool doubled = strip2x.IsOk() && strip2x.GetSize() == strip.GetSize() * 2;
  const wxBitmap faceless2x = doubled ? wxBitmap(WithoutButtonFace(strip2x.ConvertToImage())) : wxNullBitmap;
  // image counts buttons only, so separators do not move the cut position: ids {5,0,6} take
  // pictures 0 and 1.
  int image = 0;
  for (uint16_t id : layout.ids) {
    if (id == 0) {
      bar->AddSeparator();
      continue;
    }
    wxBitmap button = faceless.GetSubBitmap(wxRect(image * width, 0, width, height));
    const wxBitmapBundle pictures =
        doubled ? wxBitmapBundle::FromBitmaps(
                      button, faceless2x.GetSubBitmap(wxRect(image * width * 2, 0, width * 2, height * 2)))
                : wxBitmapBundle(button);
    bar->AddTool(WxCommandId(id), wxString(), pictures);
    ++image;
  }
  ApplyCommandTexts(bar);
  return bar->Realize();
}

void ApplyCommandTexts(wxToolBar* bar) {
  for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
    const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
    if (!tool || tool->IsSeparator()) continue;
    const int id = tool->GetId();
    auto [prompt, tip] = SplitCommandString(LoadResString(ResourceCommandId(id)));
    bar->SetToolShortHelp(id, wxString::FromUTF8(tip.c_str()));
    bar->SetToolLongHelp(id, wxString::FromUTF8(prompt.c_str()));
  }
}

}  // namespace qt40::ui
