// The delivered module QT40L2g.so and the program file's own resources: every
// resource the program looks up is there, with the exact texts, layouts and
// tables it relies on.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QT40Ids.h"
#include "RcConstants.h"
#include "platform/ResourceModule.h"

namespace qt40 {
namespace {

// Shares one loaded module across every test of the suite: SetUpTestSuite loads it once, and each
// test's SetUp stops that test when loading gave null, so M() is only reached with a module
// present.
class ModuleContent : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_module = CResourceModule::Load(QT40_MODULE_FILE); }
  static void TearDownTestSuite() { s_module.reset(); }
  void SetUp() override { ASSERT_NE(s_module, nullptr) << "cannot load " << QT40_MODULE_FILE; }
  const CResourceModule& M() const { return *s_module; }
  static std::unique_ptr<CResourceModule> s_module;
};
std::unique_ptr<CResourceModule> ModuleContent::s_module;

struct StringCase {
  unsigned id;
  const char* text;
};

// Expected texts by string id, compared byte for byte, so escapes and line breaks in a text must
// match the stored bytes exactly.
const StringCase kStrings[] = {
  {128, "Downloader QT/MU50\nNEU\nQT/MU50 Document\nQT/40 Files (*.bdg)\n.bdg\nQT/MU50.Document\nQT/MU50 Document"},
  {32771, "Choose your language.\nLanguage"},
  {32773, "Download active project to device\nDownload"},
  {32774, "Upload active project from device\nUpload"},
  {32775, "W\xC3\xA4hlen Sie Ihre Sprache.\nDeutsch"},
  {32776, "Please select your language.\nEnglish"},
  {32777, "Choisissez votre langue.\nFrancais"},
  {32793, "Read device information.\nDevice information"},
  {57344, "QT/MU50"},
  {62212, "19200"},
  {62213, "2400"},
  {62214, "4800"},
  {62215, "9600"},
  {62218, "The selected COM-Port is not available"},
  {62219, "ISO 1745"},
  {62220, "Modbus"},
  {62241, "The connected device does not match the selected type"},
  {62242, "An error occured during communication.\n\nError:\t\t%1\nMessage:\t%2\n"},
  {62243, "No connection possible."},
  {62331, "Project PC -> Device"},
  {62332, "COM1"},
  {62333, "COM2"},
  {62334, "COM3"},
  {62335, "COM4"},
  {62336, "SIM/MU50"},
  {62337, "########"},
  {62342, "Wrong password!\nIf you are not aware of the password,don't try it again!\nOtherwise the engineering gets lost"},
  {62343, "That was one too many"},
  {62344, "COM5"},
  {62345, "COM6"},
  {62346, "COM7"},
  {62347, "COM8"},
  {62348, "Project PC <- Device"},
  {62349, "%1 has already been opened.\nWould You like to restore the last stored version?"},
  {62350, "yes"},
  {62351, "no"},
  {62352, "The engineering was downloaded successfully to device."},
  {62353, "The engineering was uploaded successfully from device."},
  {62354, "Info PC <- Device"},
  {62355, "Upload info..."},
  {62356, "Upload structure..."},
  {62357, "Upload parameter..."},
  {62358, "Download..."},
  {62359, "Profibus 1"},
  {62360, "Profibus 2"},
  {62361, "Profibus 3"},
  {62362, "Profibus 4"},
  {62363, "Password of engineering and device do not match.\nNo download possible."},
  {62364, "yes (equality)"},
  // Standard texts of the frame, the dialogs and the file commands.
  {57345, "Ready"},
  {61712, "Enter an integer."},
  {61714, "Enter an integer between %1 and %2."},
  {57600, "Create a new document\nNew"},
  {57601, "Open an existing document\nOpen"},
  {57603, "Save the active document\nSave"},
  {57604, "Save the active document with a new name\nSave As"},
  {57612, "Send the active document through electronic mail.\nSend message"},
  {57665, "Quit the application; prompts to save documents\nExit"},
  {57666, "Opens Help\nHelp Topics"},
  {59392, "Show or hide the toolbar\nToggle ToolBar"},
  {59393, "Show or hide the status bar\nToggle StatusBar"},
  {61440, "Open"},
  {61441, "Save As"},
  {61697, "Failed to open document."},
  {61698, "Failed to save document."},
  {61699, "Save changes to %1?"},
  {61728, "Unexpected file format."},
  {61857, "An unexpected error occurred while accessing %1."},
  {61858, "%1 was not found."},
  {61859, "%1 contains an invalid path."},
  {61860, "%1 could not be opened because there are too many open files."},
  {61861, "Access to %1 was denied."},
  {61862, "An invalid file handle was associated with %1."},
  {61863, "%1 could not be removed because it is the current directory."},
  {61864, "%1 could not be created because the directory is full."},
  {61865, "Seek failed on %1"},
  {61866, "A hardware I/O error was reported while accessing %1."},
  {61867, "A sharing violation occurred while accessing %1."},
  {61868, "A locking violation occurred while accessing %1."},
  {61869, "Disk full while accessing %1."},
  {61870, "An attempt was made to access %1 past its end."},
  {61840, "Unable to load mail system support."},
  {61841, "Mail system DLL is invalid."},
  {61842, "Send Mail failed to send message."},
};

// HasString is checked beside the text, so a listed id must be reported present and not only give
// a matching text.
TEST_F(ModuleContent, EveryStringIsByteExact) {
  for (const StringCase& c : kStrings) {
    EXPECT_EQ(M().LoadString(c.id), c.text) << "string " << c.id;
    EXPECT_TRUE(M().HasString(c.id)) << "string " << c.id;
  }
}

// 62365 falls in the block of 62352 to 62367 (62365/16 = 3897, remainder 13), right after 62364,
// and 70000 lies beyond any 16-bit id; each id must give an empty text and be reported absent.
TEST_F(ModuleContent, MissingStringsAreEmpty) {
  // 57346 shares a block with 57344/57345; 1 and 65535 have no block at all.
  for (unsigned id : {1u, 57346u, 62365u, 65535u, 70000u}) {
    EXPECT_EQ(M().LoadString(id), "") << id;
    EXPECT_FALSE(M().HasString(id)) << id;
  }
}

// What a control is, as the dialog code relies on it.
enum class Kind {
  Icon, Label, LabelNoPrefix, DefButton, Button, Edit, PasswordEdit,
  CheckBox, GroupBox, DropList, DropCombo, RadioFirst, Radio,
};

// A control matches only if it is a visible child; then the class name and the style bits its kind
// fixes are compared. Paired kinds (Label and LabelNoPrefix, Edit and PasswordEdit, RadioFirst and
// Radio) differ in a single bit, so each row accepts exactly one of the pair.
bool KindMatches(const CDialogControl& c, Kind kind) {
  const uint32_t s = c.style;
  // Button types are compared on the low four style bits, static types on the low five and combo
  // box types on the low two, so a default push button never passes as a plain one.
  const uint32_t low = s & 0x0F;
  const bool child = (s & WS_CHILD) && (s & WS_VISIBLE);
  if (!child) return false;
  switch (kind) {
    case Kind::Icon:
      return c.className == "STATIC" && (s & 0x1F) == SS_ICON;
    case Kind::Label:
    case Kind::LabelNoPrefix:
      // Labels must also start a group; the equality makes SS_NOPREFIX required for LabelNoPrefix
      // and forbidden for Label.
      return c.className == "STATIC" && (s & 0x1F) == SS_LEFT && (s & WS_GROUP) &&
             (((s & SS_NOPREFIX) != 0) == (kind == Kind::LabelNoPrefix));
    case Kind::DefButton:
      return c.className == "BUTTON" && low == BS_DEFPUSHBUTTON && (s & WS_TABSTOP);
    case Kind::Button:
      return c.className == "BUTTON" && low == BS_PUSHBUTTON && (s & WS_TABSTOP);
    case Kind::Edit:
    case Kind::PasswordEdit:
      return c.className == "EDIT" && (s & WS_BORDER) && (s & WS_TABSTOP) &&
             (((s & ES_PASSWORD) != 0) == (kind == Kind::PasswordEdit));
    case Kind::CheckBox:
      return c.className == "BUTTON" && low == BS_AUTOCHECKBOX && (s & WS_TABSTOP);
    case Kind::GroupBox:
      // Group boxes are the only buttons checked without a tab stop.
      return c.className == "BUTTON" && low == BS_GROUPBOX;
    case Kind::DropList:
      return c.className == "COMBOBOX" && (s & 0x3) == CBS_DROPDOWNLIST && (s & WS_TABSTOP);
    case Kind::DropCombo:
      return c.className == "COMBOBOX" && (s & 0x3) == CBS_DROPDOWN && (s & CBS_SORT) &&
             (s & WS_VSCROLL) && (s & WS_TABSTOP);
    case Kind::RadioFirst:
    case Kind::Radio:
      // WS_GROUP must be set on the first radio button of a group and absent on the others.
      return c.className == "BUTTON" && low == BS_AUTORADIOBUTTON &&
             (((s & WS_GROUP) != 0) == (kind == Kind::RadioFirst));
  }
  // Reached only for a value outside the enumerators.
  return false;
}

struct ControlRow {
  uint32_t id;
  Kind kind;
  int16_t x, y, cx, cy;
  // Icon controls carry an ordinal instead of a text; icon stays 0 for text rows.
  const char* text;  // nullptr: an icon ordinal, given by `icon`
  uint16_t icon = 0;
};

struct DialogCase {
  unsigned id;
  int16_t x, y, cx, cy;
  const char* caption;
  // Selects which window style bits the test demands of the dialog itself.
  bool popup;
  std::vector<ControlRow> controls;
};

// Fifty underscores for a label of dialog 104; Dialogs() keeps only its c_str(), which stays valid
// because kRule is built before the first call and lives as long as the program.
const std::string kRule(50, '_');

const std::vector<DialogCase>& Dialogs() {
  // Built once, on the first call. Controls are listed in the order the template stores them,
  // since the test pairs them by index.
  static const std::vector<DialogCase> dialogs = {
    {100, 0, 0, 235, 93, "Info about QT/MU50", true, {
      {IDC_NONE, Kind::Icon, 11, 17, 20, 20, nullptr, 128},
      {1032, Kind::LabelNoPrefix, 40, 10, 119, 8, "QT/MU50 Version 3.0.100 Beta"},
      {1, Kind::DefButton, 178, 7, 50, 14, "OK"},
      {1009, Kind::Label, 40, 25, 180, 8, "Orvanto GmbH"},
      {1003, Kind::Label, 40, 41, 180, 8, "Service and support: MU50 commissioning hotline"},
      {1005, Kind::Label, 40, 57, 180, 8, "support@orvanto.example"},
      {IDC_NONE, Kind::Label, 40, 77, 180, 8, "Copyright (C) Orvanto GmbH"},
    }},
    {101, 0, 0, 210, 98, "Login", true, {
      {1011, Kind::PasswordEdit, 44, 20, 86, 14, ""},
      {1, Kind::DefButton, 153, 7, 50, 14, "OK"},
      {2, Kind::Button, 153, 24, 50, 14, "Cancel"},
      {IDC_NONE, Kind::Label, 7, 7, 129, 8, "The engineering is password protected."},
      {IDC_NONE, Kind::Label, 7, 23, 32, 8, "&Password:"},
      {IDC_NONE, Kind::Label, 7, 41, 125, 19, "Warning : Wrong password(s) may destroy the Engineering."},
      {1049, Kind::CheckBox, 7, 63, 196, 8, "Allow download only for devices with same password."},
      {IDC_NONE, Kind::Label, 20, 72, 183, 19, "Attention! Download to devices without engineering not possible."},
    }},
    {102, 0, 20, 300, 105, "Communication parameters", true, {
      {1004, Kind::GroupBox, 5, 5, 65, 95, "Fixed parameters"},
      {1018, Kind::Label, 13, 20, 44, 8, "1 startbit"},
      {1002, Kind::Label, 13, 40, 44, 8, "7 Bit ASCII"},
      {1010, Kind::Label, 13, 60, 44, 8, "Even parity"},
      {1019, Kind::Label, 13, 80, 44, 8, "1 stopbit"},
      {1028, Kind::Label, 75, 12, 60, 8, "&Port"},
      {1016, Kind::DropList, 145, 10, 80, 60, ""},
      {1021, Kind::Label, 75, 32, 60, 8, "&Baudrate"},
      {1001, Kind::DropList, 145, 30, 80, 60, ""},
      {1050, Kind::Label, 75, 52, 60, 8, "IP Address"},
      {1020, Kind::Label, 75, 52, 60, 8, "&Adress"},
      {1000, Kind::Edit, 145, 50, 80, 12, ""},
      {1052, Kind::Label, 75, 72, 60, 8, "&Protocol"},
      {1051, Kind::DropList, 145, 70, 80, 60, ""},
      {1023, Kind::CheckBox, 75, 90, 199, 8, "Transmit address and transm.speed"},
      {1048, Kind::Icon, 245, 60, 20, 20, nullptr, 138},
      {1, Kind::DefButton, 245, 9, 50, 14, "OK"},
      {2, Kind::Button, 245, 29, 50, 14, "Cancel"},
    }},
    {103, 0, 0, 252, 154, "Password", true, {
      {1007, Kind::GroupBox, 7, 7, 174, 40, "Password usage"},
      {1014, Kind::RadioFirst, 17, 18, 58, 10, "&No password"},
      {1015, Kind::Radio, 17, 31, 79, 10, "&Use password"},
      {1006, Kind::GroupBox, 7, 51, 174, 96, "Password data"},
      {1024, Kind::Label, 17, 64, 78, 8, "Password:"},
      {1012, Kind::PasswordEdit, 96, 60, 74, 14, ""},
      {1026, Kind::Label, 17, 84, 78, 8, "Confirmation:"},
      {1013, Kind::PasswordEdit, 96, 81, 74, 14, ""},
      {1022, Kind::Label, 17, 110, 78, 8, "Password mode 0..3:"},
      {1008, Kind::DropCombo, 96, 107, 74, 30, ""},
      {1030, Kind::Label, 17, 129, 78, 8, "No. of unsuccessful attempts:"},
      {1017, Kind::Edit, 96, 127, 74, 14, ""},
      {1, Kind::DefButton, 195, 7, 50, 14, "OK"},
      {2, Kind::Button, 195, 24, 50, 14, "Cancel"},
    }},
    {104, 0, 0, 232, 88, "", false, {
      {1025, Kind::GroupBox, 7, 7, 218, 74, "Info"},
      {1031, Kind::Label, 14, 19, 183, 8, kRule.c_str()},
      {1027, Kind::Label, 82, 16, 57, 8, "File"},
      {1029, Kind::Label, 146, 16, 57, 8, "Device"},
      {1033, Kind::Label, 15, 32, 53, 8, "HW-Code:"},
      {1036, Kind::Label, 82, 32, 57, 8, "0000-000-00000"},
      {1039, Kind::Label, 146, 32, 57, 8, "0000-000-00000"},
      {1034, Kind::Label, 15, 43, 53, 8, "SW-Code:"},
      {1037, Kind::Label, 82, 43, 57, 8, "0000-000-00000"},
      {1040, Kind::Label, 146, 43, 57, 8, "0000-000-00000"},
      {1035, Kind::Label, 15, 54, 63, 8, "Operat. version:"},
      {1038, Kind::Label, 82, 54, 57, 8, "0"},
      {1041, Kind::Label, 146, 54, 57, 8, "0"},
      {1043, Kind::Label, 15, 65, 53, 8, "Password:"},
      {1045, Kind::Label, 82, 65, 57, 8, "no"},
      {1047, Kind::Label, 146, 65, 57, 8, "no"},
    }},
  };
  return dialogs;
}

TEST_F(ModuleContent, DialogsHoldExactlyTheirControls) {
  for (const DialogCase& d : Dialogs()) {
    SCOPED_TRACE("dialog " + std::to_string(d.id));
    const auto t = M().Dialog(d.id);
    ASSERT_TRUE(t.has_value());
    // Every dialog is expected as an extended template with an 8 point font.
    EXPECT_TRUE(t->extended);
    EXPECT_EQ(t->caption, d.caption);
    EXPECT_EQ(t->fontName, "MS Sans Serif");
    EXPECT_EQ(t->pointSize, 8);
    // Comparing the four numbers as one vector shows all of them in a single failure message.
    EXPECT_EQ(std::vector<int>({t->x, t->y, t->cx, t->cy}), std::vector<int>({d.x, d.y, d.cx, d.cy}));
    if (d.popup) {
      // Popup dialogs need all four bits; the other bits of the style are not checked.
      EXPECT_EQ(t->style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME),
                static_cast<uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));
    } else {
      // The child dialog must have WS_CHILD and neither WS_POPUP nor WS_CAPTION.
      EXPECT_EQ(t->style & (WS_CHILD | WS_POPUP | WS_CAPTION), static_cast<uint32_t>(WS_CHILD));
    }
    // Stops the whole test on a count mismatch, before the loop could index past the end of the
    // got controls; the later dialogs then go unchecked.
    ASSERT_EQ(t->controls.size(), d.controls.size());
    for (size_t i = 0; i < d.controls.size(); ++i) {
      const ControlRow& want = d.controls[i];
      const CDialogControl& got = t->controls[i];
      SCOPED_TRACE("control " + std::to_string(i) + " id " + std::to_string(want.id));
      EXPECT_EQ(got.id, want.id);
      // The style is printed in hex so a failing kind can be read bit by bit.
      EXPECT_TRUE(KindMatches(got, want.kind)) << got.className << " style 0x" << std::hex << got.style;
      EXPECT_EQ(std::vector<int>({got.x, got.y, got.cx, got.cy}),
                std::vector<int>({want.x, want.y, want.cx, want.cy}));
      // A row with text needs a text control; a row without one needs the icon ordinal.
      if (want.text) {
        EXPECT_FALSE(got.textIsOrdinal);
        EXPECT_EQ(got.text, want.text);
      } else {
        EXPECT_TRUE(got.textIsOrdinal);
        EXPECT_EQ(got.textOrdinal, want.icon);
      }
    }
  }
}

TEST_F(ModuleContent, CompatibilityTableFollowsTheRevisionGroups) {
  // Found by name and type, without regard to case.
  const auto* table = M().FindData("OpVerCmp", "User");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(M().FindData("opvercmp", "USER"), table);
  // 256 types of 32 versions each make the table 8192 bytes.
  ASSERT_EQ(table->size(), 8192u);
  // Versions count from 1, so type 104 version 22 is byte 104*32+21 = 3349, and the last byte,
  // type 255 version 32, is 8191.
  auto at = [&](int type, int version) { return (*table)[type * 32 + version - 1]; };

  struct Cell {
    int type, version, revision;
  };
  // Sampled cells with the revision each must hold, taken from versions 1 to 9, 21 and 22.
  const Cell cells[] = {
    {0, 1, 0},   {0, 21, 0},    {255, 22, 0},  {128, 9, 0},   {111, 21, 0},
    {104, 9, 0}, {104, 21, 0},  {104, 22, 21}, {6, 21, 21},   {127, 1, 0},
    {1, 1, 1},   {1, 2, 2},     {1, 9, 2},     {126, 5, 2},   {45, 22, 21},
    {2, 7, 0},   {2, 8, 1},     {92, 9, 1},    {14, 4, 0},    {59, 5, 1},
    {17, 5, 1},  {17, 7, 3},    {17, 8, 4},    {17, 9, 4},    {18, 6, 2},
    {24, 1, 1},  {27, 3, 2},    {27, 5, 3},    {46, 5, 0},    {78, 6, 1},
    {90, 6, 1},  {91, 7, 2},    {93, 8, 0},    {93, 9, 1},    {96, 1, 1},
    {124, 22, 21}, {98, 1, 0},  {103, 2, 1},   {102, 21, 21},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(at(c.type, c.version), c.revision) << "type " << c.type << " version " << c.version;
  }
  // Every type holds 0xFF at versions 10 to 32 except 21 and 22, which is 256*21 = 5376 cells;
  // ASSERT stops at the first wrong one instead of reporting each.
  for (int t = 0; t < 256; ++t) {
    for (int v = 10; v <= 32; ++v) {
      if (v == 21 || v == 22) continue;
      ASSERT_EQ(at(t, v), 0xFF) << "type " << t << " version " << v;
    }
  }

  // The second table is only checked for presence and size.
  const auto* info = M().FindData("OPVERINF", "User");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->size(), 81920u);
}

TEST_F(ModuleContent, ToolBarAndItsPictures) {
  const auto bar = M().ToolBar(128);
  ASSERT_TRUE(bar.has_value());
  EXPECT_EQ(bar->version, 1);
  EXPECT_EQ(bar->width, 23);
  EXPECT_EQ(bar->height, 23);
  // Eleven slots: zeros are separators, which leaves eight buttons, and the strip below fits them
  // as 8 × 23 = 184 pixels wide.
  EXPECT_EQ(bar->ids, (std::vector<uint16_t>{57665, 0, 57600, 57601, 57604, 0, 32793, 32774, 32773, 0, 57664}));

  const auto strip = M().Bitmap(128);
  ASSERT_TRUE(strip.has_value());
  EXPECT_EQ(strip->width, 184);
  EXPECT_EQ(strip->height, 23);

  struct IconCase {
    unsigned id;
    int size;
  };
  // Icon 128 is checked at both sizes, the others only at 32.
  for (const IconCase& c : {IconCase{128, 32}, IconCase{128, 16}, IconCase{138, 32},
                            IconCase{139, 32}, IconCase{140, 32}}) {
    const auto icon = M().Icon(c.id, c.size);
    ASSERT_TRUE(icon.has_value()) << c.id;
    EXPECT_EQ(icon->width, c.size) << c.id;
    EXPECT_EQ(icon->height, c.size) << c.id;
    const size_t pixels = static_cast<size_t>(c.size * c.size);
    size_t clear = 0;
    // Counts the pixels whose alpha, the fourth byte of each RGBA quadruple, is zero.
    for (size_t i = 0; i < pixels; ++i) clear += icon->rgba[i * 4 + 3] == 0;
    // A pictogram on a transparent ground: some of each.
    EXPECT_GT(clear, 0u) << c.id;
    EXPECT_LT(clear, pixels) << c.id;
  }
}

// Width and height from a PNG's header; {0, 0} when the data is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::vector<uint8_t>& png) {
  // The PNG signature followed by the length 13 and the type of the IHDR chunk, which must come
  // first; width and height follow at bytes 16 and 20.
  static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // Fewer than 24 bytes cannot hold both sizes, so such data counts as no PNG.
  if (png.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin())) return {0, 0};
  const auto be32 = [&png](size_t at) {
    // Reads four bytes big-endian, as PNG stores its numbers.
    return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
  };
  return {be32(16), be32(20)};
}

TEST_F(ModuleContent, PicturesComeAlsoAtTwiceTheSize) {
  struct Case {
    unsigned id;
    const char* type;
    std::optional<CImage> normal;
  };
  // Each case holds the normal picture, loaded when the array is built; icon 128 at 32 pixels must
  // have a 64 × 64 PNG, and the 184 × 23 strip a 368 × 46 one.
  const Case cases[] = {
      {128, "ICON2X", M().Icon(128, 32)}, {138, "ICON2X", M().Icon(138, 32)},
      {139, "ICON2X", M().Icon(139, 32)}, {140, "ICON2X", M().Icon(140, 32)},
      {128, "BITMAP2X", M().Bitmap(128)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.normal.has_value()) << c.type << " " << c.id;
    // The id is the resource name and the text is the type of the double-size entry.
    const auto* png = M().FindData(CResId(static_cast<uint16_t>(c.id)), CResId(c.type));
    ASSERT_NE(png, nullptr) << c.type << " " << c.id;
    EXPECT_EQ(PngSize(*png), std::make_pair(uint32_t(c.normal->width * 2), uint32_t(c.normal->height * 2)))
        << c.type << " " << c.id;
  }
}

TEST_F(ModuleContent, MainMenuAndAccelerators) {
  const auto menu = M().Menu(128);
  ASSERT_TRUE(menu.has_value());
  struct Item {
    const char* text;  // nullptr: separator
    uint16_t id;
    bool grayed = false;
  };
  struct Popup {
    const char* text;
    std::vector<Item> items;
  };
  // Top-level entries must all be popups, in this order, and each of their items must be a
  // separator or a command, never a nested popup.
  const std::vector<Popup> expected = {
    {"&File", {{"&New\tCtrl+N", 57600}, {"&Open...\tCtrl+O", 57601}, {"S&ave as...\tCtrl+S", 57604},
               {"Sen&d...", 57612}, {nullptr, 0}, {"&Info PC <- Device", 32793},
               {"Project PC <- &Device", 32774}, {"Project P&C -> Device", 32773}, {nullptr, 0},
               {"Recent File", 57616, true}, {nullptr, 0}, {"E&xit", 57665}}},
    {"&View", {{"&Toolbar", 59392}, {"&Status Bar", 59393}}},
    {"E&xtras", {{"&Language", 32771}}},
    {"&Help", {{"&Index...", 57666}, {nullptr, 0}, {"Inf&o about QT/MU50...", 57664}}},
  };
  ASSERT_EQ(menu->items.size(), expected.size());
  for (size_t p = 0; p < expected.size(); ++p) {
    const CMenuItem& popup = menu->items[p];
    EXPECT_TRUE(popup.IsPopup());
    EXPECT_EQ(popup.text, expected[p].text);
    ASSERT_EQ(popup.children.size(), expected[p].items.size()) << expected[p].text;
    for (size_t i = 0; i < expected[p].items.size(); ++i) {
      const Item& want = expected[p].items[i];
      const CMenuItem& got = popup.children[i];
      SCOPED_TRACE(std::string(expected[p].text) + " item " + std::to_string(i));
      EXPECT_FALSE(got.IsPopup());
      // Separators are recognised by the flag alone; their text and id are not compared.
      EXPECT_EQ(got.separator, want.text == nullptr);
      if (want.text) {
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.id, want.id);
        // Only Recent File is expected grayed.
        EXPECT_EQ(got.IsGrayed(), want.grayed);
      }
    }
  }

  const auto accel = M().Accelerators(128);
  ASSERT_TRUE(accel.has_value());
  // Flag bits of an accelerator entry: every key here is a virtual key, and some also need Ctrl.
  constexpr uint8_t kVirt = 0x01, kCtrl = 0x08;
  struct Key {
    uint16_t key;
    bool ctrl;
    uint16_t command;
  };
  // Entries are compared by index, so the order matters. Commands may repeat, as 57600 does on
  // both Ctrl+N and F3.
  const std::vector<Key> keys = {
    {'N', true, 57600},  {'O', true, 57601},  {'S', true, 57603},  {VK_F1, false, 57666},
    {VK_F12, false, 32801}, {VK_F2, false, 57665}, {VK_F3, false, 57600}, {VK_F4, false, 57601},
    {VK_F5, false, 57604}, {VK_F6, false, 32793}, {VK_F7, false, 32774}, {VK_F8, false, 32773},
    {VK_F9, false, 57664},
  };
  ASSERT_EQ(accel->size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const CAccelerator& a = (*accel)[i];
    EXPECT_EQ(a.key, keys[i].key) << i;
    EXPECT_EQ(a.command, keys[i].command) << i;
    EXPECT_TRUE(a.flags & kVirt) << i;
    EXPECT_EQ((a.flags & kCtrl) != 0, keys[i].ctrl) << i;
    EXPECT_EQ(a.flags & (0x04 | 0x10), 0) << "no Shift or Alt, " << i;
  }
}

TEST_F(ModuleContent, VersionBlockAndManifest) {
  const auto v = M().VersionInfo();
  ASSERT_TRUE(v.has_value());
  // The file and product versions are each compared as four numbers.
  EXPECT_EQ(std::vector<int>(v->fileVersion, v->fileVersion + 4), std::vector<int>({3, 0, 100, 0}));
  EXPECT_EQ(std::vector<int>(v->productVersion, v->productVersion + 4), std::vector<int>({3, 0, 100, 0}));
  EXPECT_EQ(v->fileType, static_cast<uint32_t>(VFT_DLL));
  EXPECT_EQ(M().VersionString("CompanyName"), "Orvanto GmbH");
  EXPECT_EQ(M().VersionString("FileDescription"), "QT40L2G");
  EXPECT_EQ(M().VersionString("InternalName"), "QT40L2G");
  EXPECT_EQ(M().VersionString("OriginalFilename"), "QT40L2G.dll");
  EXPECT_EQ(M().VersionString("ProductName"), "Orvanto GmbH QT40L2G");
  // An unknown key gives nullopt, which tells it apart from a key that holds an empty text.
  EXPECT_EQ(M().VersionString("NoSuchKey"), std::nullopt);
  const auto* translation = [&]() -> const std::vector<uint8_t>* {
    return M().FindData(CResId(uint16_t{1}), CResId(RT_VERSION));
  }();
  ASSERT_NE(translation, nullptr);
  // German (0x0407) with the Unicode code page (1200 = 0x04B0), as the last
  // value of the block.
  const std::vector<uint8_t> tail(translation->end() - 4, translation->end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{0x07, 0x04, 0xB0, 0x04}));

  // The module's manifest sits at id 2; the program file's, in the test below, sits at id 1.
  const auto* manifest = M().FindData(CResId(uint16_t{2}), CResId(RT_MANIFEST));
  ASSERT_NE(manifest, nullptr);
  const std::string xml(manifest->begin(), manifest->end());
  // Plain substring searches: the manifest is not parsed, so only these attribute texts are
  // required.
  EXPECT_NE(xml.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(xml.find("uiAccess=\"false\""), std::string::npos);
}

TEST_F(ModuleContent, EveryEntryCarriesTheGermanLanguage) {
  const auto entries = M().Entries();
  // Keeps the loop below from passing on an empty list.
  EXPECT_FALSE(entries.empty());
  for (const CResEntryInfo& e : entries) EXPECT_EQ(e.language, 0x0407);
}

TEST(ProgramResources, ProgramFileCarriesIconVersionAndManifest) {
  // The running test binary is read as resource data through /proc/self/exe, with ReadFile rather
  // than Load.
  const auto self = CResourceModule::ReadFile("/proc/self/exe");
  ASSERT_NE(self, nullptr);
  const auto icon = self->Icon(128, 32);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 32);
  const auto v = self->VersionInfo();
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(std::vector<int>(v->fileVersion, v->fileVersion + 4), std::vector<int>({3, 0, 100, 0}));
  // VFT_APP here, where the module is VFT_DLL.
  EXPECT_EQ(v->fileType, static_cast<uint32_t>(VFT_APP));
  EXPECT_NE(self->FindData(CResId(uint16_t{1}), CResId(RT_MANIFEST)), nullptr);
  // Only its own resources: no texts, menus or dialogs.
  EXPECT_EQ(self->LoadString(57344), "");
  EXPECT_FALSE(self->Menu(128).has_value());
}

}  // namespace
}  // namespace qt40
