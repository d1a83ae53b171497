/*
 * Parses binary little-endian resource templates (string blocks, dialogs, menus, accelerator
 * tables, toolbars and version blocks) into plain structures through CResReader. A failed reader
 * keeps returning zeros, so each parser reads a group of fields and then checks the reader once.
 * Damage such as a missing end marker or a count above kMaxItems yields std::nullopt. Version
 * blocks are walked as nested nodes by ReadVersionNode, which keeps each node inside its parent's
 * end.
 */
#include "platform/ResTemplates.h"

#include "platform/ResReader.h"

namespace qt40 {
namespace {

constexpr uint16_t kMfEnd = 0x80;
constexpr uint16_t kMfSeparator = 0x800;
constexpr uint32_t kDsSetFont = 0x40;
constexpr uint32_t kDsShellFont = 0x48;
// Popups nest rarely more than a few levels; the limit keeps a damaged menu
// from recursing without end.
constexpr int kMaxMenuDepth = 16;
constexpr uint16_t kMaxItems = 4096;

// "#" and the number, appended rather than "#" + text: GCC 12 at -O3 warns
// falsely (-Wrestrict) about the insert that operator+ does.
std::string OrdinalText(unsigned number) {
  std::string text = "#";
  text += std::to_string(number);
  return text;
}

// Maps the predefined control atoms to their class names; any other atom becomes "#" and its
// number, the same form NameText gives an ordinal.
std::string ClassFromAtom(uint16_t atom) {
  switch (atom) {
    case 0x80: return "BUTTON";
    case 0x81: return "EDIT";
    case 0x82: return "STATIC";
    case 0x83: return "LISTBOX";
    case 0x84: return "SCROLLBAR";
    case 0x85: return "COMBOBOX";
    default: return OrdinalText(atom);
  }
}

std::string NameText(const CResReader::SzOrOrd& n) {
  return n.isOrdinal ? OrdinalText(n.ordinal) : n.text;
}

}  // namespace

// A block holds 16 length-prefixed UTF-16 strings, and a zero length gives an empty one. When an
// entry runs past the data, it and all entries after it stay empty.
std::array<std::string, 16> ParseStringBlock(const std::vector<uint8_t>& data) {
  std::array<std::string, 16> out;
  CResReader r(data.data(), data.size());
  for (auto& s : out) {
    const uint16_t len = r.Word();
    if (!r.Ok()) break;
    s = r.Utf16n(len);
    if (!r.Ok()) {
      s.clear();
      break;
    }
  }
  return out;
}

std::optional<CDialogTemplate> ParseDialog(const std::vector<uint8_t>& data) {
  CResReader r(data.data(), data.size());
  CDialogTemplate d;
  const uint16_t w0 = r.Word();
  const uint16_t w1 = r.Word();
  // The extended form starts with version 1 and signature 0xFFFF. In the classic form those two
  // words are the low and high halves of the style.
  d.extended = w0 == 1 && w1 == 0xFFFF;
  if (d.extended) {
    r.Dword();  // help id
    d.exStyle = r.Dword();
    d.style = r.Dword();
  } else {
    d.style = static_cast<uint32_t>(w0) | (static_cast<uint32_t>(w1) << 16);
    d.exStyle = r.Dword();
  }
  const uint16_t count = r.Word();
  d.x = r.Short();
  d.y = r.Short();
  d.cx = r.Short();
  d.cy = r.Short();
  d.menu = NameText(r.NameOrOrdinal());
  d.className = NameText(r.NameOrOrdinal());
  d.caption = r.Utf16z();
  // The font fields are present only with a font style bit; the extended form adds weight, italic
  // and character set.
  if ((d.style & kDsSetFont) != 0 || (d.style & kDsShellFont) == kDsShellFont) {
    d.pointSize = r.Word();
    if (d.extended) {
      d.weight = r.Word();
      d.italic = r.Byte() != 0;
      r.Byte();  // character set
    }
    d.fontName = r.Utf16z();
  }
  // Read errors are checked once here, after the header. The count limit keeps a damaged header
  // from reserving a huge vector.
  if (!r.Ok() || count > kMaxItems) return std::nullopt;

  d.controls.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    r.AlignDword();
    CDialogControl c;
    if (d.extended) {
      r.Dword();  // help id
      c.exStyle = r.Dword();
      c.style = r.Dword();
    } else {
      c.style = r.Dword();
      c.exStyle = r.Dword();
    }
    c.x = r.Short();
    c.y = r.Short();
    c.cx = r.Short();
    c.cy = r.Short();
    c.id = d.extended ? r.Dword() : r.Word();
    // -1 stored in a double word is the same no-id value as in a word.
    if (c.id == 0xFFFFFFFFu) c.id = 0xFFFF;
    const CResReader::SzOrOrd cls = r.NameOrOrdinal();
    // Class names given as text are upper-cased to match the atom names, so "Button" and BUTTON
    // agree.
    c.className = cls.isOrdinal ? ClassFromAtom(cls.ordinal) : UpperAscii(cls.text);
    const CResReader::SzOrOrd title = r.NameOrOrdinal();
    c.textIsOrdinal = title.isOrdinal;
    c.textOrdinal = title.ordinal;
    c.text = title.isOrdinal ? std::string() : title.text;
    const uint16_t extra = r.Word();
    // Creation data is skipped by its byte count; running past the end fails the reader and
    // rejects the whole dialog.
    r.Skip(extra);
    if (!r.Ok()) return std::nullopt;
    d.controls.push_back(std::move(c));
  }
  return d;
}

namespace {

bool ParseMenuItems(CResReader& r, std::vector<CMenuItem>& items, int depth) {
  if (depth > kMaxMenuDepth) return false;
  for (;;) {
    CMenuItem item;
    item.flags = r.Word();
    // Popup items carry no id. Their children follow the text directly and end at the child whose
    // flags hold kMfEnd.
    if (!item.IsPopup()) item.id = r.Word();
    item.text = r.Utf16z();
    if (!r.Ok()) return false;
    // A normal item with id 0 and empty text counts as a separator even without the separator
    // flag.
    item.separator = !item.IsPopup() && ((item.flags & kMfSeparator) != 0 ||
                                         (item.id == 0 && item.text.empty()));
    if (item.IsPopup() && !ParseMenuItems(r, item.children, depth + 1)) return false;
    const bool last = (item.flags & kMfEnd) != 0;
    items.push_back(std::move(item));
    // kMaxItems bounds each level separately, not the whole menu.
    if (items.size() > kMaxItems) return false;
    if (last) return true;
  }
}

}  // namespace

std::optional<CMenuTemplate> ParseMenu(const std::vector<uint8_t>& data) {
  CResReader r(data.data(), data.size());
  const uint16_t version = r.Word();
  const uint16_t headerSize = r.Word();
  if (!r.Ok() || version != 0) return std::nullopt;  // extended menus are not used
  // The header-size word gives the bytes to skip before the first item; an empty menu results when
  // nothing follows.
  r.Skip(headerSize);
  CMenuTemplate menu;
  if (!r.Ok() || r.Remaining() == 0) return menu;
  if (!ParseMenuItems(r, menu.items, 0)) return std::nullopt;
  return menu;
}

std::optional<std::vector<CAccelerator>> ParseAccelerators(const std::vector<uint8_t>& data) {
  CResReader r(data.data(), data.size());
  std::vector<CAccelerator> out;
  // Each entry takes 8 bytes: flags, key, command and a padding word. Bit 0x80 of the flags marks
  // the last entry and is dropped from the stored flags. Running out of data before that entry
  // rejects the table.
  while (r.Remaining() >= 8) {
    CAccelerator a;
    const uint16_t flags = r.Word();
    a.flags = static_cast<uint8_t>(flags & 0x7F);
    a.key = r.Word();
    a.command = r.Word();
    r.Word();  // padding
    out.push_back(a);
    if ((flags & 0x80) != 0) return out;
  }
  return std::nullopt;  // no entry marked as the last one
}

std::optional<CToolBarTemplate> ParseToolBar(const std::vector<uint8_t>& data) {
  CResReader r(data.data(), data.size());
  CToolBarTemplate t;
  t.version = r.Word();
  t.width = r.Word();
  t.height = r.Word();
  const uint16_t count = r.Word();
  // Bounding count by half the remaining bytes ensures that the id reads below never fail.
  if (!r.Ok() || t.version != 1 || count > r.Remaining() / 2) return std::nullopt;
  t.ids.reserve(count);
  for (uint16_t i = 0; i < count; ++i) t.ids.push_back(r.Word());
  return t;
}

namespace {

// One node of the version block: length, value length, type, key, value,
// children. `end` is where the node ends within the data.
struct CVersionNode {
  size_t start = 0;
  size_t end = 0;
  uint16_t valueLength = 0;
  uint16_t type = 0;
  std::string key;
  size_t valueStart = 0;
  size_t childrenStart = 0;
};

// Reads one node header at the next 4-byte boundary and fills n. It fails when the node starts at
// or past limit, when its length is below the 6 header bytes or runs past limit, or when its key
// or value does not fit inside it.
bool ReadVersionNode(CResReader& r, size_t limit, CVersionNode& n) {
  r.AlignDword();
  n.start = r.Pos();
  if (n.start >= limit) return false;
  const uint16_t length = r.Word();
  n.valueLength = r.Word();
  n.type = r.Word();
  n.key = r.Utf16z();
  r.AlignDword();
  if (!r.Ok() || length < 6 || length > limit - n.start || r.Pos() > n.start + length) return false;
  n.end = n.start + length;
  n.valueStart = r.Pos();
  // Text values count UTF-16 units, binary values bytes.
  const size_t valueBytes = n.type == 1 ? size_t{n.valueLength} * 2 : n.valueLength;
  // Example: a text value of 5 units takes 10 bytes, and whatever follows it up to n.end is the
  // node's children.
  if (valueBytes > n.end - n.valueStart) return false;
  n.childrenStart = n.valueStart + valueBytes;
  return true;
}

}  // namespace

std::optional<CFixedFileInfo> ParseFixedFileInfo(const std::vector<uint8_t>& data) {
  CResReader r(data.data(), data.size());
  CVersionNode root;
  if (!ReadVersionNode(r, data.size(), root) || root.key != "VS_VERSION_INFO" ||
      root.valueLength < 52) {
    return std::nullopt;
  }
  // The fixed part is read from the start of the root's value; its first double word must equal
  // the signature, or the block is rejected.
  r.Seek(root.valueStart);
  if (r.Dword() != 0xFEEF04BDu) return std::nullopt;
  r.Dword();  // structure version
  CFixedFileInfo info;
  // Each pair holds four 16-bit numbers, most significant first. fileMs 0x00030000 with fileLs
  // 0x00000001 gives {3, 0, 0, 1}, which FormatFileVersionText shows as "3.0 SR1" when no label is
  // set.
  const uint32_t fileMs = r.Dword(), fileLs = r.Dword();
  const uint32_t prodMs = r.Dword(), prodLs = r.Dword();
  r.Dword();  // flags mask
  info.fileFlags = r.Dword();
  r.Dword();  // operating system
  info.fileType = r.Dword();
  if (!r.Ok()) return std::nullopt;
  info.fileVersion[0] = static_cast<uint16_t>(fileMs >> 16);
  info.fileVersion[1] = static_cast<uint16_t>(fileMs);
  info.fileVersion[2] = static_cast<uint16_t>(fileLs >> 16);
  info.fileVersion[3] = static_cast<uint16_t>(fileLs);
  info.productVersion[0] = static_cast<uint16_t>(prodMs >> 16);
  info.productVersion[1] = static_cast<uint16_t>(prodMs);
  info.productVersion[2] = static_cast<uint16_t>(prodLs >> 16);
  info.productVersion[3] = static_cast<uint16_t>(prodLs);
  return info;
}

std::optional<std::string> ParseVersionString(const std::vector<uint8_t>& data,
                                              const std::string& key) {
  CResReader r(data.data(), data.size());
  CVersionNode root;
  if (!ReadVersionNode(r, data.size(), root) || root.key != "VS_VERSION_INFO") return std::nullopt;
  // Root -> "StringFileInfo" -> one table per language -> values.
  r.Seek(root.childrenStart);
  // Nodes are visited as siblings: after each one the reader jumps to its end, and ReadVersionNode
  // realigns before the next. Only children of "StringFileInfo" are searched, and the first table
  // holding the key wins.
  while (r.Ok() && r.Pos() < root.end) {
    CVersionNode info;
    if (!ReadVersionNode(r, root.end, info)) return std::nullopt;
    if (info.key == "StringFileInfo") {
      r.Seek(info.childrenStart);
      while (r.Ok() && r.Pos() < info.end) {
        CVersionNode table;
        if (!ReadVersionNode(r, info.end, table)) return std::nullopt;
        r.Seek(table.childrenStart);
        while (r.Ok() && r.Pos() < table.end) {
          CVersionNode value;
          if (!ReadVersionNode(r, table.end, value)) return std::nullopt;
          if (value.key == key) {
            // The value is read only within its own node. A text with no terminator there is taken
            // whole, as a counted text of all its units.
            CResReader v(data.data() + value.valueStart, value.end - value.valueStart);
            std::string text = v.Utf16z();
            if (!v.Ok()) {
              CResReader all(data.data() + value.valueStart, value.end - value.valueStart);
              text = all.Utf16n((value.end - value.valueStart) / 2);
            }
            return text;
          }
          r.Seek(value.end);
        }
        r.Seek(table.end);
      }
    }
    r.Seek(info.end);
  }
  return std::nullopt;
}

}  // namespace qt40
