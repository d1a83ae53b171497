#pragma once
// wx accepts menu and tool ids only below 0x7FFF, while the resource
// module's command ids lie above 0x8000 (ID_FILE_NEW, ID_EXTRAS_LANGUAGE, ...).
// Every command id from a resource goes through WxCommandId on its way into
// a menu, tool bar, accelerator table or event binding, and back through
// ResourceCommandId where a string of the command is looked up.

namespace qt40::ui {

inline constexpr int WxCommandId(unsigned resourceId) {
  return resourceId >= 0x8000 ? static_cast<int>(resourceId - 0x8000) : static_cast<int>(resourceId);
}

// The program's commands all lie above 0x8000, so the fold is undone by
// setting bit 15 again.
inline constexpr unsigned ResourceCommandId(int wxId) {
  return wxId > 0 && wxId < 0x8000 ? static_cast<unsigned>(wxId) + 0x8000 : static_cast<unsigned>(wxId);
}

}  // namespace qt40::ui
