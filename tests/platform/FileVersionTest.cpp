/*
 * Checks how a version text is built from four version numbers and a service-release label. It
 * also checks where the label file sits beside a program and how that file is read. Finally,
 * GetFileVersionText is run on the built resource module's version block. A fourth number of 0
 * gives "major.minor.third Beta". Any other fourth number gives "major.minor SR" plus that number,
 * or "major.minor" plus the label when one is given.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileVersion.h"
#include "tests/support/BinDir.h"
#include "tests/support/TempFolder.h"

using namespace qt40;
using qt40test::CTempFolder;
using qt40test::WriteText;
using namespace std::string_literals;

TEST(FileVersion, TextFromVersionAndLabel) {
  struct Case {
    uint16_t version[4];
    const char* label;
    const char* text;
  };
  // {3,0,101,1} gives "3.0 SR1": the third number is left out, and a non-empty label takes the
  // place of "SR1". The 65535 case shows that the largest values print in full.
  const Case cases[] = {
      {{3, 0, 101, 1}, "", "3.0 SR1"},
      {{3, 0, 100, 0}, "", "3.0.100 Beta"},
      {{3, 0, 101, 1}, "Service Release 1a", "3.0 Service Release 1a"},
      // A fourth number of 0 is a beta, whatever the label file says.
      {{3, 0, 100, 0}, "Service Release 1a", "3.0.100 Beta"},
      {{65535, 12, 7, 65535}, "", "65535.12 SR65535"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFileVersionText(c.version, c.label), c.text);
}

TEST(FileVersion, LabelFileSitsBesideTheProgram) {
  // A program without an extension gets ".dat" appended. ".exe" is replaced, and a dot in the
  // folder name is left alone.
  EXPECT_EQ(ServiceReleaseFilePath("/opt/qt40/QT40_new"), "/opt/qt40/QT40_new.dat");
  EXPECT_EQ(ServiceReleaseFilePath("/opt/qt40/QT40_new.exe"), "/opt/qt40/QT40_new.dat");
  EXPECT_EQ(ServiceReleaseFilePath("/opt/qt40.3/QT40_new"), "/opt/qt40.3/QT40_new.dat");
}

TEST(FileVersion, ReadsTheServiceReleaseLabel) {
  CTempFolder dir;
  const std::string program = dir / "QT40_new";
  EXPECT_EQ(ReadServiceReleaseLabel(program), "") << "no label file";

  // Only ServiceRelease under [Version] counts. Spaces around "=" are trimmed, and "$HOME" is kept
  // as written, not expanded.
  WriteText(dir / "QT40_new.dat", "[Other]\nServiceRelease=wrong\n[Version]\nServiceRelease = SR1 Hotfix $HOME\n");
  EXPECT_EQ(ReadServiceReleaseLabel(program), "SR1 Hotfix $HOME");

  WriteText(dir / "QT40_new.dat", "[Version]\nBuild=7\n");
  EXPECT_EQ(ReadServiceReleaseLabel(program), "") << "key missing";

  WriteText(dir / "QT40_new.dat", "[Version]\nServiceRelease=" + std::string(300, 'L') + "\n");
  // A longer label is cut to 255 bytes.
  EXPECT_EQ(ReadServiceReleaseLabel(program), std::string(255, 'L'));

  // Cut at 255 bytes without splitting a character: 254 'L' and a two-byte 'ä'.
  WriteText(dir / "QT40_new.dat", "[Version]\nServiceRelease=" + std::string(254, 'L') + "\xc3\xa4\n");
  // Byte 255 would fall inside the two-byte character, so the whole character is dropped and 254
  // bytes remain.
  EXPECT_EQ(ReadServiceReleaseLabel(program), std::string(254, 'L'));

  // The "s" literal keeps the embedded NUL in the written bytes.
  WriteText(dir / "QT40_new.dat", "\xff\xfe[Ver\0sion\n=\n[[[\x01\x02"s);
  EXPECT_EQ(ReadServiceReleaseLabel(program), "") << "damaged file";
}

TEST(FileVersion, FileWithoutVersionBlockGivesEmptyText) {
  CTempFolder dir;
  // A file that is not a program and a missing file both give an empty text, not an error.
  WriteText(dir / "QT40_new", "not a program");
  EXPECT_EQ(GetFileVersionText(dir / "QT40_new"), "");
  EXPECT_EQ(GetFileVersionText(dir / "missing"), "");
}

TEST(FileVersion, ReadsTheVersionBlockOfARealModule) {
  std::string module = qt40test::BinFile("QT40L2g.so");
  // A missing module is a failure when the build is meant to make it, and a skip otherwise.
  if (!std::filesystem::exists(module)) {
#ifdef PLATFORM_HAVE_MODULE_TARGET
    FAIL() << module << " was not built";
#else
    GTEST_SKIP() << "no resource module in this build";
#endif
  }
  EXPECT_EQ(GetFileVersionText(module), "3.0.100 Beta");

  // The label file beside it is read, but a beta stays a beta.
  CTempFolder dir;
  // The module is copied so that a label file can be placed beside it without touching the build
  // folder.
  std::filesystem::copy_file(module, dir / "QT40L2g.so");
  WriteText(dir / "QT40L2g.dat", "[Version]\nServiceRelease=SR9\n");
  EXPECT_EQ(GetFileVersionText(dir / "QT40L2g.so"), "3.0.100 Beta");
}
