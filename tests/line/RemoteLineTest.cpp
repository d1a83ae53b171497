// Lines to a device server over raw TCP: the names the registry serves, and
// qt40 end to end through mu50sim --tcp and through the real ser2net in front
// of mu50sim on a pseudo-terminal. Every address is on the loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "drivers/link/LineProviders.h"
#include "drivers/link/SerialPort.h"
#include "drivers/link/TcpLine.h"
#include "tests/support/BinDir.h"
#include "tests/support/ChildProcess.h"

using namespace qt40test;

namespace {

// A listening socket on a free port of the loopback address; port gets it.
int ListenOnLoopback(int backlog, int& port) {
  const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listening, backlog);
  ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listening;
}

constexpr int kExitOk = 0;
constexpr int kExitPort = 3;
constexpr int kExitCommunication = 4;
constexpr const char* kSer2net = "/usr/sbin/ser2net";

// A loopback port nobody listens on at the moment it is returned.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  ::close(fd);
  return -1;
}

// Whether a socket listens on the loopback port (state 0A in /proc/net/tcp).
bool Listening(int port) {
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  while (std::getline(table, line))
    if (line.find(local) != std::string::npos && line.find(" 0A ") != std::string::npos) return true;
  return false;
}

// mu50sim --tcp on a free loopback port.
class CTcpSim {
public:
  explicit CTcpSim(std::vector<std::string> args)
      : m_child([&args] {
          std::vector<std::string> argv{BinFile("mu50sim"), "--tcp", "0"};
          argv.insert(argv.end(), args.begin(), args.end());
          return argv;
        }()) {
    m_strAddress = m_child.ReadLine(5000);
    m_child.CloseOutput();
  }
  const std::string& Address() const { return m_strAddress; }
  int Port() const { return std::stoi(m_strAddress.substr(m_strAddress.rfind(':') + 1)); }

private:
  CChildProcess m_child;
  std::string m_strAddress;
};

// ser2net in raw mode on a loopback port in front of a serial device.
class CSer2net {
public:
  CSer2net(const CTempFolder& folder, const std::string& device, const std::string& lineSettings)
      : m_nPort(FreePort()) {
    const std::string config = folder.File("ser2net.yaml");
    std::ofstream(config) << "connection: &line\n"
                          << "  accepter: tcp,127.0.0.1," << m_nPort << "\n"
                          << "  connector: serialdev," << device << "," << lineSettings << ",local\n";
    m_pChild = std::make_unique<CChildProcess>(
        std::vector<std::string>{kSer2net, "-n", "-u", "-c", config, "-P", folder.File("ser2net.pid")});
    // Ready once it listens; a probe connection would take the one user
    // place until ser2net noticed its close.
    for (int i = 0; i < 100 && !m_bReady; ++i) {
      m_bReady = Listening(m_nPort);
      if (!m_bReady) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  bool Ready() const { return m_bReady; }
  std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(m_nPort); }

private:
  int m_nPort;
  bool m_bReady = false;
  std::unique_ptr<CChildProcess> m_pChild;
};

// Passes connections through to a server and drops both sides once the
// server has sent limit bytes: a line server that goes away mid-transfer.
class CDroppingRelay {
public:
  CDroppingRelay(int serverPort, size_t limit) : m_nServerPort(serverPort), m_nLimit(limit) {
    m_nListen = ListenOnLoopback(1, m_nPort);
    m_thread = std::thread([this] { Run(); });
  }
  ~CDroppingRelay() {
    m_bStop = true;
    m_thread.join();
    ::close(m_nListen);
  }
  std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(m_nPort); }
  size_t Relayed() const { return m_nRelayed; }

private:
  // The program may open the line more than once: each connection is passed
  // through until the bytes counted over all of them reach the limit.
  void Run() {
    while (!m_bStop && m_nRelayed < m_nLimit) {
      pollfd waiting{m_nListen, POLLIN, 0};
      if (::poll(&waiting, 1, 100) <= 0) continue;
      const int client = ::accept(m_nListen, nullptr, nullptr);
      const int server = ConnectLoopback(m_nServerPort);
      Relay(client, server);
      if (client >= 0) ::close(client);
      if (server >= 0) ::close(server);
    }
  }

  void Relay(int client, int server) {
    uint8_t buffer[512];
    while (!m_bStop && client >= 0 && server >= 0 && m_nRelayed < m_nLimit) {
      pollfd entries[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (::poll(entries, 2, 100) <= 0) continue;
      if (entries[0].revents) {
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0 || ::write(server, buffer, static_cast<size_t>(n)) != n) return;
      }
      if (entries[1].revents) {
        const ssize_t n = ::read(server, buffer, sizeof buffer);
        if (n <= 0 || ::write(client, buffer, static_cast<size_t>(n)) != n) return;
        m_nRelayed += static_cast<size_t>(n);
      }
    }
  }

  int m_nServerPort;
  size_t m_nLimit;
  int m_nListen = -1;
  int m_nPort = 0;
  std::atomic<size_t> m_nRelayed{0};
  std::atomic<bool> m_bStop{false};
  std::thread m_thread;
};

struct CProtocolCase {
  const char* protocol;
  const char* ser2netSettings;  // the line as the device server holds it
};
const CProtocolCase kProtocols[] = {{"iso1745", "9600e71"}, {"modbus", "9600e81"}};

class RemoteLine : public ::testing::TestWithParam<CProtocolCase> {
protected:
  CTempFolder m_folder;

  CRunResult Qt40(const std::string& command, const std::string& port, const std::string& file,
                  std::vector<std::string> extra = {}) {
    std::vector<std::string> args{command, "--port", port, "--protocol", GetParam().protocol, "--address", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!file.empty()) args.push_back(m_folder.File(file));
    return RunQt40(args, m_folder);
  }
  // Upload from source, download into target, upload target again: both
  // files must hold the same engineering.
  void RoundTrip(const std::string& source, const std::string& target) {
    CRunResult up = Qt40("upload", source, "a.bdg");
    ASSERT_EQ(up.exitStatus, kExitOk) << up.err;
    CRunResult down = Qt40("download", target, "a.bdg", {"--transmit-address"});
    ASSERT_EQ(down.exitStatus, kExitOk) << down.err;
    CRunResult again = Qt40("upload", target, "b.bdg");
    ASSERT_EQ(again.exitStatus, kExitOk) << again.err;
    CRunResult diff = RunQt40({"diff", m_folder.File("a.bdg"), m_folder.File("b.bdg")}, m_folder);
    EXPECT_EQ(diff.exitStatus, kExitOk) << diff.out;
  }
};

}  // namespace

TEST(TcpLineName, ServedByThePrefixProviderOnly) {
  struct {
    const char* name;
    bool valid;
    const char* host;
    const char* port;
  } const cases[] = {
      {"tcp://line-server:4001", true, "line-server", "4001"},
      {"TCP://127.0.0.1:4001/", true, "127.0.0.1", "4001"},
      {"tcp://[::1]:4001", true, "::1", "4001"},
      {"tcp://line-server", false, "", ""},
      {"tcp://:4001", false, "", ""},
      {"tcp://host:0", false, "", ""},
      {"tcp://host:65536", false, "", ""},
      {"tcp://host:40x1", false, "", ""},
      {"tcp://::1:4001", false, "", ""},
      {"tcp://", false, "", ""},
      {"tcp:///", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string host, port;
    EXPECT_EQ(qt40::ParseTcpLineName(c.name, host, port), c.valid) << c.name;
    if (c.valid) {
      EXPECT_EQ(host + " " + port, std::string(c.host) + " " + c.port) << c.name;
    }
  }
  // A malformed address reaches the TCP provider and is refused with a
  // reason, never opened as a device path.
  std::unique_ptr<qt40::CLine> line;
  EXPECT_EQ(qt40::OpenNamedLine("tcp://line-server", {}, line), EINVAL);
  EXPECT_NE(qt40::LastPortErrorText().find("tcp://HOST:PORT"), std::string::npos);
  // An exact name stays exact: a longer name is no name of its provider.
  qt40::RegisterLineProvider({{}, {"EXACT"}, [](const std::string&, const qt40::CLineSettings&,
                                                std::unique_ptr<qt40::CLine>&) { return 0; }});
  EXPECT_EQ(qt40::OpenNamedLine("exact", {}, line), 0);
  EXPECT_NE(qt40::OpenNamedLine("EXACTLY", {}, line), 0);
}

TEST(TcpLineOpen, RefusedOrUnknownServerIsAPortNotAvailableWithTheReason) {
  CTempFolder folder;
  const std::string refused = "tcp://127.0.0.1:" + std::to_string(FreePort());
  CRunResult r = RunQt40({"upload", "--port", refused, folder.File("u.bdg")}, folder);
  EXPECT_EQ(r.exitStatus, kExitPort);
  EXPECT_NE(r.err.find("The selected COM-Port is not available"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Connection refused"), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(folder.File("u.bdg")));

  r = RunQt40({"info", "--port", "tcp://no-such-host.invalid:4001"}, folder);
  EXPECT_EQ(r.exitStatus, kExitPort);
  EXPECT_NE(r.err.find("was not found"), std::string::npos) << r.err;
}

TEST_P(RemoteLine, UploadDownloadAndCompareThroughMu50simTcp) {
  CTcpSim source({"--protocol", GetParam().protocol, "--blocks", "20"});
  CTcpSim target({"--protocol", GetParam().protocol, "--blocks", "0"});
  ASSERT_EQ(source.Address().rfind("tcp://127.0.0.1:", 0), 0u) << source.Address();
  RoundTrip(source.Address(), target.Address());
}

TEST_P(RemoteLine, ComPortOfTheSettingsLeadsToTheServer) {
  CTcpSim sim({"--protocol", GetParam().protocol, "--blocks", "3"});
  // The desktop program's settings, shared with qt40.
  const std::string folder = m_folder.Path() + "/config/Orvanto GmbH";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/QT40_new.ini") << "[Ports]\nCOM3=" << sim.Address() << "\n";
  CRunResult r = Qt40("upload", "COM3", "c.bdg");
  EXPECT_EQ(r.exitStatus, kExitOk) << r.err;
}

TEST_P(RemoteLine, DroppedConnectionIsNoConnectionAndSavesNothing) {
  CTcpSim sim({"--protocol", GetParam().protocol, "--blocks", "40"});
  CDroppingRelay relay(sim.Port(), 400);
  CRunResult r = Qt40("upload", relay.Address(), "d.bdg");
  EXPECT_GE(relay.Relayed(), 400u) << "the transfer had begun";
  EXPECT_EQ(r.exitStatus, kExitCommunication) << r.err;
  EXPECT_NE(r.err.find("No connection possible."), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(m_folder.File("d.bdg")));
}

TEST_P(RemoteLine, UploadDownloadAndCompareThroughSer2net) {
  if (access(kSer2net, X_OK) != 0) GTEST_SKIP() << "ser2net is not installed (tools/install-deps.sh)";
  CSimProcess source({"--protocol", GetParam().protocol, "--blocks", "20"});
  CSimProcess target({"--protocol", GetParam().protocol, "--blocks", "0"});
  ASSERT_FALSE(source.Path().empty());
  CSer2net sourceServer(m_folder, source.Path(), GetParam().ser2netSettings);
  CTempFolder otherFolder;
  CSer2net targetServer(otherFolder, target.Path(), GetParam().ser2netSettings);
  ASSERT_TRUE(sourceServer.Ready() && targetServer.Ready());
  RoundTrip(sourceServer.Address(), targetServer.Address());
}

namespace {

// Whether the message gives the server's reason. libmodbus reads the line
// itself: when the server's words come only after the first request, it
// takes some of them, and the message says only what happened.
bool HasReason(const std::string& protocol, const std::string& message, const std::string& reason) {
  if (message.find(reason) != std::string::npos) return true;
  return protocol == "modbus" &&
         message.find("closed the connection before the device answered.") != std::string::npos;
}

// Everything a server sends on a new connection until it closes it (at most
// two seconds).
std::string WordsUntilClosed(int port) {
  const int fd = ConnectLoopback(port);
  std::string words;
  char chunk[256];
  pollfd entry{fd, POLLIN, 0};
  while (fd >= 0 && ::poll(&entry, 1, 2000) > 0) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    words.append(chunk, static_cast<size_t>(got));
  }
  if (fd >= 0) ::close(fd);
  return words;
}

}  // namespace

TEST_P(RemoteLine, BusyLineServerIsAPortNotAvailableWithItsWords) {
  if (access(kSer2net, X_OK) != 0) GTEST_SKIP() << "ser2net is not installed (tools/install-deps.sh)";
  CSimProcess sim({"--protocol", GetParam().protocol});
  ASSERT_FALSE(sim.Path().empty());
  CSer2net server(m_folder, sim.Path(), GetParam().ser2netSettings);
  ASSERT_TRUE(server.Ready());
  const int port = std::stoi(server.Address().substr(server.Address().rfind(':') + 1));
  // Another user holds the line; once ser2net has taken that connection, it
  // turns every further one down.
  const int holder = ConnectLoopback(port);
  ASSERT_GE(holder, 0);
  std::string words;
  for (int i = 0; i < 50 && words.find("in use") == std::string::npos; ++i) words = WordsUntilClosed(port);
  ASSERT_NE(words.find("Port already in use"), std::string::npos) << words;

  CRunResult r = Qt40("info", server.Address(), "");
  EXPECT_EQ(r.exitStatus, kExitPort) << r.err;
  EXPECT_NE(r.err.find("The selected COM-Port is not available"), std::string::npos) << r.err;
  EXPECT_TRUE(HasReason(GetParam().protocol, r.err, "closed the connection: Port already in use")) << r.err;
  ::close(holder);
}

namespace {

// A server that greets every connection with words (or none) and closes it.
class CClosingServer {
public:
  explicit CClosingServer(std::string words) : m_strWords(std::move(words)) {
    m_nListen = ListenOnLoopback(4, m_nPort);
    m_thread = std::thread([this] {
      while (!m_bStop) {
        pollfd waiting{m_nListen, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int client = ::accept(m_nListen, nullptr, nullptr);
        if (client < 0) continue;
        if (!m_strWords.empty()) (void)!::write(client, m_strWords.data(), m_strWords.size());
        ::close(client);
      }
    });
  }
  ~CClosingServer() {
    m_bStop = true;
    m_thread.join();
    ::close(m_nListen);
  }
  std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(m_nPort); }

private:
  std::string m_strWords;
  int m_nListen = -1;
  int m_nPort = 0;
  std::atomic<bool> m_bStop{false};
  std::thread m_thread;
};

}  // namespace

TEST_P(RemoteLine, ServerThatClosesBeforeAnyAnswerIsAPortNotAvailable) {
  const struct {
    const char* words;
    const char* reason;
  } cases[] = {
      {"Port already in use\r\n", "closed the connection: Port already in use"},
      {"Line busy,\r\ntry later\r\n", "closed the connection: Line busy, try later"},
      {"", "closed the connection before the device answered."},
  };
  for (const auto& c : cases) {
    CClosingServer server(c.words);
    CRunResult r = Qt40("info", server.Address(), "");
    EXPECT_EQ(r.exitStatus, kExitPort) << c.words << r.err;
    EXPECT_NE(r.err.find("The selected COM-Port is not available\nThe line server 127.0.0.1:"), std::string::npos)
        << r.err;
    EXPECT_TRUE(HasReason(GetParam().protocol, r.err, c.reason)) << r.err;
  }
  // A scan stops at the line, as at one that cannot be opened: no address
  // is listed as a device that failed.
  CClosingServer busy("Port already in use\r\n");
  CRunResult scan = RunQt40(
      {"scan", "--port", busy.Address(), "--protocol", GetParam().protocol, "--addresses", "1-3"}, m_folder);
  EXPECT_EQ(scan.exitStatus, kExitPort) << scan.err;
  EXPECT_EQ(scan.out, "");
  EXPECT_TRUE(HasReason(GetParam().protocol, scan.err, "closed the connection: Port already in use")) << scan.err;
}

INSTANTIATE_TEST_SUITE_P(Protocols, RemoteLine, ::testing::ValuesIn(kProtocols),
                         [](const auto& info) { return std::string(info.param.protocol); });
