#pragma once
// Style bits of the compiled dialog templates, as the resource compiler
// stores them. Named apart from the script's own macros so both can be seen
// by one source file.

#include <cstdint>

namespace qt40::ui {

inline constexpr uint32_t kWsVisible = 0x10000000;
inline constexpr uint32_t kWsDisabled = 0x08000000;
inline constexpr uint32_t kWsBorder = 0x00800000;
inline constexpr uint32_t kWsVScroll = 0x00200000;
inline constexpr uint32_t kWsGroup = 0x00020000;
inline constexpr uint32_t kWsTabStop = 0x00010000;
inline constexpr uint32_t kWsCaption = 0x00C00000;
inline constexpr uint32_t kWsSysMenu = 0x00080000;
inline constexpr uint32_t kWsChild = 0x40000000;

inline constexpr uint32_t kBsTypeMask = 0x0F;
inline constexpr uint32_t kBsPushButton = 0x0;
inline constexpr uint32_t kBsDefPushButton = 0x1;
inline constexpr uint32_t kBsCheckBox = 0x2;
inline constexpr uint32_t kBsAutoCheckBox = 0x3;
inline constexpr uint32_t kBsRadioButton = 0x4;
inline constexpr uint32_t kBs3State = 0x5;
inline constexpr uint32_t kBsAuto3State = 0x6;
inline constexpr uint32_t kBsGroupBox = 0x7;
inline constexpr uint32_t kBsAutoRadioButton = 0x9;

inline constexpr uint32_t kEsCenter = 0x0001;
inline constexpr uint32_t kEsRight = 0x0002;
inline constexpr uint32_t kEsMultiline = 0x0004;
inline constexpr uint32_t kEsPassword = 0x0020;
inline constexpr uint32_t kEsReadOnly = 0x0800;

inline constexpr uint32_t kSsTypeMask = 0x1F;
inline constexpr uint32_t kSsLeft = 0x00;
inline constexpr uint32_t kSsCenter = 0x01;
inline constexpr uint32_t kSsRight = 0x02;
inline constexpr uint32_t kSsIcon = 0x03;
inline constexpr uint32_t kSsNoPrefix = 0x80;

inline constexpr uint32_t kCbsTypeMask = 0x03;
inline constexpr uint32_t kCbsSimple = 0x1;
inline constexpr uint32_t kCbsDropDown = 0x2;
inline constexpr uint32_t kCbsDropDownList = 0x3;
inline constexpr uint32_t kCbsSort = 0x0100;

inline constexpr uint32_t kLbsSort = 0x0002;

// Button ids the dialogs close with.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

}  // namespace qt40::ui
