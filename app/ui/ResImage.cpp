#include "app/ui/ResImage.h"

#include "platform/ResourceSource.h"

namespace qt40::ui {

wxImage ToWxImage(const CImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
    return wxImage();
  wxImage out(image.width, image.height, false);
  out.InitAlpha();
  unsigned char* rgb = out.GetData();
  unsigned char* alpha = out.GetAlpha();
  const size_t pixels = static_cast<size_t>(image.width) * image.height;
  for (size_t i = 0; i < pixels; ++i) {
    rgb[i * 3 + 0] = image.rgba[i * 4 + 0];
    rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
    rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
    alpha[i] = image.rgba[i * 4 + 3];
  }
  return out;
}

wxBitmap LoadResIcon(unsigned id, int wantedSize) {
  const CResourceModule* module = CurrentResourceModule();
  if (!module) return wxNullBitmap;
  auto icon = module->Icon(id, wantedSize);
  if (!icon) return wxNullBitmap;
  wxImage image = ToWxImage(*icon);
  return image.IsOk() ? wxBitmap(image) : wxNullBitmap;
}

wxBitmap LoadResBitmap(unsigned id) {
  const CResourceModule* module = CurrentResourceModule();
  if (!module) return wxNullBitmap;
  auto bitmap = module->Bitmap(id);
  if (!bitmap) return wxNullBitmap;
  wxImage image = ToWxImage(*bitmap);
  return image.IsOk() ? wxBitmap(image) : wxNullBitmap;
}

}  // namespace qt40::ui
