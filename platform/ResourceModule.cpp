/*
 * Indexes a compiled resource script (.res), taken from an ELF file's ".rsrc" section or given as
 * raw bytes, into entries that each own a copy of their data, then answers lookups by type and
 * name. CResourceModuleBuilder, a friend, creates the module through its private constructor and
 * fills m_entries once; after that the module is only read. Typed accessors find raw data through
 * FindData or FindNumbered and pass it to the template parsers or to DecodeDib, so a damaged entry
 * gives empty or nullopt while the rest of the module stays usable.
 */
#include "platform/ResourceModule.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/DibImage.h"
#include "platform/ElfSection.h"
#include "platform/ResReader.h"
#include "platform/ResTemplates.h"

namespace qt40 {

namespace {

// Minimal header: sizes, numeric type and name, and the fixed trailer.
constexpr uint32_t kMinHeader = 32;

// Ordinals become numeric ids; text names are upper-cased, matching CResId's string constructors,
// so that operator== compares them without regard to case.
CResId IdFrom(const CResReader::SzOrOrd& n) {
  if (n.isOrdinal) return CResId(n.ordinal);
  CResId id(uint16_t{0});
  id.isNumber = false;
  id.text = UpperAscii(n.text);
  return id;
}

}  // namespace

CResId::CResId(const char* s) : CResId(std::string_view(s ? s : "")) {}

// "#123" becomes the number 123; "#70000", "#12a" and a lone "#" fall through and are kept as
// upper-cased text.
CResId::CResId(std::string_view s) {
  // "#123" names the number 123, as resource lookups have always allowed.
  if (s.size() > 1 && s[0] == '#') {
    unsigned value = 0;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data() + 1, end, value);
    // ptr == end refuses trailing characters, and the bound keeps the value a valid ordinal.
    if (ec == std::errc() && ptr == end && value <= 0xFFFF) {
      isNumber = true;
      number = static_cast<uint16_t>(value);
      return;
    }
  }
  isNumber = false;
  text = UpperAscii(s);
}

bool CResId::operator==(const CResId& other) const {
  // A number never equals a text: CResId(5) and CResId("5") differ, while CResId("#5") equals
  // CResId(5).
  if (isNumber != other.isNumber) return false;
  return isNumber ? number == other.number : text == other.text;
}

struct CResourceModule::Entry {
  CResId type{uint16_t{0}};
  CResId name{uint16_t{0}};
  uint16_t language = 0;
  std::vector<uint8_t> data;
};

struct CResourceModuleBuilder {
  // Indexes the entries of a .res image. Fails unless the image starts with
  // the empty entry that opens every .res file and every entry lies wholly
  // inside the image.
  static bool Index(CResourceModule& module, const std::vector<uint8_t>& bytes) {
    using Entry = CResourceModule::Entry;
    const size_t size = bytes.size();
    size_t pos = 0;
    bool first = true;
    while (pos < size) {
      const size_t remaining = size - pos;
      // Too few bytes for another header; an image shorter than 32 bytes indexes nothing and
      // fails.
      if (remaining < kMinHeader) {
        // Zero padding after the last entry is harmless.
        return !first && std::all_of(bytes.begin() + static_cast<ptrdiff_t>(pos), bytes.end(),
                                     [](uint8_t b) { return b == 0; });
      }
      CResReader r(bytes.data() + pos, remaining);
      const uint32_t dataSize = r.Dword();
      const uint32_t headerSize = r.Dword();
      // headerSize is checked against remaining first, so remaining - headerSize cannot wrap.
      if (headerSize < kMinHeader || headerSize > remaining || dataSize > remaining - headerSize) {
        return false;
      }
      // This reader is bounded by the header, so names running past it make Ok() false instead of
      // reading entry data.
      CResReader h(bytes.data() + pos, headerSize);
      // Skips the two size dwords already read by r.
      h.Skip(8);
      const CResReader::SzOrOrd type = h.NameOrOrdinal();
      const CResReader::SzOrOrd name = h.NameOrOrdinal();
      h.AlignDword();
      h.Dword();  // data version
      h.Word();   // memory flags
      const uint16_t language = h.Word();
      h.Dword();  // version
      h.Dword();  // characteristics
      if (!h.Ok()) return false;
      // The opening entry (type 0, no data) must come first and is not indexed; later empty
      // entries are skipped as well.
      const bool empty = type.isOrdinal && type.ordinal == 0 && dataSize == 0;
      if (first && !empty) return false;
      if (!empty) {
        auto e = std::make_unique<Entry>();
        e->type = IdFrom(type);
        e->name = IdFrom(name);
        e->language = language;
        const auto* data = bytes.data() + pos + headerSize;
        e->data.assign(data, data + dataSize);
        module.m_entries.push_back(std::move(e));
      }
      first = false;
      const size_t next = pos + headerSize + dataSize;
      // Entries start on 4-byte boundaries: next = 45 continues at 48; min() ends the loop when
      // the padding would pass the end.
      pos = std::min(size, (next + 3) & ~size_t{3});
    }
    // An empty image has no opening entry and fails.
    return !first;
  }

  static std::unique_ptr<CResourceModule> Make() {
    return std::unique_ptr<CResourceModule>(new CResourceModule());  // private constructor
  }
};

CResourceModule::~CResourceModule() = default;

std::unique_ptr<CResourceModule> CResourceModule::FromResBytes(std::vector<uint8_t> bytes) {
  auto module = CResourceModuleBuilder::Make();
  // Entries copy their slices, so bytes may be released when this returns.
  if (!CResourceModuleBuilder::Index(*module, bytes)) return nullptr;
  return module;
}

namespace {

std::unique_ptr<CResourceModule> ReadSection(const std::string& path, EElfFile kind) {
  std::vector<uint8_t> section;
  if (ReadElfSection(path, ".rsrc", section, kind) != ELF_OK) return nullptr;
  return CResourceModule::FromResBytes(std::move(section));
}

}  // namespace

std::unique_ptr<CResourceModule> CResourceModule::ReadFile(const std::string& path) {
  // Differs from Load only in the kind of ELF file passed to ReadElfSection.
  auto module = ReadSection(path, EElfFile::Any);
  if (module) module->m_path = path;
  return module;
}

std::unique_ptr<CResourceModule> CResourceModule::Load(const std::string& path) {
  // A module is data. Its bytes are read, never loaded or mapped executable:
  // code in it, a constructor or exit handler, never runs, and the headers
  // that only a dynamic loader acts on cannot harm the program.
  auto module = ReadSection(path, EElfFile::SharedObjectOfThisMachine);
  if (module) module->m_path = path;
  return module;
}

std::vector<CResEntryInfo> CResourceModule::Entries() const {
  std::vector<CResEntryInfo> out;
  out.reserve(m_entries.size());
  for (const auto& e : m_entries) out.push_back({e->type, e->name, e->language, e->data.size()});
  return out;
}

const std::vector<uint8_t>* CResourceModule::FindData(const CResId& name, const CResId& type) const {
  // The first match in section order wins; language is ignored, so of several translations the
  // earliest is returned.
  for (const auto& e : m_entries) {
    if (e->type == type && e->name == name) return &e->data;
  }
  return nullptr;
}

namespace {

const std::vector<uint8_t>* FindNumbered(const CResourceModule& m, unsigned id, uint16_t type) {
  // Larger ids are not ordinals; without this check 65541 would be truncated to 5.
  if (id > 0xFFFF) return nullptr;
  return m.FindData(CResId(static_cast<uint16_t>(id)), CResId(type));
}

}  // namespace

std::string CResourceModule::LoadString(unsigned id) const {
  if (id > 0xFFFF) return {};
  // Each block holds 16 strings: id 35 is in block 3, at index 3.
  const auto* block = FindNumbered(*this, id / 16 + 1, RT_STRING);
  if (!block) return {};
  return ParseStringBlock(*block)[id % 16];
}

// A string present but empty counts as missing.
bool CResourceModule::HasString(unsigned id) const { return !LoadString(id).empty(); }

std::optional<CFixedFileInfo> CResourceModule::VersionInfo() const {
  for (const auto& e : m_entries) {
    // Only the first RT_VERSION entry is tried; if it is damaged the result is nullopt even when
    // another follows.
    if (e->type == CResId(RT_VERSION)) return ParseFixedFileInfo(e->data);
  }
  return std::nullopt;
}

std::optional<std::string> CResourceModule::VersionString(const std::string& key) const {
  for (const auto& e : m_entries) {
    if (e->type == CResId(RT_VERSION)) return ParseVersionString(e->data, key);
  }
  return std::nullopt;
}

std::optional<CDialogTemplate> CResourceModule::Dialog(unsigned id) const {
  const auto* data = FindNumbered(*this, id, RT_DIALOG);
  return data ? ParseDialog(*data) : std::nullopt;
}

std::optional<CMenuTemplate> CResourceModule::Menu(unsigned id) const {
  const auto* data = FindNumbered(*this, id, RT_MENU);
  return data ? ParseMenu(*data) : std::nullopt;
}

std::optional<std::vector<CAccelerator>> CResourceModule::Accelerators(unsigned id) const {
  const auto* data = FindNumbered(*this, id, RT_ACCELERATOR);
  return data ? ParseAccelerators(*data) : std::nullopt;
}

std::optional<CToolBarTemplate> CResourceModule::ToolBar(unsigned id) const {
  const auto* data = FindNumbered(*this, id, RT_TOOLBAR);
  return data ? ParseToolBar(*data) : std::nullopt;
}

std::optional<CImage> CResourceModule::Icon(unsigned id, int wantedSize) const {
  const auto* group = FindNumbered(*this, id, RT_GROUP_ICON);
  if (!group) return std::nullopt;
  struct Candidate {
    int size;
    int bpp;
    uint16_t id;
  };
  std::vector<Candidate> candidates;
  CResReader r(group->data(), group->size());
  r.Word();  // reserved
  const uint16_t kind = r.Word();
  const uint16_t count = r.Word();
  // Only a group with kind 1 is read.
  if (!r.Ok() || kind != 1) return std::nullopt;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t w = r.Byte();
    r.Skip(3);  // height, colour count, reserved
    r.Word();   // planes
    const uint16_t bpp = r.Word();
    r.Dword();  // bytes
    const uint16_t iconId = r.Word();
    // A count larger than the data stops at the entries read so far.
    if (!r.Ok()) break;
    // A width byte of 0 stands for 256.
    candidates.push_back({w == 0 ? 256 : w, bpp, iconId});
  }
  // Nearest size first; among equal sizes the most colours.
  std::stable_sort(candidates.begin(), candidates.end(), [wantedSize](const Candidate& a, const Candidate& b) {
    const int da = std::abs(a.size - wantedSize), db = std::abs(b.size - wantedSize);
    return da != db ? da < db : a.bpp > b.bpp;
  });
  for (const Candidate& c : candidates) {
    const auto* data = FindNumbered(*this, c.id, RT_ICON);
    // A missing or undecodable icon passes on to the next candidate.
    if (!data) continue;
    if (auto img = DecodeDib(data->data(), data->size(), true)) return img;
  }
  return std::nullopt;
}

std::optional<CImage> CResourceModule::Bitmap(unsigned id) const {
  const auto* data = FindNumbered(*this, id, RT_BITMAP);
  return data ? DecodeDib(data->data(), data->size(), false) : std::nullopt;
}

}  // namespace qt40
