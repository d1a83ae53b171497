#pragma once
// Decodes a device-independent bitmap as stored in bitmap and icon resources
// (header, palette, bottom-up rows) into RGBA.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/ResourceModule.h"

namespace qt40 {

// Uncompressed 1, 4, 8, 24 and 32 bits per pixel. For an icon image the
// header holds twice the height and the 1-bit AND mask follows the colour
// rows: its set bits become transparent pixels (a 32-bit icon with any alpha
// uses its own alpha instead). nullopt for anything damaged or unsupported.
std::optional<CImage> DecodeDib(const uint8_t* data, size_t size, bool isIcon);

}  // namespace qt40
