#pragma once
// Resource images built in memory, in the compiled resource layout the
// program reads from its modules.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ResourceModule.h"

namespace qt40test {

inline constexpr uint16_t kLangGerman = 0x0407;
inline constexpr uint16_t kLangEnglishUs = 0x0409;

struct CResEntryDef {
  qt40::CResId type;
  qt40::CResId name;
  std::vector<uint8_t> data;
  uint16_t language = kLangGerman;
};

// A .res image: the empty opening entry, then the given entries.
std::vector<uint8_t> MakeRes(const std::vector<CResEntryDef>& entries);

// The string table blocks (type 6, 16 texts each) holding the given ids and
// ASCII texts.
std::vector<CResEntryDef> StringTableEntries(const std::map<unsigned, std::string>& strings,
                                             uint16_t language = kLangEnglishUs);
// A .res image of a string table alone.
std::vector<uint8_t> StringTableRes(const std::map<unsigned, std::string>& strings);

// A small module put together entry by entry: named data entries, then the
// string table.
class CResBuilder {
public:
  void AddData(const std::string& name, const std::string& type, std::vector<uint8_t> data);
  void AddString(unsigned id, const std::string& ascii) { m_strings[id] = ascii; }
  std::vector<uint8_t> Bytes() const;
  std::unique_ptr<qt40::CResourceModule> Build() const;

private:
  std::vector<CResEntryDef> m_data;
  std::map<unsigned, std::string> m_strings;
};

}  // namespace qt40test
