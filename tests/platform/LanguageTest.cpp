/*
 * Checks CLanguage against real copies of the built resource module. Init looks for modules named
 * "QT40L2" plus a language letter beside the program and picks the start language from the stored
 * setting. It then makes that language's module the current resource module and sets the help file
 * path. Select and SelectDialog switch only to languages whose module is present and tell the
 * frame hook about each switch. SelectDialog also stores the accepted language. The letter's
 * position in "gefisd" is the language index. CRecordingFrontEnd records every message box shown.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ProgramSandbox.h"
#include "app/core/Language.h"
#include "platform/ResourceSource.h"
#include "tests/support/BinDir.h"
#include "tests/support/RecordingFrontEnd.h"

using namespace qt40;
using platformtest::CProgramSandbox;
using qt40test::CRecordingFrontEnd;
using qt40test::ReadText;
namespace fs = std::filesystem;

namespace {

std::string BuiltModule() { return qt40test::BinFile("QT40L2g.so"); }

// Copies the module beside the sandbox's program under each letter given.
void PlaceModules(const CProgramSandbox& sandbox, const std::string& letters) {
  for (char letter : letters) {
    // The same module is copied under every letter, so all languages carry the same resources and
    // only the file names differ.
    fs::copy_file(BuiltModule(), sandbox.ProgramDir() / (std::string("QT40L2") + letter + ".so"));
  }
}

void StoreLanguage(int index) {
  // The index is written where Init reads the stored start language, under Settings/Language.
  ASSERT_TRUE(SettingsStore().WriteProfileInt("Settings", "Language", index));
}

// Records each hook call, so tests can count the switches and check which menu was passed.
class CRecordingHook final : public CLanguageFrameHook {
public:
  void OnLanguageSelected(int index, const CMenuTemplate* menu) override {
    calls.push_back({index, menu});
  }
  std::vector<std::pair<int, const CMenuTemplate*>> calls;
};

class LanguageTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A missing module is a failure when the build is meant to make it, and a skip otherwise.
    if (!fs::exists(BuiltModule())) {
#ifdef PLATFORM_HAVE_MODULE_TARGET
      FAIL() << BuiltModule() << " was not built";
#else
      GTEST_SKIP() << "no resource module in this build";
#endif
    }
  }
  CRecordingFrontEnd m_frontEnd;
};

// The first argument is the default language, index 0. "QT40L2" names the modules, and "QT40"
// starts the help file names, as in QT40g.hlp.
int InitAsAtStartUp(CLanguage& language) { return language.Init(0, 128, "QT40L2", "QT40"); }

}  // namespace

TEST_F(LanguageTest, InitChoosesTheStartLanguage) {
  struct Case {
    const char* modules;
    std::optional<int> stored;
    int index;
    char helpLetter;
  };
  // Traces: in "g" with 1 stored, e has no module, so g (0) is used. In "ef" with nothing stored,
  // the default g is missing, so e (1) is used. Stored 7 and -1 are out of range and give 0. In
  // "gefisd", 5 picks d.
  const Case cases[] = {
      {"g", 1, 0, 'g'},              // the stored language has no module
      {"ge", 1, 1, 'e'},
      {"ef", std::nullopt, 1, 'e'},  // the default has no module: lowest present
      {"g", 7, 0, 'g'},
      {"g", -1, 0, 'g'},
      {"gefisd", 5, 5, 'd'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.modules) + ", stored " + (c.stored ? std::to_string(*c.stored) : "none"));
    CProgramSandbox sandbox;
    PlaceModules(sandbox, c.modules);
    if (c.stored) StoreLanguage(*c.stored);
    {
      CLanguage language;
      ASSERT_EQ(InitAsAtStartUp(language), 0);
      EXPECT_EQ(language.GetLanguage(), c.index);
      EXPECT_EQ(CurrentResourceModule(), language.Module(c.index));
      EXPECT_EQ(language.GetHelpFilePath(), sandbox.ProgramDir() / (std::string("QT40") + c.helpLetter + ".hlp"));
      for (char letter : std::string(c.modules)) {
        // The letter's position in "gefisd" is its language index.
        int index = static_cast<int>(std::string("gefisd").find(letter));
        EXPECT_TRUE(language.HasModule(index));
        ASSERT_NE(language.Menu(index), nullptr);
        EXPECT_FALSE(language.Menu(index)->items.empty());
      }
      // HasModule(1) is true only when an 'e' module was placed.
      EXPECT_EQ(language.HasModule(1), std::string(c.modules).find('e') != std::string::npos);
    }
    EXPECT_EQ(CurrentResourceModule(), nullptr) << "no lookup may reach a released module";
  }
  // No case shows a message box, even when the stored language has no module.
  EXPECT_TRUE(m_frontEnd.boxes.empty());
}

TEST_F(LanguageTest, NoModuleShowsDllErrorAndFallsBackToTheProgramFile) {
  CProgramSandbox sandbox;
  // A program file carrying its own resources.
  fs::copy_file(BuiltModule(), sandbox.ProgramFile());
  CLanguage language;
  EXPECT_EQ(InitAsAtStartUp(language), -1);
  ASSERT_EQ(m_frontEnd.boxes.size(), 1u);
  EXPECT_EQ(m_frontEnd.boxes[0].text, "DLL-Error");
  EXPECT_EQ(m_frontEnd.boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
  ASSERT_NE(CurrentResourceModule(), nullptr);
  EXPECT_EQ(CurrentResourceModule()->Path(), sandbox.ProgramFile());
  EXPECT_EQ(language.AvailabilityMask(), 0);
}

TEST_F(LanguageTest, InitRefusesBadArguments) {
  CProgramSandbox sandbox;
  PlaceModules(sandbox, "g");
  CLanguage language;
  // Only 0 to 5 are accepted as the default index. A program path without a folder fails too, and
  // unlike a missing module none of these shows a box.
  EXPECT_EQ(language.Init(6, 128, "QT40L2", "QT40"), -1);
  EXPECT_EQ(language.Init(-1, 128, "QT40L2", "QT40"), -1);
  SetProgramFilePath("QT40_new");  // no folder
  EXPECT_EQ(InitAsAtStartUp(language), -1);
  EXPECT_EQ(language.AvailabilityMask(), 0);
  EXPECT_TRUE(m_frontEnd.boxes.empty()) << "nothing is reported";
}

TEST_F(LanguageTest, SelectSwitchesOnlyToPresentModules) {
  CProgramSandbox sandbox;
  // Modules for g (0) and f (2) only.
  PlaceModules(sandbox, "gf");
  CLanguage language;
  ASSERT_EQ(InitAsAtStartUp(language), 0);
  CRecordingHook hook;
  language.SetFrameHook(&hook);

  // 1 and 3 have no module, and 6 and -1 are out of range. Each call returns -1 and changes
  // neither the language, the module, the help path nor the hook.
  for (int absent : {1, 3, 6, -1}) {
    EXPECT_EQ(language.Select(absent), -1) << absent;
  }
  EXPECT_EQ(language.GetLanguage(), 0);
  EXPECT_EQ(CurrentResourceModule(), language.Module(0));
  EXPECT_EQ(language.GetHelpFilePath(), sandbox.ProgramDir() / "QT40g.hlp");
  EXPECT_TRUE(hook.calls.empty());

  EXPECT_EQ(language.Select(2), 0);
  EXPECT_EQ(language.GetLanguage(), 2);
  EXPECT_EQ(CurrentResourceModule(), language.Module(2));
  EXPECT_EQ(language.GetHelpFilePath(), sandbox.ProgramDir() / "QT40f.hlp");
  ASSERT_EQ(hook.calls.size(), 1u);
  EXPECT_EQ(hook.calls[0].first, 2);
  EXPECT_EQ(hook.calls[0].second, language.Menu(2));
  // The string now comes through the module of language 2.
  EXPECT_EQ(LoadResString(57345), "Ready");
  EXPECT_FALSE(fs::exists(sandbox.IniPath())) << "a switch alone stores nothing";
}

TEST_F(LanguageTest, SelectDialog) {
  CProgramSandbox sandbox;
  PlaceModules(sandbox, "gef");
  {
    CLanguage withoutLibrary;
    ASSERT_EQ(InitAsAtStartUp(withoutLibrary), 0);
    // Without libuiselect.so beside the program, SelectDialog returns -1 and stores nothing.
    EXPECT_EQ(withoutLibrary.SelectDialog(nullptr), -1);
    EXPECT_FALSE(fs::exists(sandbox.IniPath()));
  }

  fs::copy_file(PLATFORM_UISELECT_PROBE, sandbox.ProgramDir() / "libuiselect.so");
  CLanguage language;  // finds the library beside the program
  ASSERT_EQ(InitAsAtStartUp(language), 0);
  // The same file, so the same loaded copy: the probe's answers and records.
  void* probe = dlopen((sandbox.ProgramDir() / "libuiselect.so").c_str(), RTLD_NOW);
  ASSERT_NE(probe, nullptr);
  // The tests call setAnswer with 0 for cancel or 1 for accept, followed by the index chosen.
  auto setAnswer = reinterpret_cast<void (*)(int, int)>(dlsym(probe, "ProbeSetAnswer"));
  auto calls = reinterpret_cast<int (*)()>(dlsym(probe, "ProbeCalls"));
  auto lastMask = reinterpret_cast<int (*)()>(dlsym(probe, "ProbeLastMask"));
  auto lastIndex = reinterpret_cast<int (*)()>(dlsym(probe, "ProbeLastIndex"));
  auto lastParent = reinterpret_cast<void* (*)()>(dlsym(probe, "ProbeLastParent"));
  int frame = 0;

  setAnswer(0, 1);  // cancelled
  EXPECT_EQ(language.SelectDialog(&frame), 0);
  EXPECT_EQ(calls(), 1);
  // The mask has bits 0 to 2 set for g, e and f. The dialog is opened with the current index 0 and
  // the frame pointer passed in.
  EXPECT_EQ(lastMask(), 0b111);
  EXPECT_EQ(lastIndex(), 0);
  EXPECT_EQ(lastParent(), &frame);
  EXPECT_EQ(language.GetLanguage(), 0);
  EXPECT_FALSE(fs::exists(sandbox.IniPath()));

  CRecordingHook hook;
  language.SetFrameHook(&hook);
  setAnswer(1, 1);
  EXPECT_EQ(language.SelectDialog(&frame), 0);
  EXPECT_EQ(language.GetLanguage(), 1);
  EXPECT_NE(ReadText(sandbox.IniPath()).find("Language=1\n"), std::string::npos) << "stored at once";
  // Accepting the current language carries the switch out again.
  EXPECT_EQ(language.SelectDialog(&frame), 0);
  // Two hook calls: one for the switch to 1 and one for accepting 1 again.
  EXPECT_EQ(hook.calls.size(), 2u);

  // An accepted language without a module is stored but not switched to.
  setAnswer(1, 4);
  EXPECT_EQ(language.SelectDialog(&frame), 0);
  // The dialog opens with the current language, 1. The answer 4 has no module, so 4 is stored but
  // the language, and the hook count, stay as they were.
  EXPECT_EQ(lastIndex(), 1);
  EXPECT_EQ(language.GetLanguage(), 1);
  EXPECT_NE(ReadText(sandbox.IniPath()).find("Language=4\n"), std::string::npos);
  EXPECT_EQ(hook.calls.size(), 2u);
  // The hook is detached before it goes out of scope, and the test's own handle on the probe is
  // closed.
  language.SetFrameHook(nullptr);
  dlclose(probe);

  // ... and the next start falls back to the default.
  CLanguage next;
  // The next start finds 4 stored without a module and falls back to the default, 0.
  ASSERT_EQ(InitAsAtStartUp(next), 0);
  EXPECT_EQ(next.GetLanguage(), 0);
}
