#pragma once
// A resource module: a library whose ELF section ".rsrc" carries a compiled
// resource script (.res). The reader indexes the entries and hands out plain
// structures; the window code turns them into wx objects.
//
// A damaged section or entry never crashes the reader and never makes it read
// outside the section: the module is then absent, or the entry missing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qt40 {

// Standard resource type numbers.
enum : uint16_t {
  RT_CURSOR = 1, RT_BITMAP = 2, RT_ICON = 3, RT_MENU = 4, RT_DIALOG = 5,
  RT_STRING = 6, RT_ACCELERATOR = 9, RT_RCDATA = 10, RT_GROUP_ICON = 14,
  RT_VERSION = 16, RT_MANIFEST = 24, RT_TOOLBAR = 241,
};

// A resource type or name: a number, or a text compared without regard to case.
struct CResId {
  bool isNumber = true;
  uint16_t number = 0;
  std::string text;  // upper case when !isNumber

  CResId(uint16_t n) : isNumber(true), number(n) {}  // NOLINT: ids read like numbers
  CResId(const char* s);                             // NOLINT
  CResId(std::string_view s);                        // NOLINT
  bool operator==(const CResId& other) const;
};

struct CDialogControl {
  uint32_t id = 0;           // 65535 for the no-id value
  std::string className;     // "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX" or a custom name
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string text;          // UTF-8; empty when the title is an ordinal
  bool textIsOrdinal = false;
  uint16_t textOrdinal = 0;  // e.g. the icon id of an icon control
};

struct CDialogTemplate {
  bool extended = false;     // DIALOGEX
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::string menu;          // rarely used
  std::string className;
  std::string caption;
  uint16_t pointSize = 0;    // when the style has DS_SETFONT
  uint16_t weight = 0;
  bool italic = false;
  std::string fontName;
  std::vector<CDialogControl> controls;
};

struct CMenuItem {
  std::string text;          // UTF-8, with '&' and '\t' as in the script
  uint16_t id = 0;
  uint16_t flags = 0;        // MF_GRAYED 0x1, MF_DISABLED 0x2, MF_CHECKED 0x8, MF_POPUP 0x10, MF_MENUBARBREAK 0x20, MF_END 0x80
  bool separator = false;
  std::vector<CMenuItem> children;  // for a popup
  bool IsPopup() const { return (flags & 0x10) != 0; }
  bool IsGrayed() const { return (flags & 0x1) != 0; }
};

struct CMenuTemplate {
  std::vector<CMenuItem> items;  // the menu bar's popups
};

struct CAccelerator {
  uint8_t flags = 0;    // FVIRTKEY 0x01, FNOINVERT 0x02, FSHIFT 0x04, FCONTROL 0x08, FALT 0x10
  uint16_t key = 0;     // virtual key code or character
  uint16_t command = 0;
};

struct CToolBarTemplate {
  uint16_t version = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint16_t> ids;  // 0 for a separator
};

// A picture decoded to 8-bit RGBA rows, top row first.
struct CImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4
};

// One entry of a module, as listed by CResourceModule::Entries.
struct CResEntryInfo {
  CResId type;
  CResId name;
  uint16_t language = 0;
  size_t size = 0;
};

struct CFixedFileInfo {
  uint16_t fileVersion[4] = {0, 0, 0, 0};     // major, minor, third, fourth
  uint16_t productVersion[4] = {0, 0, 0, 0};
  uint32_t fileFlags = 0;
  uint32_t fileType = 0;
};

class CResourceModule {
public:
  ~CResourceModule();
  CResourceModule(const CResourceModule&) = delete;
  CResourceModule& operator=(const CResourceModule&) = delete;

  // Reads the ".rsrc" section of a language module from its file: a shared
  // object of this machine whose headers all lie inside the file. Nothing of
  // the file is loaded or run. nullptr when the file is no such object or
  // its section is missing or damaged (the module is absent).
  static std::unique_ptr<CResourceModule> Load(const std::string& path);
  // Reads the ".rsrc" section of any ELF file the same way (the program
  // file itself). nullptr when there is no readable section.
  static std::unique_ptr<CResourceModule> ReadFile(const std::string& path);
  // Indexes raw .res bytes (tests and fuzzing). nullptr when damaged.
  static std::unique_ptr<CResourceModule> FromResBytes(std::vector<uint8_t> bytes);

  const std::string& Path() const { return m_path; }

  // Every entry in the order of the section.
  std::vector<CResEntryInfo> Entries() const;

  // Raw entry data by type and name (language ignored); nullptr when missing.
  const std::vector<uint8_t>* FindData(const CResId& name, const CResId& type) const;

  std::string LoadString(unsigned id) const;  // UTF-8; empty when missing
  bool HasString(unsigned id) const;
  std::optional<CFixedFileInfo> VersionInfo() const;
  // A text of the version block's string table, e.g. "CompanyName".
  std::optional<std::string> VersionString(const std::string& key) const;
  std::optional<CDialogTemplate> Dialog(unsigned id) const;
  std::optional<CMenuTemplate> Menu(unsigned id) const;
  std::optional<std::vector<CAccelerator>> Accelerators(unsigned id) const;
  std::optional<CToolBarTemplate> ToolBar(unsigned id) const;
  // The icon of a group whose size is nearest to the wanted one.
  std::optional<CImage> Icon(unsigned id, int wantedSize = 32) const;
  std::optional<CImage> Bitmap(unsigned id) const;

private:
  CResourceModule() = default;
  struct Entry;
  std::string m_path;
  std::vector<std::unique_ptr<Entry>> m_entries;  // each holds a copy of its data
  friend struct CResourceModuleBuilder;
};

}  // namespace qt40
