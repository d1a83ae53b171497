/*
 * Compares two projects field by field and list by list, then renders the result as text lines or
 * as a JSON document. CompareProjects gathers every difference once into CProjectDifferences;
 * WriteProjectDiff and ProjectDiffJson each call it and only format the result, so both outputs
 * agree on what differs. List texts are paired through KeysOf and CompareList by address and
 * occurrence rather than by position.
 */
#include "fleet/ProjectDiff.h"

#include <map>
#include <utility>

#include "fleet/ProjectFields.h"
#include "fleet/TextEscape.h"
#include "project/MU50Project.h"

namespace qt40::fleet {
namespace {

// Address of a text plus how often that address came before it in the list.
using CTextKey = std::pair<std::string, int>;

// Keys a text by what precedes its first "=" (the whole text when there is none) and by the count
// of earlier texts with that address: ["A=1", "B=2", "A=3"] gives (A,0), (B,0), (A,1).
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

// Texts are reported in a's order as removed or changed, then those only in b in b's order.
// Repeated addresses pair up by occurrence, so a = ["A=1", "A=2"] against b = ["A=2", "A=1"] gives
// two changes, while a reordering of distinct addresses gives an empty texts list.
std::optional<CListDifference> CompareList(const char* name, const CProjectEntry& a, const CProjectEntry& b) {
  if (a == b) return std::nullopt;
  CListDifference list{name, a.size(), b.size(), {}};
  std::vector<CTextKey> keysA = KeysOf(a);
  std::vector<CTextKey> keysB = KeysOf(b);
  std::map<CTextKey, size_t> indexB;
  // The occurrence count makes every key unique, so emplace never drops an entry.
  for (size_t i = 0; i < keysB.size(); ++i) indexB.emplace(keysB[i], i);
  std::map<CTextKey, size_t> indexA;
  for (size_t i = 0; i < keysA.size(); ++i) {
    indexA.emplace(keysA[i], i);
    auto it = indexB.find(keysA[i]);
    if (it == indexB.end())
      list.texts.push_back({keysA[i].first, a[i], std::nullopt});
    else if (a[i] != b[it->second])
      list.texts.push_back({keysA[i].first, a[i], b[it->second]});
  }
  for (size_t i = 0; i < keysB.size(); ++i) {
    if (indexA.find(keysB[i]) == indexA.end()) list.texts.push_back({keysB[i].first, std::nullopt, b[i]});
  }
  return list;
}

// An absent side becomes JSON null, so a script can tell a text missing from one file from an
// empty text.
CJson OptionalDeviceText(const std::optional<std::string>& text) {
  return text ? JsonDeviceText(*text) : CJson();
}

}  // namespace

CProjectDifferences CompareProjects(const CMU50Project& a, const CMU50Project& b) {
  CProjectDifferences differences;
  // Each identity field is read through its pointer to member, in the order of kIdentityFields.
  for (const CNumberField& field : kIdentityFields) {
    if (a.*field.member != b.*field.member)
      differences.identity.push_back({&field, a.*field.member, b.*field.member});
  }
  // These flags only record that a value differs; the outputs read the values themselves from a
  // and b.
  differences.bSamePasswordOnly = a.m_bSamePasswordOnly != b.m_bSamePasswordOnly;
  differences.bPassword = a.m_strProjectPassword != b.m_strProjectPassword;
  differences.bReserved = a.m_reserved1 != b.m_reserved1 || a.m_reserved2 != b.m_reserved2;
  for (const CListField& field : kProjectLists) {
    // Only lists that differ are kept, in the order of kProjectLists.
    if (std::optional<CListDifference> list = CompareList(field.name, a.*field.member, b.*field.member))
      differences.lists.push_back(std::move(*list));
  }
  return differences;
}

bool WriteProjectDiff(std::ostream& out, const CMU50Project& a, const CMU50Project& b,
                      const CDiffOptions& options) {
  const CProjectDifferences differences = CompareProjects(a, b);
  for (const CNumberDifference& number : differences.identity)
    out << number.field->name << " (" << number.field->request << "): " << number.a << " | " << number.b << '\n';
  if (differences.bSamePasswordOnly)
    out << "samePasswordOnly: " << a.m_bSamePasswordOnly << " | " << b.m_bSamePasswordOnly << '\n';
  if (differences.bPassword) {
    // Without bRevealPassword neither password is written, only the fact that they differ.
    if (options.bRevealPassword)
      out << "password: \"" << EscapeDeviceText(a.m_strProjectPassword) << "\" | \""
          << EscapeDeviceText(b.m_strProjectPassword) << "\"\n";
    else
      out << "password: differs (--reveal-password shows both)\n";
  }
  if (differences.bReserved) out << "reserved data: differs\n";
  for (const CListDifference& list : differences.lists) {
    out << '[' << list.name << "] " << list.countA << " | " << list.countB << " texts\n";
    for (const CTextDifference& text : list.texts) {
      if (text.a) out << "- " << EscapeDeviceText(*text.a) << '\n';
      if (text.b) out << "+ " << EscapeDeviceText(*text.b) << '\n';
    }
    if (list.texts.empty()) out << "  the same texts in another order\n";
  }
  // True when anything at all differs, a password or reserved data alone included.
  return differences.Any();
}

CJson ProjectDiffJson(const std::string& fileA, const std::string& fileB, const CMU50Project& a,
                      const CMU50Project& b, const CDiffOptions& options) {
  const CProjectDifferences differences = CompareProjects(a, b);
  CJson document = NewJsonDocument();
  document["fileA"] = JsonUtf8Text(fileA);
  document["fileB"] = JsonUtf8Text(fileB);
  document["equal"] = !differences.Any();
  CJson& identity = document["identity"] = CJson::array();
  for (const CNumberDifference& number : differences.identity)
    identity.push_back(
        {{"name", number.field->name}, {"request", number.field->request}, {"a", number.a}, {"b", number.b}});
  // Null when the flag is the same in both; otherwise both values as booleans.
  document["samePasswordOnly"] =
      differences.bSamePasswordOnly
          ? CJson{{"a", a.m_bSamePasswordOnly != 0}, {"b", b.m_bSamePasswordOnly != 0}}
          : CJson();
  // differs is always present; a and b are added only when the passwords differ and revealing was
  // asked for.
  CJson& password = document["password"] = CJson{{"differs", differences.bPassword}};
  if (differences.bPassword && options.bRevealPassword) {
    password["a"] = JsonDeviceText(a.m_strProjectPassword);
    password["b"] = JsonDeviceText(b.m_strProjectPassword);
  }
  document["reservedDiffers"] = differences.bReserved;
  CJson& lists = document["lists"] = CJson::array();
  for (const CListDifference& list : differences.lists) {
    CJson texts = CJson::array();
    for (const CTextDifference& text : list.texts)
      texts.push_back({{"address", JsonDeviceText(text.address)},
                       {"a", OptionalDeviceText(text.a)},
                       {"b", OptionalDeviceText(text.b)}});
    // orderOnly is true when the list differs yet no text changed, matching the text output's note
    // about another order.
    lists.push_back({{"name", list.name},
                     {"countA", list.countA},
                     {"countB", list.countB},
                     {"orderOnly", list.texts.empty()},
                     {"texts", std::move(texts)}});
  }
  return document;
}

}  // namespace qt40::fleet
