// The paced line of the simulated device: both directions take their time
// at the line's speed and framing, the turnaround lies between request and
// answer, Modbus keeps its 3.5-character silences, and an answer is handed
// over in one piece. Lower bounds only: the line may never be faster than
// the wire, and short lines keep the test quick.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "drivers/link/IsoFrame.h"
#include "protocol/RtuFrame.h"
#include "sim/ServedLine.h"
#include "sim/SimDevice.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBaud = 9600;
constexpr int kTurnaroundMs = 5;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double CharMs(int bits) { return 1000.0 * bits / kBaud; }

class CPacedLine {
public:
  explicit CPacedLine(bool modbus) {
    mu50::CServeOptions options;
    options.anyAddress = true;
    options.pace = true;
    options.baud = kBaud;
    options.turnaroundMs = kTurnaroundMs;
    m_device.GenerateBlocks(2);
    std::string error;
    m_pLine = std::make_unique<mu50::CServedLine>(m_device, options, modbus, error);
    m_nFd = ::open(m_pLine->Path().c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    tcgetattr(m_nFd, &settings);
    cfmakeraw(&settings);
    tcsetattr(m_nFd, TCSANOW, &settings);
  }
  ~CPacedLine() {
    if (m_nFd >= 0) ::close(m_nFd);
  }
  bool Ready() const { return m_nFd >= 0 && m_pLine->Running(); }

  void Send(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(::write(m_nFd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads until count bytes came; the number of reads it took goes to pieces.
  std::vector<uint8_t> Receive(size_t count, int& pieces) {
    std::vector<uint8_t> bytes;
    pieces = 0;
    uint8_t chunk[256];
    pollfd entry{m_nFd, POLLIN, 0};
    while (bytes.size() < count && ::poll(&entry, 1, 2000) > 0) {
      const ssize_t got = ::read(m_nFd, chunk, sizeof chunk);
      if (got <= 0) break;
      ++pieces;
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
  }

private:
  mu50::CSimDevice m_device;
  std::unique_ptr<mu50::CServedLine> m_pLine;
  int m_nFd = -1;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(PacedLine, Iso1745HoldsBothDirectionsAndTheTurnaround) {
  CPacedLine line(false);
  ASSERT_TRUE(line.Ready());
  const std::vector<uint8_t> request = Bytes(qt40::BuildIsoFrame("MU0121,0,1"));
  const auto start = Clock::now();
  line.Send(request);
  int pieces = 0;
  std::vector<uint8_t> answer = line.Receive(1, pieces);
  const double elapsed = Ms(Clock::now() - start);
  ASSERT_GE(answer.size(), 3u);
  EXPECT_EQ(answer.front(), qt40::kStx);
  EXPECT_EQ(answer[answer.size() - 2], qt40::kEtx) << "one whole frame";
  EXPECT_EQ(pieces, 1) << "the answer comes as one burst";
  // 7E1: 10 bits a character.
  EXPECT_GE(elapsed, (request.size() + answer.size()) * CharMs(10) + kTurnaroundMs - 0.1);
}

TEST(PacedLine, ModbusKeepsTheSilenceBetweenFrames) {
  CPacedLine line(true);
  ASSERT_TRUE(line.Ready());
  // A read of an unmapped register: the exception answer has five bytes.
  std::vector<uint8_t> request = {1, 3, 0xFF, 0x00, 0x00, 0x01};
  qt40::AppendRtuCrc(request);
  int pieces = 0;
  // Timed from the first request, so that a late wake-up of this test can
  // only lengthen what is measured: two exchanges and, between them, 3.5
  // quiet characters after the first answer before the next request goes.
  const auto start = Clock::now();
  line.Send(request);
  ASSERT_EQ(line.Receive(5, pieces).size(), 5u);
  line.Send(request);
  ASSERT_EQ(line.Receive(5, pieces).size(), 5u);
  EXPECT_EQ(pieces, 1);
  const double charMs = CharMs(11);  // 8E1
  const double turnaround = std::max<double>(kTurnaroundMs, 3.5 * charMs);
  const double exchange = (request.size() + 5) * charMs + turnaround;
  EXPECT_GE(Ms(Clock::now() - start), 2 * exchange + 3.5 * charMs - 0.1);
}
