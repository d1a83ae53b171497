/*
 * Turns a line-view row into its table cells and into one tab-separated settings line, and reads
 * such a line back. Column takes the first three cells from where the device was found and the
 * rest from FormatInfoColumn, but only when the identity read ended PROC_OK. RowSettingText and
 * RowFromSettingText both walk IdentityFields, so the identity values are written and read in one
 * order. A valid line holds five leading fields plus one per identity field.
 */
#include "app/lineview/LineViewRow.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "project/InfoFormat.h"
#include "project/ProcedureStatus.h"

using namespace qt40::fleet;
using qt40::project::CMU50Project;

namespace {

// The identity values a row keeps, in the order of its setting text.
std::vector<int32_t*> IdentityFields(CMU50Project& identity) {
  // The order here is the order in the settings text. Adding, removing or reordering an entry
  // changes the field count, and RowFromSettingText then rejects every line saved before the
  // change.
  return {&identity.m_nIdent21,   &identity.m_nHwVariant,   &identity.m_nIdent23,
          &identity.m_nSwNumber,  &identity.m_nSwVersion,   &identity.m_nOpVersion,
          &identity.m_nIdent27,   &identity.m_nHwNumber,    &identity.m_nPasswordMode,
          &identity.m_nPasswordAttempts, &identity.m_nPasswordState};
}

bool ParseInt(const std::string& text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars alone accepts a number followed by other text. Requiring the end to reach the
  // text's end makes "12x" or "12 " fail, while "42" gives 42.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

// Only the place and the line settings are compared; identity, status and differences play no
// part.
bool CLineViewRow::SameDevice(const CLineViewRow& other) const {
  return port == other.port && device.comType == other.device.comType && device.baud == other.device.baud &&
         device.address == other.device.address;
}

std::string CLineViewRow::Column(int column) const {
  switch (column) {
    case 0: return device.comType != 0 ? "Modbus" : "ISO 1745";
    case 1: return std::to_string(device.baud);
    case 2: return std::to_string(device.address);
    default: break;
  }
  // After a failed identity read, column 3 reads "failed" and columns 4 to 6 stay empty.
  if (device.status != qt40::project::PROC_OK) return column == 3 ? "failed" : "";
  const qt40::project::CInfoColumn info = qt40::project::FormatInfoColumn(device.identity, true, false);
  switch (column) {
    case 3: return info.hwCode;
    case 4: return info.swCode;
    case 5: return info.opVersion;
    case 6: return info.password;
    default: return {};
  }
}

// The numeric status of the identity read is saved, not the row's status text; differences are not
// saved either.
std::string RowSettingText(const CLineViewRow& row) {
  std::ostringstream text;
  text << row.port << '\t' << row.device.comType << '\t' << row.device.baud << '\t' << row.device.address << '\t'
       << row.device.status;
  // A copy, because IdentityFields needs a non-const reference to hand out field pointers.
  CMU50Project identity = row.device.identity;
  for (const int32_t* field : IdentityFields(identity)) text << '\t' << *field;
  return text.str();
}

std::optional<CLineViewRow> RowFromSettingText(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, '\t');) parts.push_back(part);
  CLineViewRow row;
  std::vector<int32_t*> fields = IdentityFields(row.device.identity);
  // With the eleven identity fields, a line must split into exactly 16 parts, and the port must
  // not be empty.
  if (parts.size() != 5 + fields.size() || parts[0].empty()) return std::nullopt;
  row.port = parts[0];
  int comType = 0;
  // The protocol must be 0 or 1 and the address 0 to 99; speed and status only need to be
  // integers.
  if (!ParseInt(parts[1], comType) || (comType != 0 && comType != 1) || !ParseInt(parts[2], row.device.baud) ||
      !ParseInt(parts[3], row.device.address) || row.device.address < 0 || row.device.address > 99 ||
      !ParseInt(parts[4], row.device.status))
    return std::nullopt;
  row.device.comType = static_cast<int16_t>(comType);
  // One unreadable identity value rejects the whole line, not just that field.
  for (size_t i = 0; i < fields.size(); ++i) {
    int value = 0;
    if (!ParseInt(parts[5 + i], value)) return std::nullopt;
    *fields[i] = value;
  }
  return row;
}
