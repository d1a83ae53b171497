// mu50sim as a program: started on a pseudo-terminal, talked to by a plain
// terminal client that writes frames and reads the bytes that come back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include "drivers/link/IsoFrame.h"
#include "project/MU50Project.h"
#include "project/ProjectFileIo.h"
#include "protocol/RtuFrame.h"
#include "tests/support/ChildProcess.h"

using namespace qt40::project;

namespace {

// Starts the simulator program through CSimProcess and opens the pseudo-terminal it reports as a
// raw serial line.
class CMu50sim {
public:
  // The client sets the line as a master would: speed (9600, the device's
  // own unless --baud says otherwise) and stop bits.
  explicit CMu50sim(const std::vector<std::string>& args, speed_t speed = B9600, bool twoStopBits = false)
      : m_sim(args), m_strPath(m_sim.Path()) {
    // An empty path means the simulator did not start; the descriptor then stays -1 and Ready()
    // returns false.
    if (!m_strPath.empty()) {
      m_nFd = open(m_strPath.c_str(), O_RDWR | O_NOCTTY);
      termios settings {};
      tcgetattr(m_nFd, &settings);
      // Raw mode keeps the terminal driver from changing or holding back control bytes such as ACK
      // and NAK.
      cfmakeraw(&settings);
      cfsetspeed(&settings, speed);
      if (twoStopBits) settings.c_cflag |= CSTOPB;
      tcsetattr(m_nFd, TCSANOW, &settings);
    }
  }
  ~CMu50sim() {
    if (m_nFd >= 0) close(m_nFd);
  }
  // Only the speed is changed; the raw mode and stop bits set at construction stay as they were.
  void SetSpeed(speed_t speed) {
    termios settings {};
    tcgetattr(m_nFd, &settings);
    cfsetspeed(&settings, speed);
    tcsetattr(m_nFd, TCSANOW, &settings);
  }
  // Exit status after SIGTERM, for the clean-stop check.
  int Stop() { return m_sim.Stop(); }

  bool Ready() const { return m_nFd >= 0; }

  // Writes bytes and collects what comes back until the line is quiet.
  std::string Exchange(const std::string& bytes, int quietMs = 300) {
    // A short write returns the text "write failed", which never equals an expected frame, so the
    // check fails visibly.
    if (write(m_nFd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return "write failed";
    std::string answer;
    pollfd entry{m_nFd, POLLIN, 0};
    char chunk[256];
    // The quiet timer starts again after every read, so the answer ends only after quietMs without
    // data; tests that expect silence pass 150 to wait less.
    while (poll(&entry, 1, quietMs) > 0) {
      ssize_t got = read(m_nFd, chunk, sizeof chunk);
      if (got <= 0) break;
      answer.append(chunk, static_cast<size_t>(got));
    }
    return answer;
  }

private:
  qt40test::CSimProcess m_sim;
  std::string m_strPath;
  int m_nFd = -1;
};

// The single ASCII control bytes the device answers with: ACK for an accepted write, NAK for a
// damaged frame.
const std::string kAck(1, '\x06');
const std::string kNak(1, '\x15');

// The device at address 7 answers the values set by --ident21 and --blocks, acknowledges a write
// ("=1"), stays silent for address 00, and answers NAK to a frame whose last byte has bit 0x20
// flipped.
TEST(Mu50sim, AnswersFramesOnItsPseudoTerminal) {
  CMu50sim sim({"--address", "7", "--ident21", "12", "--blocks", "4"});
  ASSERT_TRUE(sim.Ready());
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU0721,0,1")), qt40::BuildIsoFrame("21=12"));
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU07B4,4,0")), qt40::BuildIsoFrame("B4,4,0=90,0,0,0,0,0,0"));
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU0721,0,0=1")), kAck);
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU0021,0,1"), 150), "") << "another address";
  std::string damaged = qt40::BuildIsoFrame("MU0721,0,1");
  damaged.back() = static_cast<char>(damaged.back() ^ 0x20);
  EXPECT_EQ(sim.Exchange(damaged), kNak);
  EXPECT_EQ(sim.Stop(), 0) << "SIGTERM ends it cleanly";
}

// The damaged answer has the right length but different bytes; sending a NAK then gets the correct
// answer.
TEST(Mu50sim, InjectedFaultAndRepeatAfterNak) {
  CMu50sim sim({"--fault", "bad-bcc@1"});
  ASSERT_TRUE(sim.Ready());
  std::string good = qt40::BuildIsoFrame("25=7");
  std::string first = sim.Exchange(qt40::BuildIsoFrame("MU0025,0,1"));
  ASSERT_EQ(first.size(), good.size());
  EXPECT_NE(first, good);
  EXPECT_EQ(sim.Exchange(kNak), good) << "a NAK asks for the answer again";
}

TEST(Mu50sim, PreloadsTheEngineeringOfAProjectFile) {
  CMU50Project project;
  project.m_structure = {"B4,2,0=93,0,0,0,0,0,0"};
  project.m_params85 = {"B2,2,85=85,2,93,0"};
  project.m_paramsExtended = {"31,2,1=12.500", "23,2,0=5.000"};
  project.m_paramsSystem = {"72,0,35=3"};
  // The process id in the file name keeps test runs that happen at the same time from sharing a
  // file.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("mu50sim-load-" + std::to_string(getpid()) + ".bdg")).string();
  int valid = 1;
  ASSERT_EQ(SaveProjectFile(path, project, valid), 0u);
  CMu50sim sim({"--load", path, "--op-version", "5"});
  std::filesystem::remove(path);
  ASSERT_TRUE(sim.Ready());
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU00B4,1,0")), qt40::BuildIsoFrame("B4,1,0=0,0,0,0,0,0,2"));
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU00B4,2,0")), qt40::BuildIsoFrame("B4,2,0=93,0,0,0,0,0,0"));
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU00B2,2,85")), qt40::BuildIsoFrame("B2,2,85=85,2,93,0"));
  // The answer names only the first field of the request, "31", not "31,2,1".
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU0031,2,1")), qt40::BuildIsoFrame("31=12.500"));
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU0072,0,35")), qt40::BuildIsoFrame("72=3"));
}

// A Modbus read of count registers from first, with its CRC.
std::string RtuRead(int slave, int first, int count) {
  // Function 3 with the first register sent high byte first; the count's high byte is always 0, so
  // counts are limited to 0..255. RtuRead(3, 39, 1) gives 03 03 00 27 00 01 followed by the CRC.
  std::vector<uint8_t> frame = {static_cast<uint8_t>(slave), 3, static_cast<uint8_t>(first >> 8),
                                static_cast<uint8_t>(first), 0, static_cast<uint8_t>(count)};
  qt40::AppendRtuCrc(frame);
  return std::string(frame.begin(), frame.end());
}

// The first register value of a read answer, -1 when there is none.
int FirstRegister(const std::string& answer) {
  // Seven bytes is the least a one-register answer can have: slave, function, byte count, two data
  // bytes and the two CRC bytes. A function byte other than 3 also gives -1; data bytes 04 B3 give
  // 1203.
  if (answer.size() < 7 || answer[1] != 3) return -1;
  return (static_cast<uint8_t>(answer[3]) << 8) | static_cast<uint8_t>(answer[4]);
}

TEST(Mu50sim, DevicesOnOneIsoLineAnswerTheirOwnAddressOnly) {
  // Register 28 answers the --hw-number plus the address; field 23 is 2 only for the device listed
  // with ":secret".
  CMu50sim sim({"--devices", "3,7:secret,12", "--hw-number", "1200"});
  ASSERT_TRUE(sim.Ready());
  for (int address : {3, 7, 12}) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "MU%02d", address);
    EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame(std::string(prefix) + "28,0,1")),
              qt40::BuildIsoFrame("28=" + std::to_string(1200 + address)));
    EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame(std::string(prefix) + "23,0,4")),
              qt40::BuildIsoFrame(address == 7 ? "23=2" : "23=0"));
  }
  // Each its own engineering: 13 blocks at 3, 12 blocks at 12.
  EXPECT_NE(sim.Exchange(qt40::BuildIsoFrame("MU03B4,13,0")), qt40::BuildIsoFrame("B4,13,0=0,0,0,0,0,0,0"));
  EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame("MU12B4,13,0")), qt40::BuildIsoFrame("B4,13,0=0,0,0,0,0,0,0"));
  // Addresses 0, 4 and 99 are not in the device list, so each one gets no answer.
  for (const char* silent : {"MU0021,0,1", "MU0421,0,1", "MU9921,0,1"})
    EXPECT_EQ(sim.Exchange(qt40::BuildIsoFrame(silent), 150), "") << silent;
}

TEST(Mu50sim, DevicesOnOneModbusLineAnswerTheirOwnAddressOnly) {
  CMu50sim sim({"--protocol", "modbus", "--devices", "3,7:secret", "--hw-number", "1200"});
  ASSERT_TRUE(sim.Ready());
  EXPECT_EQ(FirstRegister(sim.Exchange(RtuRead(3, 39, 1))), 1203);
  EXPECT_EQ(FirstRegister(sim.Exchange(RtuRead(7, 39, 1))), 1207);
  // Register 22 reads 2 for the device with a secret and 0 for the one without.
  EXPECT_EQ(FirstRegister(sim.Exchange(RtuRead(7, 22, 1))), 2) << "7 is protected";
  EXPECT_EQ(FirstRegister(sim.Exchange(RtuRead(3, 22, 1))), 0);
  EXPECT_EQ(sim.Exchange(RtuRead(1, 39, 1), 150), "");
  // Slave 0 is not answered, as the message on this check says.
  EXPECT_EQ(sim.Exchange(RtuRead(0, 39, 1), 150), "") << "the broadcast";
}

TEST(Mu50sim, HearsOnlyAMasterAtItsOwnSpeedAndStopBits) {
  const std::string request = qt40::BuildIsoFrame("MU0021,0,1");
  const std::string modbusRequest = [] {
    std::vector<uint8_t> frame{1, 3, 0, 1, 0, 1};
    qt40::AppendRtuCrc(frame);
    return std::string(frame.begin(), frame.end());
  }();
  const struct {
    const char* baud;  // the device's
    speed_t master;
    bool twoStopBits;
    bool answered;
  } cases[] = {
      {"9600", B9600, false, true},   {"9600", B19200, false, false}, {"9600", B9600, true, false},
      {"19200", B19200, false, true}, {"19200", B9600, false, false}, {"9600", B38400, false, false},
  };
  for (const char* protocol : {"iso1745", "modbus"}) {
    for (const auto& c : cases) {
      // Each case starts a new simulator, so one case's line settings cannot carry over to the
      // next.
      CMu50sim sim({"--protocol", protocol, "--baud", c.baud}, c.master, c.twoStopBits);
      ASSERT_TRUE(sim.Ready());
      const std::string answer = sim.Exchange(std::string(protocol) == "modbus" ? modbusRequest : request, 150);
      EXPECT_EQ(!answer.empty(), c.answered)
          << protocol << " device at " << c.baud << " Bd, master at speed code " << c.master
          << (c.twoStopBits ? " with 2 stop bits" : "");
    }
  }
  // A master that corrects its speed is heard at once.
  CMu50sim sim({"--baud", "9600"}, B19200);
  ASSERT_TRUE(sim.Ready());
  EXPECT_EQ(sim.Exchange(request, 150), "");
  // The same simulator keeps running; only the client's speed changes before the request is sent
  // again.
  sim.SetSpeed(B9600);
  EXPECT_EQ(sim.Exchange(request), qt40::BuildIsoFrame("21=121"));
}

TEST(Mu50sim, RefusesBadDeviceLists) {
  qt40test::CTempFolder folder;
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--devices", "3,3"}, {"--devices", "3,x"}, {"--devices", "100"},
        {"--devices", "0", "--protocol", "modbus"}, {"--devices", "3:"},
        {"--devices", "3:abcdefghijklmnopq"}, {"--devices", "3,,4"}, {"--devices", "3", "--address", "3"}}) {
    // With "--pty" in front, args[2] is the --devices value that the failure message names.
    args.insert(args.begin(), "--pty");
    const qt40test::CRunResult run = qt40test::RunProgram("mu50sim", args, folder);
    // Each list is refused with exit status 2 and a message on stderr: a repeated address, a
    // non-number, 100, 0 under Modbus, an empty or 17-character secret, an empty item, and
    // --devices given together with --address.
    EXPECT_EQ(run.exitStatus, 2) << args[2];
    EXPECT_FALSE(run.err.empty()) << args[2];
  }
}

}  // namespace
