/*
 * Turns a CMU50Project into the text view for people and the JSON view for scripts. Both views
 * walk kIdentityFields and kProjectLists, so an entry added to either table shows up in both
 * outputs in the same order. Device texts go through EscapeDeviceText for the terminal and through
 * JsonDeviceText or JsonUtf8Text for JSON. The password's characters appear only when
 * bRevealPassword is set. FormatInfoColumn gets false as its third argument for a device column
 * and true for a file column.
 */
#include "fleet/ProjectReport.h"

#include <iomanip>

#include "fleet/JsonDocument.h"
#include "fleet/ProjectFields.h"
#include "fleet/TextEscape.h"
#include "project/InfoFormat.h"
#include "project/MU50Project.h"

namespace qt40::fleet {
namespace {

// The row labels of the info view.
void WriteInfoRows(std::ostream& out, const CInfoColumn& column) {
  // Each label is padded to 18 characters, the same width as the "File:" and "Format:" rows of
  // WriteProjectText, so all the values line up.
  out << "HW-Code:          " << column.hwCode << '\n'
      << "SW-Code:          " << column.swCode << '\n'
      << "Operat. version:  " << column.opVersion << '\n'
      << "Password:         " << column.password << '\n';
}

}  // namespace

void WriteDeviceInfoText(std::ostream& out, const CMU50Project& device) {
  WriteInfoRows(out, FormatInfoColumn(device, true, false));
}

void WriteProjectText(std::ostream& out, const CMU50Project& project, const CReportOptions& options) {
  out << "File:             " << options.strFile << '\n'
      << "Format:           " << FileSignature(project) << '\n';
  WriteInfoRows(out, FormatInfoColumn(project, true, true));
  out << "\nIdentity\n";
  for (const CNumberField& field : kIdentityFields) {
    std::string label = std::string(field.name) + " (" + field.request + "):";
    // std::left stays set on the stream, so std::right is put back once the padded label is
    // written. For example, "ident21 (21,0,1):" has 17 characters and gets 11 spaces of padding.
    out << "  " << std::left << std::setw(28) << label << std::right << project.*field.member << '\n';
  }
  out << "  " << std::left << std::setw(28) << "samePasswordOnly:" << std::right
      << project.m_bSamePasswordOnly << '\n';
  // Without the reveal option only "(empty)" or "(hidden…)" is printed, never the password's
  // characters.
  out << "  " << std::left << std::setw(28) << "password:" << std::right;
  if (options.bRevealPassword)
    out << '"' << EscapeDeviceText(project.m_strProjectPassword) << "\"\n";
  else
    out << (project.m_strProjectPassword.empty() ? "(empty)" : "(hidden; --reveal-password shows it)")
        << '\n';
  for (const CListField& list : kProjectLists) {
    const CProjectEntry& texts = project.*list.member;
    // The count is shown with singular or plural, as in "params85 (1 text)" or "(3 texts)". An
    // empty list still prints its header, with "(0 texts)".
    out << '\n' << list.name << " (" << texts.size() << (texts.size() == 1 ? " text)\n" : " texts)\n");
    for (const std::string& text : texts) out << "  " << EscapeDeviceText(text) << '\n';
  }
}

// The keys are the field names in table order, and the values are the raw int32 numbers without
// formatting.
CJson IdentityJson(const CMU50Project& project) {
  CJson identity = CJson::object();
  for (const CNumberField& field : kIdentityFields) identity[field.name] = project.*field.member;
  return identity;
}

CJson InfoJson(const CInfoColumn& column) {
  return CJson{{"hwCode", JsonUtf8Text(column.hwCode)},
               {"swCode", JsonUtf8Text(column.swCode)},
               {"opVersionText", JsonUtf8Text(column.opVersion)},
               {"passwordText", JsonUtf8Text(column.password)}};
}

void AddDeviceIdentityJson(CJson& document, const CMU50Project* device) {
  // A null device gives JSON null under each key rather than leaving the key out, so every device
  // document has the same keys.
  document["info"] = device ? InfoJson(FormatInfoColumn(*device, true, false)) : CJson();
  document["identity"] = device ? IdentityJson(*device) : CJson();
  // Any nonzero password state counts as set.
  document["passwordSet"] = device ? CJson(device->m_nPasswordState != 0) : CJson();
}

CJson ProjectJson(const CMU50Project& project, const CReportOptions& options) {
  CJson document = NewJsonDocument();
  document["file"] = JsonUtf8Text(options.strFile);
  document["fileFormat"] = FileSignature(project);
  document["info"] = InfoJson(FormatInfoColumn(project, true, true));
  document["identity"] = IdentityJson(project);
  // The comparison turns the value into a JSON true or false instead of a number.
  document["samePasswordOnly"] = project.m_bSamePasswordOnly != 0;
  document["passwordSet"] = project.m_nPasswordState != 0;
  // "password" is present only when revealed; "passwordSet" is always present.
  if (options.bRevealPassword) document["password"] = JsonDeviceText(project.m_strProjectPassword);
  // A reference to the inserted object lets each list be filled in place. Every list appears under
  // its table name as an array, even when it is empty.
  CJson& lists = document["lists"] = CJson::object();
  for (const CListField& list : kProjectLists) {
    CJson& texts = lists[list.name] = CJson::array();
    for (const std::string& text : project.*list.member) texts.push_back(JsonDeviceText(text));
  }
  return document;
}

}  // namespace qt40::fleet
