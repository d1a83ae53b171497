/*
 * Builds compiled resource images in memory, writing every number little-endian. MakeRes writes a
 * zero-sized opening entry and then passes each CResEntryDef to PutEntry, which writes the type
 * and name ids, padding and fixed header fields, followed by the data padded to four bytes.
 * StringTableEntries packs ids into sixteen-slot type 6 blocks. CResBuilder collects named data
 * entries and strings, Bytes joins them into one image, and Build hands that image to
 * CResourceModule::FromResBytes.
 */
#include "tests/support/ResBuilder.h"

#include <string_view>

namespace qt40test {
namespace {

void PutWord(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutDword(std::vector<uint8_t>& out, uint32_t v) {
  PutWord(out, static_cast<uint16_t>(v));
  PutWord(out, static_cast<uint16_t>(v >> 16));
}

void PutId(std::vector<uint8_t>& out, const qt40::CResId& id) {
  if (id.isNumber) {
    PutWord(out, 0xFFFF);
    PutWord(out, id.number);
    return;
  }
  // Each char becomes one 16-bit unit holding its byte value, and a zero unit ends the name.
  for (char c : id.text) PutWord(out, static_cast<uint8_t>(c));
  PutWord(out, 0);
}

void PutEntry(std::vector<uint8_t>& out, const CResEntryDef& entry) {
  std::vector<uint8_t> header;
  PutId(header, entry.type);
  PutId(header, entry.name);
  while (header.size() % 4) header.push_back(0);
  PutDword(header, 0);       // data version
  PutWord(header, 0x1030);   // memory flags
  PutWord(header, entry.language);
  PutDword(header, 0);       // version
  PutDword(header, 0);       // characteristics
  PutDword(out, static_cast<uint32_t>(entry.data.size()));
  // The header size counts the two size dwords written here plus the header itself: two numeric
  // ids take 8 bytes and the fixed fields 16, giving 8 + 8 + 16 = 32.
  PutDword(out, static_cast<uint32_t>(header.size() + 8));
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), entry.data.begin(), entry.data.end());
  while (out.size() % 4) out.push_back(0);
}

}  // namespace

std::vector<uint8_t> MakeRes(const std::vector<CResEntryDef>& entries) {
  std::vector<uint8_t> out;
  // The opening entry has numeric type and name 0 and no data, so it takes exactly 32 bytes.
  PutEntry(out, {uint16_t{0}, uint16_t{0}, {}, 0});
  for (const auto& e : entries) PutEntry(out, e);
  return out;
}

std::vector<CResEntryDef> StringTableEntries(const std::map<unsigned, std::string>& strings,
                                             uint16_t language) {
  std::map<unsigned, std::vector<std::string>> blocks;
  for (const auto& [id, text] : strings) {
    // Block ids start at 1, so id 35 lands in block 35/16+1 = 3, slot 35%16 = 3. resize keeps
    // texts already placed, so ids of one block can arrive in any order.
    auto& block = blocks[id / 16 + 1];
    block.resize(16);
    block[id % 16] = text;
  }
  std::vector<CResEntryDef> entries;
  for (const auto& [blockId, texts] : blocks) {
    std::vector<uint8_t> data;
    // All 16 slots are written, and an empty slot gives only its zero length word.
    for (const std::string& text : texts) {
      PutWord(data, static_cast<uint16_t>(text.size()));
      for (char c : text) PutWord(data, static_cast<uint8_t>(c));
    }
    entries.push_back({uint16_t{6}, static_cast<uint16_t>(blockId), std::move(data), language});
  }
  return entries;
}

std::vector<uint8_t> StringTableRes(const std::map<unsigned, std::string>& strings) {
  return MakeRes(StringTableEntries(strings));
}

void CResBuilder::AddData(const std::string& name, const std::string& type, std::vector<uint8_t> data) {
  // The entry stores type first and name second, the reverse of the parameter order, and is always
  // tagged US English.
  m_data.push_back({std::string_view(type), std::string_view(name), std::move(data), kLangEnglishUs});
}

std::vector<uint8_t> CResBuilder::Bytes() const {
  std::vector<CResEntryDef> entries = m_data;
  // String tables always follow all data entries, whatever order AddData and AddString were called
  // in.
  for (auto& table : StringTableEntries(m_strings)) entries.push_back(std::move(table));
  return MakeRes(entries);
}

std::unique_ptr<qt40::CResourceModule> CResBuilder::Build() const {
  return qt40::CResourceModule::FromResBytes(Bytes());
}

}  // namespace qt40test
