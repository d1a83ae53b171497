// The reader with files that are missing, no library, damaged, lacking
// resources or carrying code: the module is absent or the entry missing,
// nothing of a module file runs, and nothing is read outside the data (the
// asan build checks the latter).

#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/DibImage.h"
#include "platform/ResTemplates.h"
#include "platform/ResourceModule.h"
#include "tests/support/ResBuilder.h"
#include "tests/support/TempFolder.h"

namespace qt40 {
namespace {

using qt40test::CResEntryDef;
using qt40test::CTempFolder;
using qt40test::MakeRes;
using qt40test::ReadBytes;
using qt40test::WriteBytes;

std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> out;
  for (uint16_t w : words) {
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(w >> 8));
  }
  return out;
}

// Calls every accessor the program uses, for the ids of the delivered module
// and for every numbered entry present.
void ExerciseEverything(const CResourceModule& m) {
  for (unsigned id : {100u, 101u, 102u, 103u, 104u}) (void)m.Dialog(id);
  (void)m.Menu(128);
  (void)m.Accelerators(128);
  (void)m.ToolBar(128);
  (void)m.Bitmap(128);
  for (unsigned id : {128u, 138u, 139u, 140u}) {
    (void)m.Icon(id, 32);
    (void)m.Icon(id, 16);
  }
  (void)m.VersionInfo();
  (void)m.VersionString("CompanyName");
  (void)m.FindData("OpVerCmp", "User");
  for (const CResEntryInfo& e : m.Entries()) {
    if (!e.name.isNumber) continue;
    const unsigned n = e.name.number;
    (void)m.Dialog(n);
    (void)m.Menu(n);
    (void)m.Accelerators(n);
    (void)m.ToolBar(n);
    (void)m.Bitmap(n);
    (void)m.Icon(n);
    if (n > 0) {
      for (unsigned i = 0; i < 16; ++i) (void)m.LoadString((n - 1) * 16 + i);
    }
  }
}

std::string LibraryWithoutResources() {
  // The C library; a function that no sanitizer replaces in the program.
  Dl_info info{};
  EXPECT_NE(dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info), 0);
  return info.dli_fname ? info.dli_fname : "";
}

TEST(ModuleFiles, FilesThatAreNoModuleAreAbsent) {
  CTempFolder dir;
  WriteBytes(dir.File("text.so"), {'n', 'o', ' ', 'l', 'i', 'b', 'r', 'a', 'r', 'y', '\n'});
  WriteBytes(dir.File("empty.so"), {});
  const std::string elfHeaderOnly = dir.File("header.so");
  std::vector<uint8_t> head = ReadBytes(QT40_MODULE_FILE);
  head.resize(64);
  WriteBytes(elfHeaderOnly, head);

  const std::string pipe = dir.File("pipe.so");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

  const std::string cases[] = {
    dir.File("missing.so"), dir.File("text.so"), dir.File("empty.so"), elfHeaderOnly,
    dir.File(""),  // a folder
    pipe,          // no writer: opening it must not wait for one
    LibraryWithoutResources(),
  };
  for (const std::string& path : cases) {
    EXPECT_EQ(CResourceModule::Load(path), nullptr) << path;
    EXPECT_EQ(CResourceModule::ReadFile(path), nullptr) << path;
  }
}

TEST(ModuleFiles, BareFileNameMeansTheFileInTheCurrentFolder) {
  // The tests run in the folder of the modules.
  const auto m = CResourceModule::Load("QT40L2g.so");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->LoadString(57344), "QT/MU50");
}

TEST(ModuleFiles, ModuleWithoutCompatibilityTable) {
  const auto m = CResourceModule::Load(QT40_FIXTURE_NO_TABLE);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->FindData("OpVerCmp", "User"), nullptr);
  EXPECT_EQ(m->LoadString(57345), "Bereit");
  EXPECT_EQ(m->LoadString(62218), "");
  EXPECT_FALSE(m->Dialog(100).has_value());
  const auto v = m->VersionInfo();
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(std::vector<int>(v->fileVersion, v->fileVersion + 4), std::vector<int>({2, 1, 7, 3}));
}

TEST(ResBytes, TruncatedImageIsAbsentOrLacksEntries) {
  const std::vector<uint8_t> res = ReadBytes(QT40_MODULE_RES);
  ASSERT_GT(res.size(), 1000u);
  const auto whole = CResourceModule::FromResBytes(res);
  ASSERT_NE(whole, nullptr);
  const size_t all = whole->Entries().size();

  std::vector<size_t> cuts;
  for (size_t n = 0; n < 512; ++n) cuts.push_back(n);
  for (size_t n = 512; n < res.size(); n += 37) cuts.push_back(n);
  for (size_t n : cuts) {
    std::vector<uint8_t> part(res.begin(), res.begin() + static_cast<ptrdiff_t>(n));
    const auto m = CResourceModule::FromResBytes(std::move(part));
    if (!m) continue;
    ASSERT_LT(m->Entries().size(), all) << "cut at " << n;
    ExerciseEverything(*m);
  }
}

TEST(ResBytes, EveryEntryCutAtEveryLengthParsesSafely) {
  const auto whole = CResourceModule::FromResBytes(ReadBytes(QT40_MODULE_RES));
  ASSERT_NE(whole, nullptr);
  size_t parsed = 0;
  for (const CResEntryInfo& e : whole->Entries()) {
    const std::vector<uint8_t>& data = *whole->FindData(e.name, e.type);
    if (data.size() > 4096) continue;  // the data tables are only looked up
    const size_t step = data.size() > 512 ? 3 : 1;
    for (size_t n = 0; n < data.size(); n += step) {
      // Each parser sees every entry, whatever its type.
      const std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<ptrdiff_t>(n));
      (void)ParseStringBlock(cut);
      parsed += ParseDialog(cut).has_value();
      parsed += ParseMenu(cut).has_value();
      parsed += ParseAccelerators(cut).has_value();
      parsed += ParseToolBar(cut).has_value();
      parsed += ParseFixedFileInfo(cut).has_value();
      (void)ParseVersionString(cut, "ProductName");
      parsed += DecodeDib(cut.data(), cut.size(), true).has_value();
      parsed += DecodeDib(cut.data(), cut.size(), false).has_value();
    }
  }
  // Cuts that end in padding or in unused bytes still parse.
  EXPECT_GT(parsed, 0u);
}

TEST(ResBytes, DamagedTemplatesAreMissing) {
  const auto whole = CResourceModule::FromResBytes(ReadBytes(QT40_MODULE_RES));
  ASSERT_NE(whole, nullptr);
  const std::vector<uint8_t> dialog = *whole->FindData(CResId(uint16_t{101}), CResId(RT_DIALOG));
  const std::vector<uint8_t> bitmap = *whole->FindData(CResId(uint16_t{128}), CResId(RT_BITMAP));

  std::vector<uint8_t> moreControls = dialog;
  moreControls[16] = 0x40;  // control count of the extended header: 8 -> 64
  std::vector<uint8_t> hugeBitmap = bitmap;
  hugeBitmap[7] = 0x7F;     // width far beyond any picture
  std::vector<uint8_t> bigPalette = bitmap;
  bigPalette[32] = 17;      // 17 colours for 4 bits per pixel

  std::vector<uint16_t> deep;
  for (int i = 0; i < 200; ++i) {
    deep.push_back(0x10);  // popup, nested again and again
    deep.push_back('a');
    deep.push_back(0);
  }
  std::vector<uint8_t> deepMenu = Words({0, 0});
  for (uint16_t w : deep) {
    deepMenu.push_back(static_cast<uint8_t>(w));
    deepMenu.push_back(static_cast<uint8_t>(w >> 8));
  }

  const auto m = CResourceModule::FromResBytes(MakeRes({
    {CResId(RT_DIALOG), CResId(uint16_t{1}), moreControls},
    {CResId(RT_MENU), CResId(uint16_t{1}), Words({0, 0, 0, 100, 'a', 0})},  // no last item
    {CResId(RT_MENU), CResId(uint16_t{2}), deepMenu},
    {CResId(RT_ACCELERATOR), CResId(uint16_t{1}), Words({0x01, 'A', 7, 0})},  // no last entry
    {CResId(RT_TOOLBAR), CResId(uint16_t{1}), Words({1, 23, 23, 5, 100, 0})},  // 5 ids, 2 present
    {CResId(RT_BITMAP), CResId(uint16_t{1}), hugeBitmap},
    {CResId(RT_BITMAP), CResId(uint16_t{2}), bigPalette},
    {CResId(RT_GROUP_ICON), CResId(uint16_t{1}), Words({0, 1, 1, 0x2020, 0x0010, 1, 4, 0x02E8, 0, 77})},
    {CResId(RT_VERSION), CResId(uint16_t{1}), Words({0x400, 0x34, 0, 'V', 0})},  // longer than itself
    // Block 1: string 0 "ab", string 1 claims 50 characters.
    {CResId(RT_STRING), CResId(uint16_t{1}), Words({2, 'a', 'b', 50, 'c'})},
  }));
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->Dialog(1).has_value());
  EXPECT_FALSE(m->Menu(1).has_value());
  EXPECT_FALSE(m->Menu(2).has_value());
  EXPECT_FALSE(m->Accelerators(1).has_value());
  EXPECT_FALSE(m->ToolBar(1).has_value());
  EXPECT_FALSE(m->Bitmap(1).has_value());
  EXPECT_FALSE(m->Bitmap(2).has_value());
  EXPECT_FALSE(m->Icon(1).has_value());  // names icon 77, which is missing
  EXPECT_FALSE(m->VersionInfo().has_value());
  EXPECT_EQ(m->LoadString(0), "ab");
  EXPECT_EQ(m->LoadString(1), "");
  EXPECT_EQ(m->LoadString(2), "");
}

TEST(ResBytes, NamesAndTypesMatchWithoutRegardToCase) {
  const auto m = CResourceModule::FromResBytes(MakeRes({
    {CResId("User"), CResId("OpVerCmp"), {1, 2, 3}},
    {CResId(uint16_t{10}), CResId(uint16_t{5}), {4}},
  }));
  ASSERT_NE(m, nullptr);
  for (const char* name : {"OpVerCmp", "OPVERCMP", "opvercmp"}) {
    for (const char* type : {"User", "USER", "user"}) {
      const auto* data = m->FindData(name, type);
      ASSERT_NE(data, nullptr) << name << " " << type;
      EXPECT_EQ(*data, (std::vector<uint8_t>{1, 2, 3}));
    }
  }
  EXPECT_EQ(m->FindData("OpVerCmp", "Data"), nullptr);
  EXPECT_EQ(m->FindData("OpVerInf", "User"), nullptr);
  // "#n" names the number n; a number never matches a text.
  EXPECT_NE(m->FindData("#5", "#10"), nullptr);
  EXPECT_EQ(m->FindData("5", "#10"), nullptr);
}

TEST(ResBytes, ImagesThatAreNoResImageAreAbsent) {
  std::vector<uint8_t> res = MakeRes({{CResId(RT_RCDATA), CResId(uint16_t{1}), {1, 2, 3, 4}}});
  std::vector<uint8_t> noOpening(res.begin() + 32, res.end());  // lacks the opening entry
  std::vector<uint8_t> badSize = res;
  badSize[32] = 0xF0;  // data size of the entry beyond the image
  std::vector<uint8_t> smallHeader = res;
  smallHeader[36] = 8;  // header size below the minimum
  std::vector<uint8_t> garbageTail = res;
  garbageTail.insert(garbageTail.end(), {1, 0, 0, 0});
  std::vector<uint8_t> zeroTail = res;
  zeroTail.insert(zeroTail.end(), {0, 0, 0, 0});

  EXPECT_NE(CResourceModule::FromResBytes(res), nullptr);
  EXPECT_NE(CResourceModule::FromResBytes(zeroTail), nullptr);
  for (const auto& bad : {std::vector<uint8_t>{}, noOpening, badSize, smallHeader, garbageTail}) {
    EXPECT_EQ(CResourceModule::FromResBytes(bad), nullptr);
  }
}

// Offsets inside the ELF64 headers of the module file.
struct ElfLayout {
  uint64_t shoff = 0;
  uint16_t shentsize = 0, shnum = 0, shstrndx = 0;
  size_t rsrcHeader = 0;  // file offset of the .rsrc section header
};

uint64_t Get(const std::vector<uint8_t>& b, size_t at, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b.at(at + i);
  return v;
}

void Put(std::vector<uint8_t>& b, size_t at, int n, uint64_t v) {
  for (int i = 0; i < n; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

ElfLayout Layout(const std::vector<uint8_t>& f) {
  ElfLayout l;
  l.shoff = Get(f, 0x28, 8);
  l.shentsize = static_cast<uint16_t>(Get(f, 0x3A, 2));
  l.shnum = static_cast<uint16_t>(Get(f, 0x3C, 2));
  l.shstrndx = static_cast<uint16_t>(Get(f, 0x3E, 2));
  const size_t strtab = l.shoff + size_t{l.shstrndx} * l.shentsize;
  const size_t names = Get(f, strtab + 0x18, 8);
  for (size_t i = 0; i < l.shnum; ++i) {
    const size_t h = l.shoff + i * l.shentsize;
    const size_t name = names + Get(f, h, 4);
    if (std::strcmp(reinterpret_cast<const char*>(&f.at(name)), ".rsrc") == 0) l.rsrcHeader = h;
  }
  return l;
}

TEST(ModuleFiles, DamagedElfHeadersGiveNoModule) {
  const std::vector<uint8_t> file = ReadBytes(QT40_MODULE_FILE);
  const ElfLayout l = Layout(file);
  ASSERT_NE(l.rsrcHeader, 0u);
  const uint64_t rsrcSize = Get(file, l.rsrcHeader + 0x20, 8);

  struct Damage {
    const char* what;
    void (*apply)(std::vector<uint8_t>&, const ElfLayout&);
    bool mayLoad;  // a shorter section may still be a (smaller) module
  };
  const Damage damages[] = {
    {"section headers cut off", [](auto& f, auto& l) { f.resize(l.shoff + 10); }, false},
    {"file ends inside .rsrc", [](auto& f, auto&) { f.resize(0x1000 + 100); }, false},
    {"section header offset huge", [](auto& f, auto&) { Put(f, 0x28, 8, ~uint64_t{0} - 8); }, false},
    {"section count beyond file", [](auto& f, auto&) { Put(f, 0x3C, 2, 0xFFF0); }, false},
    {"name table index out of range", [](auto& f, auto& l) { Put(f, 0x3E, 2, l.shnum + 3); }, false},
    {"entry size too small", [](auto& f, auto&) { Put(f, 0x3A, 2, 8); }, false},
    {"big-endian mark", [](auto& f, auto&) { f[5] = 2; }, false},
    {".rsrc beyond the file", [](auto& f, auto& l) { Put(f, l.rsrcHeader + 0x18, 8, f.size() - 16); }, false},
    {".rsrc size huge", [](auto& f, auto& l) { Put(f, l.rsrcHeader + 0x20, 8, ~uint64_t{0}); }, false},
    {".rsrc name beyond the name table", [](auto& f, auto& l) { Put(f, l.rsrcHeader, 4, 0x7FFFFFFF); }, false},
    {".rsrc shortened", [](auto& f, auto& l) { Put(f, l.rsrcHeader + 0x20, 8, Get(f, l.rsrcHeader + 0x20, 8) / 2 + 1); }, true},
  };
  CTempFolder dir;
  for (const Damage& d : damages) {
    std::vector<uint8_t> damaged = file;
    d.apply(damaged, l);
    const std::string path = dir.File("damaged.so");
    WriteBytes(path, damaged);
    const auto m = CResourceModule::ReadFile(path);
    if (d.mayLoad && m) {
      EXPECT_LT(m->Entries().size(), CResourceModule::ReadFile(QT40_MODULE_FILE)->Entries().size());
      ExerciseEverything(*m);
    } else {
      EXPECT_EQ(m, nullptr) << d.what;
    }
  }
  EXPECT_GT(rsrcSize, 100000u);
}

// Takes every file as a module and lets all go again, in a child process that
// then ends normally: whatever a module file would make run or fault, during
// the run or at its end, fails the test instead of the test run.
void ExpectTakingModulesEndsNormally(const std::vector<std::string>& paths) {
  EXPECT_EXIT(
      {
        std::vector<std::unique_ptr<CResourceModule>> taken;
        for (const std::string& path : paths) taken.push_back(CResourceModule::Load(path));
        taken.clear();
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ModuleFiles, CutOrDamagedModulesNeverFaultTheLoader) {
  // A module cut short is none; one with random damage in its ELF, program
  // and section headers is a module or none. Nothing faults.
  const std::vector<uint8_t> file = ReadBytes(QT40_MODULE_FILE);
  CTempFolder dir;
  std::vector<std::string> cut;
  for (size_t length : {size_t{1024}, size_t{4096}, size_t{8192}, size_t{30000}, size_t{65536}, size_t{110000},
                        file.size() / 2, file.size() - 1}) {
    if (length >= file.size()) continue;
    cut.push_back(dir.File("cut" + std::to_string(length) + ".so"));
    WriteBytes(cut.back(), std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
  }
  const ElfLayout l = Layout(file);
  const size_t programHeaders = 64 + Get(file, 0x36, 2) * Get(file, 0x38, 2);
  const size_t sectionHeaders = size_t{l.shentsize} * l.shnum;
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  std::vector<std::string> damaged;
  for (int copy = 0; copy < 60; ++copy) {
    std::vector<uint8_t> bytes = file;
    for (int i = 0; i < 4; ++i) {
      const size_t at = (next() >> 8) % (programHeaders + sectionHeaders);
      bytes[at < programHeaders ? at : l.shoff + at - programHeaders] = static_cast<uint8_t>(next() >> 16);
    }
    damaged.push_back(dir.File("damaged" + std::to_string(copy) + ".so"));
    WriteBytes(damaged.back(), bytes);
  }

  for (const std::string& path : cut) EXPECT_EQ(CResourceModule::Load(path), nullptr) << path;
  for (const std::string& path : damaged) {
    if (const auto m = CResourceModule::Load(path)) ExerciseEverything(*m);
  }
  std::vector<std::string> all = cut;
  all.insert(all.end(), damaged.begin(), damaged.end());
  ExpectTakingModulesEndsNormally(all);
}

TEST(ModuleFiles, ModuleCodeNeverRuns) {
  // A library with the delivered resources and with code that, run, leaves a
  // trace and aborts when it ends or is unloaded. It is a module like any
  // other, and nothing of it runs: not when it is taken, not when it is let
  // go, not when the process ends.
  CTempFolder dir;
  const std::string trace = dir.File("trace");
  EXPECT_EXIT(
      {
        setenv("QT40_TEST_MODULE_TRACE", trace.c_str(), 1);
        auto m = CResourceModule::Load(QT40_FIXTURE_WITH_CODE);
        const bool read = m && m->LoadString(57344) == "QT/MU50" && m->Menu(128).has_value();
        m.reset();
        exit(read ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(qt40test::FileExists(trace)) << qt40test::ReadText(trace);
}

TEST(ModuleFiles, SingleBitDamagesGiveAModuleOrNone) {
  // Bits a dynamic loader acts on (the dynamic section's tables, the first
  // segment's rights and sizes) mean nothing to a reader of the resources;
  // bits of the file's identity and geometry make it no module of this
  // program. Either way nothing runs and nothing faults, then or at exit.
  const std::vector<uint8_t> file = ReadBytes(QT40_MODULE_FILE);
  const size_t phoff = Get(file, 0x20, 8);
  const size_t phentsize = Get(file, 0x36, 2);
  size_t firstLoad = 0;
  size_t dynamic = 0;
  for (size_t i = Get(file, 0x38, 2); i-- > 0;) {
    const size_t h = phoff + i * phentsize;
    if (Get(file, h, 4) == 1) firstLoad = h;     // PT_LOAD
    if (Get(file, h, 4) == 2) dynamic = Get(file, h + 0x08, 8);  // PT_DYNAMIC
  }
  ASSERT_NE(firstLoad, 0u);
  ASSERT_NE(dynamic, 0u);
  const auto dynamicValue = [&](uint64_t tag) {
    for (size_t at = dynamic; Get(file, at, 8) != 0; at += 16) {
      if (Get(file, at, 8) == tag) return at + 8;
    }
    ADD_FAILURE() << "no dynamic tag " << tag;
    return size_t{0};
  };

  enum EOutcome { kLoaded, kAbsent, kEither };
  struct Field {
    const char* what;
    size_t at;
    std::vector<int> bits;
    EOutcome outcome;
  };
  const Field fields[] = {
    {"DT_STRTAB", dynamicValue(5), {0, 3, 12, 21, 33, 63}, kLoaded},
    {"DT_SYMTAB", dynamicValue(6), {0, 3, 12, 21, 33, 63}, kLoaded},
    {"DT_STRSZ", dynamicValue(10), {0, 7, 20, 40, 63}, kLoaded},
    {"first PT_LOAD p_flags", firstLoad + 0x04, {0, 1, 2, 31}, kLoaded},
    {"first PT_LOAD p_filesz", firstLoad + 0x20, {0, 4, 12, 16}, kEither},
    {"first PT_LOAD p_filesz", firstLoad + 0x20, {40, 63}, kAbsent},
    {"first PT_LOAD p_memsz", firstLoad + 0x28, {0, 4, 12, 16, 40, 63}, kEither},
    {"entry point", 0x18, {0, 12}, kLoaded},
    {"class", 4, {0, 1}, kAbsent},
    {"byte order", 5, {0, 1}, kAbsent},
    {"type", 0x10, {0, 1, 8}, kAbsent},
    {"machine", 0x12, {0, 3, 15}, kAbsent},
    {"ELF version", 0x14, {0, 1}, kAbsent},
    {"program header offset", 0x20, {40, 63}, kAbsent},
    {"section header offset", 0x28, {40, 63}, kAbsent},
    {"ELF header size", 0x34, {0}, kAbsent},
    {"program header size", 0x36, {3}, kAbsent},
    {"section header size", 0x3A, {0, 7}, kAbsent},
    {"section count", 0x3C, {0, 14}, kAbsent},
    {"section name table index", 0x3E, {0, 3}, kAbsent},
  };
  struct Case {
    std::string what;
    std::string path;
    EOutcome outcome;
  };
  CTempFolder dir;
  std::vector<Case> cases;
  for (const Field& f : fields) {
    for (int bit : f.bits) {
      std::vector<uint8_t> damaged = file;
      damaged.at(f.at + static_cast<size_t>(bit / 8)) ^= static_cast<uint8_t>(1u << (bit % 8));
      cases.push_back({std::string(f.what) + " bit " + std::to_string(bit),
                       dir.File("damaged" + std::to_string(cases.size()) + ".so"), f.outcome});
      WriteBytes(cases.back().path, damaged);
    }
  }

  std::vector<std::string> paths;
  for (const Case& c : cases) paths.push_back(c.path);
  ExpectTakingModulesEndsNormally(paths);

  const size_t all = CResourceModule::Load(QT40_MODULE_FILE)->Entries().size();
  for (const Case& c : cases) {
    const auto m = CResourceModule::Load(c.path);
    if (c.outcome != kEither) {
      EXPECT_EQ(m != nullptr, c.outcome == kLoaded) << c.what;
    }
    if (!m) continue;
    EXPECT_EQ(m->Entries().size(), all) << c.what;
    EXPECT_EQ(m->LoadString(57344), "QT/MU50") << c.what;
    ExerciseEverything(*m);
  }
}

}  // namespace
}  // namespace qt40
