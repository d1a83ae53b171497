#pragma once
// Parsers of the resource templates: string blocks, dialogs, menus,
// accelerator tables, tool bars and the version block. Each takes the raw
// entry data and returns nullopt when it is damaged; none reads outside it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ResourceModule.h"

namespace qt40 {

// The 16 counted strings of one string block (block = id / 16 + 1); strings
// after a damaged one stay empty.
std::array<std::string, 16> ParseStringBlock(const std::vector<uint8_t>& data);

std::optional<CDialogTemplate> ParseDialog(const std::vector<uint8_t>& data);
std::optional<CMenuTemplate> ParseMenu(const std::vector<uint8_t>& data);
std::optional<std::vector<CAccelerator>> ParseAccelerators(const std::vector<uint8_t>& data);
std::optional<CToolBarTemplate> ParseToolBar(const std::vector<uint8_t>& data);
std::optional<CFixedFileInfo> ParseFixedFileInfo(const std::vector<uint8_t>& data);
// A value of the version block's string table, e.g. "CompanyName".
std::optional<std::string> ParseVersionString(const std::vector<uint8_t>& data,
                                              const std::string& key);

}  // namespace qt40
