/*
 * Assembles a resource image in memory and hands it to CResourceModule::FromResBytes. Build writes
 * an empty opening entry, then each added data entry in insertion order, then one entry per block
 * of 16 string ids. All of these go through Entry, which writes the two size fields, the type and
 * name header padded to four bytes, the fixed fields and the data padded to four bytes. Build may
 * be called more than once; each call makes a fresh image.
 */
#pragma once
// A small resource module built in memory: named data entries and strings,
// in the compiled resource layout the program reads from its modules.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ResourceModule.h"

class CResFixture {
public:
  void AddData(const std::string& name, const std::string& type, std::vector<uint8_t> data) {
    m_data.push_back({name, type, std::move(data)});
  }
  // A second call with the same id replaces the text; each byte of it becomes one 16-bit unit of
  // its own.
  void AddString(unsigned id, const std::string& ascii) { m_strings[id] = ascii; }

  std::unique_ptr<qt40::CResourceModule> Build() const {
    std::vector<uint8_t> res;
    Entry(res, Ordinal(0), Ordinal(0), {});
    for (const auto& d : m_data) Entry(res, Name(d.type), Name(d.name), d.data);
    std::map<unsigned, std::vector<uint8_t>> blocks;
    // Only creates the blocks, through operator[]: id 57344 gives block 57344/16+1 = 3585, which
    // holds ids 57344 to 57359, and the ids in it without a text are written with length 0.
    for (const auto& [id, text] : m_strings) blocks[id / 16 + 1];
    for (auto& [block, data] : blocks) {
      for (unsigned i = 0; i < 16; ++i) {
        auto it = m_strings.find((block - 1) * 16 + i);
        const std::string text = it == m_strings.end() ? std::string() : it->second;
        Word(data, static_cast<uint16_t>(text.size()));
        for (char c : text) Word(data, static_cast<uint8_t>(c));
      }
      Entry(res, Ordinal(6), Ordinal(static_cast<uint16_t>(block)), data);
    }
    return qt40::CResourceModule::FromResBytes(std::move(res));
  }

private:
  struct Data {
    std::string name, type;
    std::vector<uint8_t> data;
  };
  static void Word(std::vector<uint8_t>& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(w >> 8));
  }
  static void DWord(std::vector<uint8_t>& out, uint32_t d) {
    Word(out, static_cast<uint16_t>(d));
    Word(out, static_cast<uint16_t>(d >> 16));
  }
  // A numeric id: the marker word 0xFFFF, then the number, four bytes in all.
  static std::vector<uint8_t> Ordinal(uint16_t id) {
    std::vector<uint8_t> out;
    Word(out, 0xFFFF);
    Word(out, id);
    return out;
  }
  static std::vector<uint8_t> Name(const std::string& name) {
    std::vector<uint8_t> out;
    for (char c : name) Word(out, static_cast<uint8_t>(c));
    Word(out, 0);
    return out;
  }
  static void Entry(std::vector<uint8_t>& res, const std::vector<uint8_t>& type,
                    const std::vector<uint8_t>& name, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> header;
    header.insert(header.end(), type.begin(), type.end());
    header.insert(header.end(), name.begin(), name.end());
    while (header.size() % 4) header.push_back(0);
    DWord(res, static_cast<uint32_t>(data.size()));
    // Header size counts the two size fields (8), the padded names and the 16 bytes written below;
    // with two ordinals the names take 8 bytes, giving 32.
    DWord(res, static_cast<uint32_t>(8 + header.size() + 16));
    res.insert(res.end(), header.begin(), header.end());
    DWord(res, 0);       // data version
    Word(res, 0x1030);   // memory flags
    Word(res, 0x0409);   // language
    DWord(res, 0);       // version
    DWord(res, 0);       // characteristics
    res.insert(res.end(), data.begin(), data.end());
    while (res.size() % 4) res.push_back(0);
  }
  std::vector<Data> m_data;
  std::map<unsigned, std::string> m_strings;
};
