/*
 * Converts the resource module's pictures into wx pictures. LoadResIcon and LoadResBitmap copy the
 * module's decoded RGBA pixels through ToWxImage. The 2x loaders read a PNG stored under its own
 * resource type and accept it only at exactly double the normal picture's size. The bundle and
 * family functions combine the normal and doubled pictures. Every loader asks
 * CurrentResourceModule at call time, and a missing module or picture gives wxNullBitmap or an
 * empty bundle.
 */
#include "app/ui/ResImage.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include "platform/ResourceSource.h"

namespace qt40::ui {
namespace {

// Resource types of the doubled pictures in the module's script.
constexpr const char* kIcon2xType = "ICON2X";
constexpr const char* kBitmap2xType = "BITMAP2X";
// The icons are drawn at 32 and 16 pixels; the largest one is doubled.
constexpr int kLargestIcon = 32;

wxImage DecodePng(const std::vector<uint8_t>& data) {
  // The PNG handler is registered here on first use, so callers need not set up image handlers
  // beforehand.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(data.data(), data.size());
  wxLogNull quiet;  // a damaged entry is a missing picture, not a message
  wxImage image;
  if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG)) return wxImage();
  return image;
}

wxBitmap Load2x(unsigned id, const char* type, const wxBitmap& normal) {
  const CResourceModule* module = CurrentResourceModule();
  if (!module || !normal.IsOk()) return wxNullBitmap;
  const auto* data = module->FindData(CResId(static_cast<uint16_t>(id)), CResId(type));
  if (!data) return wxNullBitmap;
  const wxImage image = DecodePng(*data);
  // The doubled picture is checked against the normal one: a 32x32 icon needs a 64x64 PNG, and a
  // 63x64 one is dropped.
  if (!image.IsOk() || image.GetSize() != normal.GetSize() * 2) return wxNullBitmap;
  return wxBitmap(image);
}

}  // namespace

wxImage ToWxImage(const CImage& image) {
  // A buffer smaller than width*height*4 bytes is rejected; a 2x3 picture needs 24 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
    return wxImage();
  wxImage out(image.width, image.height, false);
  out.InitAlpha();
  unsigned char* rgb = out.GetData();
  unsigned char* alpha = out.GetAlpha();
  const size_t pixels = static_cast<size_t>(image.width) * image.height;
  // wxImage keeps colour and alpha in separate planes, so each RGBA quad is split into 3 bytes of
  // rgb and 1 byte of alpha.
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

wxBitmap LoadResIcon2x(unsigned id) {
  return Load2x(id, kIcon2xType, LoadResIcon(id, kLargestIcon));
}

wxBitmap LoadResBitmap2x(unsigned id) {
  return Load2x(id, kBitmap2xType, LoadResBitmap(id));
}

wxBitmapBundle LoadResIconBundle(unsigned id) {
  const wxBitmap normal = LoadResIcon(id, kLargestIcon);
  if (!normal.IsOk()) return wxBitmapBundle();
  const wxBitmap doubled = LoadResIcon2x(id);
  return doubled.IsOk() ? wxBitmapBundle::FromBitmaps(normal, doubled) : wxBitmapBundle(normal);
}

wxIconBundle LoadResIconFamily(unsigned id) {
  wxIconBundle family;
  const auto add = [&family](const wxBitmap& bitmap) {
    if (!bitmap.IsOk()) return;
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    family.AddIcon(icon);
  };
  const wxBitmap small = LoadResIcon(id, kLargestIcon / 2);
  // A picture of 32 pixels or wider returned for the 16-pixel request is skipped, because the next
  // line adds the 32-pixel picture itself.
  if (small.IsOk() && small.GetWidth() < kLargestIcon) add(small);
  add(LoadResIcon(id, kLargestIcon));
  add(LoadResIcon2x(id));
  return family;
}

}  // namespace qt40::ui
