/*
 * Decodes an uncompressed DIB header, read through CResReader, into a top-down RGBA image. The
 * code first checks the header, then builds a full-size palette and makes sure the colour rows
 * (and the icon mask) fit in the buffer. Only then does it expand the pixels and apply the mask.
 * Since every size is checked before the pixel loops run, the loops index the data without bounds
 * checks of their own.
 */
#include "platform/DibImage.h"

#include <vector>

#include "platform/ResReader.h"

namespace qt40 {
namespace {

// With both sides capped at 4096, width*height*4 is at most 64 MiB, and the size products below
// stay small.
constexpr int32_t kMaxSide = 4096;
constexpr uint32_t kBiRgb = 0;

// Rows are padded to 4 bytes. Width 5 at 4 bpp is 20 bits, giving (20+31)/32*4 = 4 bytes. Width 10
// at 24 bpp is 240 bits, giving 32 bytes (30 used).
size_t Stride(int width, int bpp) {
  return ((static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32) * 4;
}

}  // namespace

std::optional<CImage> DecodeDib(const uint8_t* data, size_t size, bool isIcon) {
  CResReader r(data, size);
  const uint32_t headerSize = r.Dword();
  const int32_t width = static_cast<int32_t>(r.Dword());
  int32_t height = static_cast<int32_t>(r.Dword());
  const uint16_t planes = r.Word();
  const uint16_t bpp = r.Word();
  const uint32_t compression = r.Dword();
  r.Skip(12);  // image size, resolution
  const uint32_t colorsUsed = r.Dword();
  r.Skip(4);   // important colours
  // The header is read before anything is checked; r.Ok() reports whether any of those reads ran
  // past the end. headerSize may exceed 40, and the palette is found by seeking past it.
  if (!r.Ok() || headerSize < 40 || headerSize > size || planes != 1 || compression != kBiRgb) {
    return std::nullopt;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;

  bool topDown = false;
  if (isIcon) {
    // An icon header counts the colour rows plus the mask rows, so 64 means a 32-pixel image. The
    // value must be positive and even, and top-down icons are refused.
    if (height <= 0 || height % 2 != 0) return std::nullopt;
    height /= 2;
  } else if (height < 0) {
    // INT32_MIN has no positive int32 counterpart, so it cannot be negated.
    if (height == INT32_MIN) return std::nullopt;
    topDown = true;
    height = -height;
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;

  std::vector<uint8_t> palette;  // RGBA
  if (bpp <= 8) {
    // The palette always has all 2^bpp entries, so any index taken from the pixel bits is in
    // range. At 4 bpp with colorsUsed 3, there are 16 entries, and 13 of them are opaque black.
    const uint32_t maxColors = 1u << bpp;
    const uint32_t count = colorsUsed == 0 ? maxColors : colorsUsed;
    if (count > maxColors) return std::nullopt;
    if (!r.Seek(headerSize)) return std::nullopt;
    palette.resize(static_cast<size_t>(maxColors) * 4, 0);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t b = r.Byte(), g = r.Byte(), rd = r.Byte();
      r.Byte();
      palette[i * 4 + 0] = rd;
      palette[i * 4 + 1] = g;
      palette[i * 4 + 2] = b;
      palette[i * 4 + 3] = 255;
    }
    for (uint32_t i = count; i < maxColors; ++i) palette[i * 4 + 3] = 255;  // unlisted: black
    if (!r.Ok()) return std::nullopt;
  } else if (!r.Seek(headerSize)) {
    return std::nullopt;
  }

  const size_t stride = Stride(width, bpp);
  const size_t maskStride = Stride(width, 1);
  // The pixel rows start right after the palette; there is no separate offset to them.
  const size_t pixelStart = r.Pos();
  const size_t colorBytes = stride * static_cast<size_t>(height);
  const size_t maskBytes = isIcon ? maskStride * static_cast<size_t>(height) : 0;
  // Written as subtractions so that adding the sizes cannot wrap.
  if (size - pixelStart < colorBytes || size - pixelStart - colorBytes < maskBytes) {
    return std::nullopt;
  }
  const uint8_t* bits = data + pixelStart;
  const uint8_t* mask = bits + colorBytes;

  CImage img;
  img.width = width;
  img.height = height;
  img.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    // Without topDown the rows are stored bottom-up, so output row 0 reads the last stored row.
    const int srcRow = topDown ? y : height - 1 - y;
    const uint8_t* row = bits + static_cast<size_t>(srcRow) * stride;
    uint8_t* dst = &img.rgba[static_cast<size_t>(y) * static_cast<size_t>(width) * 4];
    for (int x = 0; x < width; ++x, dst += 4) {
      if (bpp <= 8) {
        unsigned index = 0;
        // At 8 bpp each pixel is one byte. At 4 bpp the high nibble is the left pixel. At 1 bpp
        // bit 7 is the leftmost pixel.
        if (bpp == 8) index = row[x];
        else if (bpp == 4) index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
        else index = (row[x / 8] >> (7 - x % 8)) & 0x01;
        const uint8_t* c = &palette[index * 4];
        dst[0] = c[0]; dst[1] = c[1]; dst[2] = c[2]; dst[3] = c[3];
      } else {
        const uint8_t* p = row + static_cast<size_t>(x) * (bpp / 8);
        // The stored order is B, G, R (then A); it is swapped to R, G, B here.
        dst[0] = p[2]; dst[1] = p[1]; dst[2] = p[0];
        dst[3] = 255;
        // A 32-bit bitmap that is not an icon keeps alpha 255; only icons use the stored alpha.
        if (bpp == 32 && isIcon) {
          dst[3] = p[3];
          anyAlpha = anyAlpha || p[3] != 0;
        }
      }
    }
  }
  // When an icon has no alpha of its own (including a 32-bit icon whose alpha is all zero), the
  // AND mask sets every alpha. The mask rows are always bottom-up.
  if (isIcon && !(bpp == 32 && anyAlpha)) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = mask + static_cast<size_t>(height - 1 - y) * maskStride;
      uint8_t* dst = &img.rgba[static_cast<size_t>(y) * static_cast<size_t>(width) * 4];
      for (int x = 0; x < width; ++x) {
        const bool transparent = ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
        dst[x * 4 + 3] = transparent ? 0 : 255;
      }
    }
  }
  return img;
}

}  // namespace qt40
