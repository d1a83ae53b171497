/*
 * Writes a project's contents to a stream, either as a text report for people or as a JSON
 * document for scripts, plus the device info block for an identity read. Both project writers
 * start with the file name, the file signature and the four info rows from FormatInfoColumn. They
 * then walk the field tables kIdentityFields and kProjectLists through member pointers, so an
 * entry added to a table appears in both views. Device texts pass through the escaping helpers
 * before they reach the stream, and the password itself appears only when bRevealPassword is set.
 */
#include "cli/ProjectReport.h"

#include <iomanip>

#include "cli/ProjectFields.h"
#include "cli/TextEscape.h"
#include "project/InfoFormat.h"
#include "project/MU50Project.h"

namespace qt40::cli {
namespace {

// The row labels of the info view.
void WriteInfoRows(std::ostream& out, const CInfoColumn& column) {
  out << "HW-Code:          " << column.hwCode << '\n'
      << "SW-Code:          " << column.swCode << '\n'
      << "Operat. version:  " << column.opVersion << '\n'
      << "Password:         " << column.password << '\n';
}

}  // namespace

void WriteDeviceInfoText(std::ostream& out, const CMU50Project& device) {
  // Differs from the project views only in FormatInfoColumn's third argument.
  WriteInfoRows(out, FormatInfoColumn(device, true, false));
}

void WriteProjectText(std::ostream& out, const CMU50Project& project, const CReportOptions& options) {
  out << "File:             " << options.strFile << '\n'
      << "Format:           " << FileSignature(project) << '\n';
  WriteInfoRows(out, FormatInfoColumn(project, true, true));
  out << "\nIdentity\n";
  for (const CNumberField& field : kIdentityFields) {
    std::string label = std::string(field.name) + " (" + field.request + "):";
    // std::left is sticky, so std::right restores the default for the value; setw pads the whole
    // label, such as "name (req):", to 28 columns.
    out << "  " << std::left << std::setw(28) << label << std::right << project.*field.member << '\n';
  }
  out << "  " << std::left << std::setw(28) << "samePasswordOnly:" << std::right
      << project.m_bSamePasswordOnly << '\n';
  out << "  " << std::left << std::setw(28) << "password:" << std::right;
  // Without the option, only whether a password exists is told, never its text.
  if (options.bRevealPassword)
    out << '"' << EscapeDeviceText(project.m_strProjectPassword) << "\"\n";
  else
    out << (project.m_strProjectPassword.empty() ? "(empty)" : "(hidden; --reveal-password shows it)")
        << '\n';
  for (const CListField& list : kProjectLists) {
    const CProjectEntry& texts = project.*list.member;
    // One text reads "(1 text)", three read "(3 texts)".
    out << '\n' << list.name << " (" << texts.size() << (texts.size() == 1 ? " text)\n" : " texts)\n");
    for (const std::string& text : texts) out << "  " << EscapeDeviceText(text) << '\n';
  }
}

void WriteProjectJson(std::ostream& out, const CMU50Project& project, const CReportOptions& options) {
  CInfoColumn info = FormatInfoColumn(project, true, true);
  out << "{\n"
      << "  \"file\": " << JsonQuoteUtf8(options.strFile) << ",\n"
      << "  \"format\": \"" << FileSignature(project) << "\",\n"
      << "  \"info\": {\n"
      << "    \"hwCode\": " << JsonQuoteUtf8(info.hwCode) << ",\n"
      << "    \"swCode\": " << JsonQuoteUtf8(info.swCode) << ",\n"
      << "    \"opVersion\": " << JsonQuoteUtf8(info.opVersion) << ",\n"
      << "    \"password\": " << JsonQuoteUtf8(info.password) << "\n"
      << "  },\n"
      << "  \"identity\": {\n";
  // Puts a comma before every entry except the first, so no trailing comma breaks the JSON.
  bool first = true;
  for (const CNumberField& field : kIdentityFields) {
    out << (first ? "" : ",\n") << "    \"" << field.name << "\": " << project.*field.member;
    first = false;
  }
  out << "\n  },\n"
      << "  \"samePasswordOnly\": " << project.m_bSamePasswordOnly << ",\n"
      << "  \"passwordSet\": " << (project.m_nPasswordState != 0 ? "true" : "false") << ",\n";
  // Without the option the key is left out entirely, and the previous line's comma still leads
  // into "lists".
  if (options.bRevealPassword)
    out << "  \"password\": " << JsonQuoteDeviceText(project.m_strProjectPassword) << ",\n";
  out << "  \"lists\": {\n";
  first = true;
  for (const CListField& list : kProjectLists) {
    const CProjectEntry& texts = project.*list.member;
    out << (first ? "" : ",\n") << "    \"" << list.name << "\": [";
    first = false;
    for (size_t i = 0; i < texts.size(); ++i)
      out << (i ? ",\n      " : "\n      ") << JsonQuoteDeviceText(texts[i]);
    // An empty list closes on its own line as "[]"; otherwise each text sits on its own line and
    // the bracket closes on the next.
    out << (texts.empty() ? "]" : "\n    ]");
  }
  out << "\n  }\n}\n";
}

}  // namespace qt40::cli
