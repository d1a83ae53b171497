// The package built from this tree, unpacked with dpkg-deb into a temporary
// root: its files, the programs run from that root, the help on F1, the man
// pages, the hardening of what runs, and lintian, desktop-file-validate and
// appstreamcli on what was built.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using qt40test::CTempFolder;

struct CShellResult {
  int status = -1;
  std::string out;  // standard output and error
};

CShellResult Shell(const std::string& command) {
  CShellResult result;
  FILE* pipe = popen(("(" + command + ") 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quote(const std::string& text) { return "'" + text + "'"; }

// The first line of text that holds key, empty when none does.
std::string LineWith(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const size_t begin = text.rfind('\n', at) + 1;  // npos + 1 == 0 on the first line
  return text.substr(begin, text.find('\n', at) - begin);
}

const std::string kDebName = std::string("qt40-downloader_") + QT40_VERSION + "_amd64.deb";

// Built and unpacked once for the whole suite.
class Package : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_pRoot = std::make_unique<CTempFolder>("package");
    s_build = Shell("cmake --build " + Quote(QT40_BUILD_DIR) + " --target package");
    s_deb = std::string(QT40_BUILD_DIR) + "/" + kDebName;
    s_unpack = Shell("dpkg-deb -x " + Quote(s_deb) + " " + Quote(s_pRoot->Path()));
  }
  static void TearDownTestSuite() { s_pRoot.reset(); }

  void SetUp() override {
    ASSERT_EQ(s_build.status, 0) << s_build.out;
    ASSERT_EQ(s_unpack.status, 0) << s_unpack.out;
  }

  static std::string Root(const std::string& path) { return s_pRoot->Path() + path; }
  // A program of the package run through its link in usr/bin, with its own
  // settings folder.
  static CShellResult Run(const std::string& program, const std::string& args,
                          const CTempFolder& home) {
    return Shell("cd " + Quote(home.Path()) + " && XDG_CONFIG_HOME=" + Quote(home.Path()) + " " +
                 Quote(Root("/usr/bin/" + program)) + " " + args + " </dev/null");
  }

  static std::unique_ptr<CTempFolder> s_pRoot;
  static CShellResult s_build;
  static CShellResult s_unpack;
  static std::string s_deb;
};

std::unique_ptr<CTempFolder> Package::s_pRoot;
CShellResult Package::s_build;
CShellResult Package::s_unpack;
std::string Package::s_deb;

TEST_F(Package, HoldsTheProgramFolderLinksAndDesktopFilesAndNoTests) {
  for (const char* program : {"QT40_new", "qt40", "mu50sim"}) {
    const fs::path link = Root(std::string("/usr/bin/") + program);
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/qt40") / program);
  }
  for (const char* file :
       {"/usr/lib/qt40/QT40L2g.so", "/usr/lib/qt40/libisolnk.so", "/usr/lib/qt40/libfldcom.so",
        "/usr/lib/qt40/libqt40link.so", "/usr/lib/qt40/libuiselect.so", "/usr/lib/qt40/libqt40sim.so",
        "/usr/lib/qt40/QT40E.htb", "/usr/lib/qt40/QT40G.htb",
        "/usr/share/applications/com.orvanto.qt40downloader.desktop",
        "/usr/share/metainfo/com.orvanto.qt40downloader.metainfo.xml",
        "/usr/share/mime/packages/qt40-downloader.xml",
        "/usr/share/icons/hicolor/16x16/apps/qt40-downloader.png",
        "/usr/share/icons/hicolor/256x256/apps/qt40-downloader.png",
        "/usr/share/icons/hicolor/48x48/mimetypes/application-x-qt40-project.png",
        "/usr/share/bash-completion/completions/qt40", "/usr/share/doc/qt40-downloader/copyright",
        "/usr/share/doc/qt40-downloader/changelog.gz", "/usr/share/doc/qt40-downloader/json.md",
        "/usr/share/doc/qt40-downloader/qt40-json.schema.json", "/usr/share/man/man1/qt40.1.gz",
        "/usr/share/man/man1/mu50sim.1.gz", "/usr/share/man/man1/QT40_new.1.gz",
        "/usr/share/lintian/overrides/qt40-downloader"})
    EXPECT_TRUE(fs::is_regular_file(Root(file))) << file;
  // Only what runs: no test, benchmark or fuzz binary, nothing but the folder.
  for (const auto& entry : fs::recursive_directory_iterator(Root("/usr/lib/qt40"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find("_tests"), std::string::npos) << name;
    EXPECT_EQ(name.find("bench"), std::string::npos) << name;
  }
  // Stripped: the debug information is left out of the package.
  CShellResult sections = Shell("readelf -S " + Quote(Root("/usr/lib/qt40/qt40")));
  EXPECT_EQ(sections.out.find(".debug_info"), std::string::npos);

  CShellResult control = Shell("dpkg-deb -f " + Quote(s_deb) + " Package Version Depends");
  EXPECT_NE(control.out.find(std::string("Version: ") + QT40_VERSION + "\n"), std::string::npos) << control.out;
  EXPECT_NE(control.out.find("xdg-utils"), std::string::npos) << control.out;
  EXPECT_NE(control.out.find("libwxgtk3.2"), std::string::npos) << control.out;
  EXPECT_NE(control.out.find("libmodbus"), std::string::npos) << control.out;
}

TEST_F(Package, ProgramsTellTheirVersionAndUsage) {
  CTempFolder home("package-home");
  for (const char* program : {"QT40_new", "qt40", "mu50sim"}) {
    CShellResult version = Run(program, "--version", home);
    EXPECT_EQ(version.status, 0) << program;
    EXPECT_EQ(version.out, std::string(program) + " " + QT40_VERSION + "\n");
  }
  struct {
    const char* program;
    const char* args;
    int status;
    const char* says;
  } const cases[] = {{"QT40_new", "--help", 0, "Usage: QT40_new [PROJECT.bdg]"},
                     {"QT40_new", "--bogus", 2, "Usage: QT40_new"},
                     {"QT40_new", "a.bdg b.bdg", 2, "Usage: QT40_new"},
                     {"mu50sim", "--bogus", 2, "--bogus"},
                     {"mu50sim", "", 2, "--pty"},
                     {"qt40", "info --bogus", 2, "--bogus"}};
  for (const auto& c : cases) {
    CShellResult run = Run(c.program, c.args, home);
    EXPECT_EQ(run.status, c.status) << c.program << " " << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.program << " " << c.args << "\n" << run.out;
  }
}

TEST_F(Package, CommandLineToolUploadsFromTheSimulatedDeviceAndShowsTheFile) {
  CTempFolder home("package-home");
  CShellResult upload = Run("qt40", "upload --port SIM demo.bdg", home);
  ASSERT_EQ(upload.status, 0) << upload.out;
  CShellResult show = Run("qt40", "show demo.bdg", home);
  EXPECT_EQ(show.status, 0) << show.out;
  EXPECT_NE(show.out.find("B4,"), std::string::npos) << show.out;
}

TEST_F(Package, ManPagesRead) {
  for (const char* page : {"qt40", "mu50sim", "QT40_new"}) {
    CShellResult man = Shell("MANWIDTH=80 man --warnings -l " +
                             Quote(Root(std::string("/usr/share/man/man1/") + page + ".1.gz")));
    EXPECT_EQ(man.status, 0) << page << "\n" << man.out;
    for (const char* section : {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "EXAMPLES"})
      EXPECT_NE(man.out.find(section), std::string::npos) << page << " " << section;
    EXPECT_EQ(man.out.find("warning"), std::string::npos) << page << "\n" << man.out;
  }
}

// Debian's hardening, read from the packed files where hardening-check reads
// it: programs that load at any address, relocations read-only and bound at
// start, the stack protector and the checked variants of C library calls.
// The resource module is data only, which is why it links nothing (see the
// lintian overrides).
TEST_F(Package, WhatRunsIsHardened) {
  const std::string folder = Root("/usr/lib/qt40/");
  for (const char* file : {"QT40_new", "qt40", "mu50sim", "libqt40link.so", "libisolnk.so", "libfldcom.so",
                           "libuiselect.so", "libqt40sim.so"}) {
    const std::string path = Quote(folder + file);
    const bool program = std::string(file).find(".so") == std::string::npos;
    const std::string flags = LineWith(Shell("readelf -dW " + path).out, "(FLAGS_1)");
    EXPECT_NE(flags.find(" NOW"), std::string::npos) << file << ": " << flags;
    EXPECT_NE(Shell("readelf -lW " + path).out.find("GNU_RELRO"), std::string::npos) << file;
    CShellResult symbols = Shell("readelf --dyn-syms -W " + path);
    EXPECT_NE(symbols.out.find(" __stack_chk_fail@"), std::string::npos) << file;
    if (!program) continue;
    EXPECT_NE(flags.find(" PIE"), std::string::npos) << file << ": " << flags;
    const std::string type = LineWith(Shell("readelf -hW " + path).out, "Type:");
    EXPECT_NE(type.find("DYN"), std::string::npos) << file << ": " << type;
    EXPECT_NE(symbols.out.find("_chk@"), std::string::npos) << file;
  }

  CShellResult module = Shell("readelf -lW --dyn-syms -d " + Quote(folder + "QT40L2g.so"));
  EXPECT_EQ(module.out.find("(NEEDED)"), std::string::npos) << module.out;
  for (const char* executable : {" R E ", " RWE "})
    EXPECT_EQ(module.out.find(executable), std::string::npos) << "code in the resource module\n" << module.out;
  EXPECT_NE(module.out.find("'.dynsym' contains 1 entry"), std::string::npos) << module.out;
}

// The libraries are private to the program folder and found through rpath
// $ORIGIN: nothing for ldconfig to do on installing or removing the package.
// The units of the scheduled backup as systemd reads them, pointed at the
// package's qt40 (which is not installed on this machine).
TEST_F(Package, BackupUnitsVerify) {
  if (Shell("command -v systemd-analyze").status != 0) GTEST_SKIP() << "systemd-analyze is not installed";
  CTempFolder units("units");
  for (const char* name : {"qt40-backup@.service", "qt40-backup@.timer"}) {
    const std::string installed = Root(std::string("/lib/systemd/system/") + name);
    ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
    ASSERT_EQ(Shell("sed 's|/usr/bin/qt40|" + Root("/usr/bin/qt40") + "|' " + Quote(installed) + " > " +
                    Quote(units.File(name)))
                  .status,
              0);
  }
  CShellResult verify = Shell("cd " + Quote(units.Path()) +
                              " && systemd-analyze verify --man=no ./qt40-backup@plant.service "
                              "./qt40-backup@plant.timer");
  EXPECT_EQ(verify.status, 0) << verify.out;
  EXPECT_EQ(verify.out, "") << "no complaint";
}

TEST_F(Package, ControlScriptsLeaveLdconfigAlone) {
  CTempFolder control("package-control");
  CShellResult extract = Shell("dpkg-deb -e " + Quote(s_deb) + " " + Quote(control / "DEBIAN"));
  ASSERT_EQ(extract.status, 0) << extract.out;
  CShellResult ldconfig = Shell("grep -rl ldconfig " + Quote(control / "DEBIAN"));
  EXPECT_EQ(ldconfig.out, "");
}

TEST_F(Package, DebianValidatorsFindNoError) {
  // Pedantic and informational tags shown: no hardening or ldconfig tag may
  // appear, and every override must still match a tag, or it hides nothing
  // and has to go.
  CShellResult lintian = Shell("lintian -I --pedantic --tag-display-limit 0 " + Quote(s_deb));
  EXPECT_EQ(lintian.out.find("E: "), std::string::npos) << lintian.out;
  for (const char* tag : {"hardening-", "ldconfig", "unused-override", "mismatched-override"})
    EXPECT_EQ(lintian.out.find(tag), std::string::npos) << tag << "\n" << lintian.out;
  CShellResult desktop = Shell("desktop-file-validate " +
                               Quote(Root("/usr/share/applications/com.orvanto.qt40downloader.desktop")));
  EXPECT_EQ(desktop.status, 0) << desktop.out;
  EXPECT_EQ(desktop.out, "");
  CShellResult appstream = Shell("appstreamcli validate --no-net " +
                                 Quote(Root("/usr/share/metainfo/com.orvanto.qt40downloader.metainfo.xml")));
  EXPECT_EQ(appstream.status, 0) << appstream.out;
  // The project file type is known by its name and by its signature.
  CShellResult mime = Shell("update-mime-database " + Quote(Root("/usr/share/mime")) + " && grep -c QT40-V1. " +
                            Quote(Root("/usr/share/mime/magic")) + " && grep -c 'bdg' " +
                            Quote(Root("/usr/share/mime/globs2")));
  EXPECT_EQ(mime.status, 0) << mime.out;
}

// The desktop program from the package: its window carries the class the
// desktop file names, and F1 opens the German help book (the language of a
// first start), not the missing-file message.
TEST_F(Package, DesktopProgramOpensItsHelpOnF1) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  CTempFolder home("package-home");
  const std::string env = "XDG_CONFIG_HOME=" + Quote(home.Path()) + " ";
  CShellResult start = Shell("cd " + Quote(home.Path()) + " && " + env + Quote(Root("/usr/bin/QT40_new")) +
                             " >/dev/null 2>&1 & echo $!");
  const std::string pid = start.out.substr(0, start.out.find('\n'));
  ASSERT_FALSE(pid.empty());
  CShellResult window = Shell("timeout 30 xdotool search --sync --pid " + pid + " --classname QT40_new | head -1");
  const std::string id = window.out.substr(0, window.out.find('\n'));
  ASSERT_FALSE(id.empty()) << window.out;
  CShellResult wmClass = Shell("xprop -id " + id + " WM_CLASS");
  EXPECT_NE(wmClass.out.find("\"QT40_new\""), std::string::npos) << wmClass.out;
  Shell("xdotool windowactivate --sync " + id + " ; xdotool windowfocus --sync " + id + " key --window " +
        id + " F1");
  CShellResult help = Shell("timeout 20 xdotool search --sync --pid " + pid + " --name 'QT/MU50 Hilfe'");
  EXPECT_EQ(help.status, 0) << help.out;
  Shell("kill " + pid + "; sleep 0.5; kill -9 " + pid + " 2>/dev/null");
}

}  // namespace
