/*
 * Compares two projects and writes one line per difference to a stream. Identity fields and lists
 * come from the tables in ProjectFields and are read through member pointers. Each list is matched
 * text by text with keys from KeysOf, so only added, removed or changed texts are written. The
 * result tells whether anything differed.
 */
#include "cli/ProjectDiff.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/ProjectFields.h"
#include "cli/TextEscape.h"
#include "project/MU50Project.h"

namespace qt40::cli {
namespace {

// Address of a text plus how often that address came before it in the list.
using CTextKey = std::pair<std::string, int>;

// Repeated addresses get counts 0, 1, … so that each key is unique: "10=a", "10=b", "11=c" give
// (10,0), (10,1), (11,0). A text without '=' is its own address.
std::vector<CTextKey> KeysOf(const CProjectEntry& texts) {
  std::vector<CTextKey> keys;
  keys.reserve(texts.size());
  std::map<std::string, int> seen;
  for (const std::string& text : texts) {
    std::string address = text.substr(0, text.find('='));
    keys.emplace_back(address, seen[address]++);
  }
  return keys;
}

bool WriteListDiff(std::ostream& out, const char* name, const CProjectEntry& a, const CProjectEntry& b) {
  // Equal lists write nothing, not even the header line.
  if (a == b) return false;
  out << '[' << name << "] " << a.size() << " | " << b.size() << " texts\n";
  std::vector<CTextKey> keysA = KeysOf(a);
  std::vector<CTextKey> keysB = KeysOf(b);
  std::map<CTextKey, size_t> indexB;
  for (size_t i = 0; i < keysB.size(); ++i) indexB.emplace(keysB[i], i);
  std::map<CTextKey, size_t> indexA;
  bool anyText = false;
  for (size_t i = 0; i < keysA.size(); ++i) {
    indexA.emplace(keysA[i], i);
    auto it = indexB.find(keysA[i]);
    if (it == indexB.end()) {
      out << "- " << EscapeDeviceText(a[i]) << '\n';
      anyText = true;
    } else if (a[i] != b[it->second]) {
      out << "- " << EscapeDeviceText(a[i]) << '\n' << "+ " << EscapeDeviceText(b[it->second]) << '\n';
      anyText = true;
    }
  }
  // Keys found only in b are written after all of a's lines.
  for (size_t i = 0; i < keysB.size(); ++i) {
    if (indexA.find(keysB[i]) == indexA.end()) {
      out << "+ " << EscapeDeviceText(b[i]) << '\n';
      anyText = true;
    }
  }
  // The device receives the texts in list order, so an order change counts.
  if (!anyText) out << "  the same texts in another order\n";
  return true;
}

}  // namespace

bool WriteProjectDiff(std::ostream& out, const CMU50Project& a, const CMU50Project& b,
                      const CDiffOptions& options) {
  bool differ = false;
  for (const CNumberField& field : kIdentityFields) {
    if (a.*field.member != b.*field.member) {
      out << field.name << " (" << field.request << "): " << a.*field.member << " | "
          << b.*field.member << '\n';
      differ = true;
    }
  }
  if (a.m_bSamePasswordOnly != b.m_bSamePasswordOnly) {
    out << "samePasswordOnly: " << a.m_bSamePasswordOnly << " | " << b.m_bSamePasswordOnly << '\n';
    differ = true;
  }
  if (a.m_strProjectPassword != b.m_strProjectPassword) {
    if (options.bRevealPassword)
      out << "password: \"" << EscapeDeviceText(a.m_strProjectPassword) << "\" | \""
          << EscapeDeviceText(b.m_strProjectPassword) << "\"\n";
    else
      out << "password: differs (--reveal-password shows both)\n";
    differ = true;
  }
  if (a.m_reserved1 != b.m_reserved1 || a.m_reserved2 != b.m_reserved2) {
    out << "reserved data: differs\n";
    differ = true;
  }
  for (const CListField& list : kProjectLists)
    differ = WriteListDiff(out, list.name, a.*list.member, b.*list.member) || differ;
  return differ;
}

}  // namespace qt40::cli
