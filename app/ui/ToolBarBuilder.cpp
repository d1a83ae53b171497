#include "app/ui/ToolBarBuilder.h"

#include "app/ui/CommandIds.h"
#include "platform/ResourceSource.h"

namespace qt40::ui {

std::pair<std::string, std::string> SplitCommandString(const std::string& text) {
  const size_t newline = text.find('\n');
  if (newline == std::string::npos) return {text, std::string()};
  return {text.substr(0, newline), text.substr(newline + 1)};
}

bool FillToolBar(wxToolBar* bar, const CToolBarTemplate& layout, const wxBitmap& strip) {
  const int width = layout.width;
  const int height = layout.height;
  if (width <= 0 || height <= 0 || !strip.IsOk()) return false;
  size_t buttons = 0;
  for (uint16_t id : layout.ids)
    if (id != 0) ++buttons;
  if (static_cast<size_t>(strip.GetWidth()) < buttons * width || strip.GetHeight() < height)
    return false;
  bar->SetToolBitmapSize(wxSize(width, height));
  int image = 0;
  for (uint16_t id : layout.ids) {
    if (id == 0) {
      bar->AddSeparator();
      continue;
    }
    wxBitmap button = strip.GetSubBitmap(wxRect(image * width, 0, width, height));
    bar->AddTool(WxCommandId(id), wxString(), button);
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
