/*
 * Converts the resource module's accelerator entries into wx accelerator entries. Each entry's
 * flag byte says whether its key is a virtual key, which is mapped through WxKeyFromVirtualKey and
 * takes Shift, Ctrl and Alt, or a typed character, which takes only Alt. The command id is folded
 * by WxCommandId, and an entry whose key maps to 0 is dropped.
 */
#include "app/ui/AcceleratorBuilder.h"

#include "app/ui/CommandIds.h"

namespace qt40::ui {
namespace {
constexpr uint8_t kFVirtKey = 0x01;
constexpr uint8_t kFShift = 0x04;
constexpr uint8_t kFControl = 0x08;
constexpr uint8_t kFAlt = 0x10;
}  // namespace

int WxKeyFromVirtualKey(uint16_t vk) {
  // The 24 codes 0x70..0x87 map to F1..F24 by offset, so 0x72 gives WXK_F3.
  if (vk >= 0x70 && vk <= 0x87) return WXK_F1 + (vk - 0x70);
  // Uppercase letters and digits are their own wx codes; lowercase values fall through to 0.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  // The numeric pad's ten digit keys map by offset onto WXK_NUMPAD0..9.
  if (vk >= 0x60 && vk <= 0x69) return WXK_NUMPAD0 + (vk - 0x60);
  switch (vk) {
    case 0x08: return WXK_BACK;
    case 0x09: return WXK_TAB;
    case 0x0D: return WXK_RETURN;
    case 0x1B: return WXK_ESCAPE;
    case 0x20: return WXK_SPACE;
    case 0x21: return WXK_PAGEUP;
    case 0x22: return WXK_PAGEDOWN;
    case 0x23: return WXK_END;
    case 0x24: return WXK_HOME;
    case 0x25: return WXK_LEFT;
    case 0x26: return WXK_UP;
    case 0x27: return WXK_RIGHT;
    case 0x28: return WXK_DOWN;
    case 0x2D: return WXK_INSERT;
    case 0x2E: return WXK_DELETE;
    default: return 0;
  }
}

std::vector<wxAcceleratorEntry> ToAcceleratorEntries(const std::vector<CAccelerator>& table) {
  std::vector<wxAcceleratorEntry> entries;
  for (const CAccelerator& accel : table) {
    int flags = wxACCEL_NORMAL;
    int key = 0;
    if (accel.flags & kFVirtKey) {
      key = WxKeyFromVirtualKey(accel.key);
      if (accel.flags & kFShift) flags |= wxACCEL_SHIFT;
      if (accel.flags & kFControl) flags |= wxACCEL_CTRL;
      if (accel.flags & kFAlt) flags |= wxACCEL_ALT;
    } else {
      // A character entry ignores the Shift and Control bits.
      key = accel.key;  // a character as typed
      if (accel.flags & kFAlt) flags |= wxACCEL_ALT;
    }
    // Key 0 means no wx code exists, so the entry is left out.
    if (key != 0) entries.emplace_back(flags, key, WxCommandId(accel.command));
  }
  return entries;
}

wxAcceleratorTable BuildAcceleratorTable(const std::vector<CAccelerator>& table) {
  std::vector<wxAcceleratorEntry> entries = ToAcceleratorEntries(table);
  return wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}

}  // namespace qt40::ui
