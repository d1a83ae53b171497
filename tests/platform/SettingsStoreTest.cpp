/*
 * Tests the settings store, which CProgramSandbox points at a private ini file. Reads return the
 * given defaults without creating the file. Writes reach the disk at once, and Reset drops what
 * was read so the next read comes from disk. The key the settings are kept under follows the
 * program file path. Integer reads are strict. A damaged file reads as empty and is replaced by
 * the next write. The underlying wxConfigBase can be written and flushed directly, and a write
 * that cannot reach the disk returns false.
 */
#include <gtest/gtest.h>

#include <wx/confbase.h>

#include "ProgramSandbox.h"

using namespace qt40;
using platformtest::CProgramSandbox;
using qt40test::ReadText;
using qt40test::WriteText;
namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(SettingsStore, EmptyStoreGivesDefaultsAndWritesPersist) {
  CProgramSandbox sandbox;
  // The sandbox is built first, so the store's file path points into it.
  CSettingsStore& store = SettingsStore();
  EXPECT_EQ(store.FilePath(), sandbox.IniPath());
  EXPECT_EQ(store.GetProfileInt("Settings", "Baudrate", 9600), 9600);
  EXPECT_EQ(store.GetProfileString("Ports", "COM1", "/dev/ttyS0"), "/dev/ttyS0");
  EXPECT_FALSE(fs::exists(sandbox.IniPath())) << "reading creates nothing";

  // A negative value checks that the sign survives the round trip through the text file.
  ASSERT_TRUE(store.WriteProfileInt("Settings", "Baudrate", -25536));
  // A leading space, '=', quotes, a backslash and a non-ASCII letter must all come back unchanged
  // after Reset.
  ASSERT_TRUE(store.WriteProfileString("Ports", "COM1", " /dev/ttyUSB0 = \"x\" \\ ä"));
  EXPECT_NE(ReadText(sandbox.IniPath()).find("Baudrate=-25536"), std::string::npos);

  store.Reset();  // read back from the disk
  EXPECT_EQ(store.GetProfileInt("Settings", "Baudrate", 9600), -25536);
  EXPECT_EQ(store.GetProfileInt("settings", "baudrate", 0), -25536) << "names ignore case";
  EXPECT_EQ(store.GetProfileString("Ports", "COM1"), " /dev/ttyUSB0 = \"x\" \\ ä");

  // Another program file name is another application key: fresh settings.
  SetProgramFilePath((sandbox.ProgramDir() / "QT40_old"));
  EXPECT_EQ(store.GetProfileInt("Settings", "Baudrate", 9600), 9600);
  // Switching back finds the written value again, so reading under the other path neither lost nor
  // changed it.
  SetProgramFilePath(sandbox.ProgramFile());
  EXPECT_EQ(store.GetProfileInt("Settings", "Baudrate", 9600), -25536);
}

TEST(SettingsStore, IntegersAreReadStrictly) {
  CProgramSandbox sandbox;
  fs::create_directories(fs::path(sandbox.IniPath()).parent_path());
  // Each entry tests one rule: surrounding spaces are accepted (A); trailing letters (C), an empty
  // value (D), 2^32, which is beyond int (E), a decimal comma (G) and a non-number (H) all give
  // the default 99; INT_MAX itself (F) is read.
  WriteText(sandbox.IniPath(),
            "[Settings]\nA= 42 \nB=-7\nC=12abc\nD=\nE=4294967296\nF=2147483647\nG=1,5\nH=$HOME\n");
  CSettingsStore& store = SettingsStore();
  const std::pair<const char*, int> cases[] = {
      {"A", 42}, {"B", -7}, {"C", 99}, {"D", 99}, {"E", 99}, {"F", 2147483647}, {"G", 99}, {"H", 99},
  };
  for (auto [entry, value] : cases) EXPECT_EQ(store.GetProfileInt("Settings", entry, 99), value) << entry;
  EXPECT_EQ(store.GetProfileString("Settings", "H"), "$HOME") << "no environment expansion";
}

TEST(SettingsStore, DamagedFileReadsAsEmptyAndIsReplacedByTheNextWrite) {
  CProgramSandbox sandbox;
  fs::create_directories(fs::path(sandbox.IniPath()).parent_path());
  // Invalid UTF-8, an embedded NUL kept by the s suffix, unclosed section headers and lines
  // outside any section.
  const std::string garbage = "\xff\xfe\x00[Sett\nComPort\n=\n[[]]\n\x01\x02\x03=\x80\x81\n[Settings\nComPort=5"s;
  WriteText(sandbox.IniPath(), garbage);
  CSettingsStore& store = SettingsStore();
  // The damaged content yields the default, not a value taken from the stray lines.
  EXPECT_EQ(store.GetProfileInt("Settings", "Baudrate", 9600), 9600);
  // The write must succeed although the existing file cannot be parsed, and after Reset the new
  // file reads back.
  ASSERT_TRUE(store.WriteProfileInt("Settings", "Baudrate", 19200));
  store.Reset();
  EXPECT_EQ(store.GetProfileInt("Settings", "Baudrate", 0), 19200);
}

TEST(SettingsStore, RecentFileListThroughTheConfigObject) {
  CProgramSandbox sandbox;
  wxConfigBase& config = SettingsStore().Config();
  // The entry is written by path, with an explicit UTF-8 conversion for the non-ASCII name, and
  // Flush must store it before Reset rereads the disk.
  config.Write("/Recent File List/File1", wxString::FromUTF8("/home/u/Anlage ä.bdg"));
  ASSERT_TRUE(SettingsStore().Flush());
  SettingsStore().Reset();
  EXPECT_EQ(SettingsStore().GetProfileString("Recent File List", "File1"), "/home/u/Anlage ä.bdg");
}

TEST(SettingsStore, UnwritableStoreReportsFailure) {
  CProgramSandbox sandbox;
  // The company folder's place is taken by a file.
  WriteText(fs::path(sandbox.IniPath()).parent_path().string(), "in the way");
  // With a file where the folder should be, the ini file cannot be written and the call returns
  // false.
  EXPECT_FALSE(SettingsStore().WriteProfileInt("Settings", "ComPort", 3));
  // The failed write leaves that file's content as it was.
  EXPECT_EQ(ReadText(fs::path(sandbox.IniPath()).parent_path().string()), "in the way");
}
