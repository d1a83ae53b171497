// Port names and numbers to what they reach, and the hint for a refused port.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "drivers/link/LineProviders.h"
#include "drivers/link/PortMap.h"
#include "drivers/link/SerialPort.h"
#include "sim/SimulatedPorts.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

TEST(PortMap, SettingsPathsDefaultsAndNames) {
  // The map is read from a per-process folder under the temp directory, which is set as
  // XDG_CONFIG_HOME just below.
  fs::path home = fs::temp_directory_path() / ("qt40-portmap-" + std::to_string(getpid()));
  fs::create_directories(home / "Orvanto GmbH");
  // The desktop program's file, whichever program reads the map.
  std::ofstream(home / "Orvanto GmbH" / "QT40_new.ini")
      << "[Settings]\nComPort=1\n[Ports]\nCOM2=/dev/ttyUSB7\nCOM8= /dev/serial/by-id/x \n";
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  // Done before resolving, since the SIM case expects a provided target.
  mu50::RegisterSimulatedPorts();

  // A COM name beyond the map must reach nothing, not a file of that name:
  // here, a line that would open.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const fs::path previousFolder = fs::current_path();
  // Working in home makes the COM9 and COM0 symlinks reachable by those bare names as relative
  // paths. Resolving those names to nothing therefore shows that COM names never fall back to
  // files.
  fs::current_path(home);
  for (const char* name : {"COM9", "COM0"}) fs::create_symlink(ptsname(master), home / name);

  struct CCase {
    const char* name;
    bool reaches;
    bool simulated;
    const char* path;
  };
  // COM names match regardless of case, and map values are trimmed. An unmapped COMn goes to
  // /dev/ttyS(n-1), as COM1 and COM7 show, and other paths pass through. COM9, COM0 and COM65536
  // reach nothing.
  const CCase cases[] = {
      {"COM1", true, false, "/dev/ttyS0"},     {"com2", true, false, "/dev/ttyUSB7"},
      {"COM8", true, false, "/dev/serial/by-id/x"}, {"COM7", true, false, "/dev/ttyS6"},
      {"SIM", true, true, ""},                 {"/tmp/line", true, false, "/tmp/line"},
      {"COM9", false, false, ""},              {"COM0", false, false, ""},
      {"COM65536", false, false, ""},
  };
  for (const CCase& c : cases) {
    auto target = qt40::ResolvePortName(c.name);
    ASSERT_EQ(target.has_value(), c.reaches) << c.name;
    if (!target) {
      std::unique_ptr<qt40::CLine> line;
      EXPECT_EQ(qt40::OpenNamedLine(c.name, {}, line), ENODEV) << c.name;
      EXPECT_FALSE(line) << c.name;
      continue;
    }
    EXPECT_EQ(target->provided, c.simulated) << c.name;
    EXPECT_EQ(target->devicePath, c.path) << c.name;
  }
  std::unique_ptr<qt40::CLine> file;
  // The same symlink under an explicit relative path does open, so only the bare COM form is
  // refused.
  EXPECT_EQ(qt40::OpenNamedLine("./COM9", {}, file), 0) << "the file would open by its path";
  file.reset();
  fs::current_path(previousFolder);
  close(master);
  // The numbers of the drivers' numbered entry points stand for names.
  EXPECT_EQ(qt40::PortNameOfNumber(1), "COM2");
  EXPECT_EQ(qt40::PortNameOfNumber(8), "COM9");
  EXPECT_EQ(qt40::PortNameOfNumber(9), "SIM");
  EXPECT_EQ(qt40::PortNameOfNumber(18), "SIM");

  // A relative XDG_CONFIG_HOME is invalid: the map comes from ~/.config.
  setenv("XDG_CONFIG_HOME", "relative/folder", 1);
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  fs::create_directories(home / "h" / ".config" / "Orvanto GmbH");
  std::ofstream(home / "h" / ".config" / "Orvanto GmbH" / "QT40_new.ini") << "[Ports]\nCOM1=/dev/ttyACM3\n";
  setenv("HOME", (home / "h").c_str(), 1);
  // Index 0 stands for COM1, read here from the file under HOME/.config.
  EXPECT_EQ(qt40::ComPortDevicePath(0), std::optional<std::string>("/dev/ttyACM3"));
  setenv("HOME", savedHome.c_str(), 1);

  // Restores or removes XDG_CONFIG_HOME as it was; HOME was already restored above.
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(home);
}

TEST(PortMap, PermissionErrorNamesWhoMayUseTheDevice) {
  const group* dialout = getgrnam("dialout");
  const passwd* nobody = getpwnam("nobody");
  if (!dialout || !nobody) GTEST_SKIP() << "no group dialout or user nobody here";
  fs::path device = fs::temp_directory_path() / ("qt40-tty-" + std::to_string(getpid()));
  // An empty file is enough, since the hint is derived only from the owner, group and mode.
  std::ofstream{device};
  const struct {
    uid_t owner;
    gid_t group;
    mode_t mode;
    const char* hint;
  } cases[] = {
      {0, dialout->gr_gid, 0660, "Members of the group \"dialout\" may use it"},
      {0, 0, 0660, "Members of the group \"root\" may use it"},
      // A group without read and write is no way in.
      {0, 0, 0600, "Only root may use it."},
      {0, dialout->gr_gid, 0640, "Only root may use it."},
      {nobody->pw_uid, dialout->gr_gid, 0600, "Only the user \"nobody\" may use it."},
  };
  for (const auto& c : cases) {
    // Changing the owner needs privilege, so without it the whole test is skipped at the first
    // case.
    if (chown(device.c_str(), c.owner, c.group) != 0) GTEST_SKIP() << "cannot chown";
    ASSERT_EQ(chmod(device.c_str(), c.mode), 0);
    qt40::NotePortOpenError(device.string(), EACCES);
    const std::string text = qt40::LastPortErrorText();
    // rfind starting at position 0 matches only at the start, so the text must begin with this
    // sentence.
    EXPECT_EQ(text.rfind("No permission to use " + device.string() + ". ", 0), 0u) << text;
    EXPECT_NE(text.find(c.hint), std::string::npos) << text;
  }
  qt40::NotePortOpenError(device.string(), ENOENT);
  EXPECT_EQ(qt40::LastPortErrorText(), "") << "only a permission error has a hint";
  fs::remove(device);
}

TEST(PortMap, ALineIsOneOpenersAlone) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string path = ptsname(master);

  qt40::CSerialPort first;
  ASSERT_EQ(first.Open(path, 9600, 7, qt40::Parity::Even), 0);
  qt40::CSerialPort second;
  // While the first port holds the line, the second gets EBUSY, and the error text names the
  // holding process, here this one's pid.
  EXPECT_EQ(second.Open(path, 9600, 7, qt40::Parity::Even), EBUSY);
  EXPECT_FALSE(second.IsOpen());
  const std::string text = qt40::LastPortErrorText();
  EXPECT_NE(text.find(path + " is in use by another program"), std::string::npos) << text;
  EXPECT_NE(text.find("(process " + std::to_string(getpid()) + ")"), std::string::npos) << text;

  // The line is free again once its holder closes it, also for a move.
  qt40::CSerialPort moved(std::move(first));
  EXPECT_EQ(second.Open(path, 9600, 7, qt40::Parity::Even), EBUSY);
  moved.Close();
  EXPECT_EQ(second.Open(path, 9600, 7, qt40::Parity::Even), 0) << qt40::LastPortErrorText();
  EXPECT_EQ(qt40::LastPortErrorText(), "");
  second.Close();

  // A reservation keeps the line for this process across its opens, and
  // from every other program between them.
  const std::string otherProgram = "flock -n -E 7 " + path + " true; echo $?";
  {
    qt40::CLineReservation reservation;
    ASSERT_EQ(reservation.Reserve(path), 0);
    for (int open = 0; open < 2; ++open) {
      qt40::CSerialPort port;
      EXPECT_EQ(port.Open(path, 9600, 7, qt40::Parity::Even), 0) << qt40::LastPortErrorText();
      port.Close();
      // Even right after this process has closed its port, the reservation still blocks the other
      // program.
      EXPECT_EQ(qt40test::RunCommand(otherProgram), "7\n");
    }
  }
  // Once the reservation is destroyed at the end of its scope, the other program gets the lock.
  EXPECT_EQ(qt40test::RunCommand(otherProgram), "0\n");
  close(master);
}

}  // namespace
