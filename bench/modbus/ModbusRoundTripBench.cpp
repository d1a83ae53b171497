// One request of each kind through the channel, the Modbus driver and the
// simulated device over a pseudo-terminal, unpaced: the software's share of a
// request, against the time its bytes take on the wire at 19200 baud. And the
// channel's register read against plain libmodbus reading the same register
// on the same line, in turns within one run (target: at most 1.02 times).

#include <benchmark/benchmark.h>

#include <modbus/modbus.h>

#include <chrono>
#include <memory>
#include <string>

#include "comm/Communication.h"
#include "sim/ServedLine.h"
#include "sim/SimDevice.h"

using namespace qt40::comm;

namespace {

constexpr double kBitsPerByte = 11.0;  // 8E1: start, 8 data, parity, stop
constexpr double kBaud = 19200.0;

struct CBench {
  CBench() {
    m_xDevice.GenerateBlocks(6);
    mu50::CServeOptions options;
    options.address = 1;
    std::string error;
    m_pLine = std::make_unique<mu50::CServedLine>(m_xDevice, options, true, error);
    m_xChannel.ComType = 1;
    m_xChannel.Port = m_pLine->Path();
    m_xChannel.Address = 1;
    m_xChannel.Baudrate = 19200;
    m_xChannel.DataBits = 8;
    m_xChannel.Open();
    std::string answer;
    m_xChannel.Request("21,0,1", answer, -1);  // the first exchange sets the line up
  }
  ~CBench() { m_xChannel.Close(); }
  mu50::CSimDevice m_xDevice;
  std::unique_ptr<mu50::CServedLine> m_pLine;
  CCommunication m_xChannel;
};

CBench& Bench() {
  static CBench bench;
  return bench;
}

size_t Words(size_t bytes) { return (bytes + 1) / 2 * 2; }

// wireBytes: request and answer frames together; 0 for a block text, whose
// frames are counted from the text and its answer.
void RoundTrip(benchmark::State& state, const char* command, int blockIndex, int wireBytes) {
  CBench& bench = Bench();
  std::string answer;
  if (wireBytes == 0 && bench.m_xChannel.Request(command, answer, blockIndex).Ok())
    wireBytes = static_cast<int>(5 + Words(std::string(command).size()) + 5 + Words(answer.size()));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!bench.m_xChannel.Request(command, answer, blockIndex).Ok()) {
      state.SkipWithError("request failed");
      break;
    }
    benchmark::DoNotOptimize(answer);
  }
  const double softwareSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations() ? state.iterations() : 1);
  const double wireSeconds = wireBytes * kBitsPerByte / kBaud;
  state.counters["software_us"] = softwareSeconds * 1e6;
  state.counters["wire_us"] = wireSeconds * 1e6;
  // The software's time as a share of the wire time (target: below 1%).
  state.counters["share_pct"] = softwareSeconds / wireSeconds * 100.0;
}

// Frames: read 8 + 7, write 13 + 8 (one register: 11 + 8), float read 8 + 9,
// block texts 3 + text + 2 each way.
// The register of "21,0,1" in the device register table.
constexpr int kDeviceReadRegister = 32;

// Each iteration: one channel request and one plain modbus_read_registers
// of the same register through a libmodbus context of its own on the same
// line; the times are summed apart, so that both see the same machine.
void DriverAgainstPlainLibmodbus(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  CBench& bench = Bench();
  modbus_t* plain = modbus_new_rtu(bench.m_pLine->Path().c_str(), 19200, 'E', 8, 1);
  if (!plain || modbus_connect(plain) != 0) {
    state.SkipWithError("plain libmodbus could not open the line");
    if (plain) modbus_free(plain);
    return;
  }
  modbus_set_slave(plain, 1);
  std::string answer;
  uint16_t value = 0;
  Clock::duration driver{}, library{};
  bool driverFirst = true;
  for (auto _ : state) {
    // Who goes first changes each time, so that neither always follows the other.
    int status = 0, read = 0;
    const auto t0 = Clock::now();
    if (driverFirst)
      status = bench.m_xChannel.Request("21,0,1", answer, -1).Status();
    else
      read = modbus_read_registers(plain, kDeviceReadRegister, 1, &value);
    const auto t1 = Clock::now();
    if (driverFirst)
      read = modbus_read_registers(plain, kDeviceReadRegister, 1, &value);
    else
      status = bench.m_xChannel.Request("21,0,1", answer, -1).Status();
    const auto t2 = Clock::now();
    if (status != 0 || read != 1) {
      state.SkipWithError("request failed");
      break;
    }
    driver += driverFirst ? t1 - t0 : t2 - t1;
    library += driverFirst ? t2 - t1 : t1 - t0;
    driverFirst = !driverFirst;
    benchmark::DoNotOptimize(answer);
  }
  modbus_close(plain);
  modbus_free(plain);
  const double n = static_cast<double>(state.iterations() ? state.iterations() : 1);
  state.counters["driver_us"] = std::chrono::duration<double, std::micro>(driver).count() / n;
  state.counters["libmodbus_us"] = std::chrono::duration<double, std::micro>(library).count() / n;
  state.counters["ratio"] = library.count() > 0 ? static_cast<double>(driver.count()) / library.count() : 0.0;
}
BENCHMARK(DriverAgainstPlainLibmodbus)->UseRealTime()->MinTime(3.0);

BENCHMARK_CAPTURE(RoundTrip, device_read, "21,0,1", -1, 8 + 7)->UseRealTime();
BENCHMARK_CAPTURE(RoundTrip, device_write, "22,0,4=3", -1, 11 + 8)->UseRealTime();
BENCHMARK_CAPTURE(RoundTrip, float_read, "31,3,1", 0, 8 + 9)->UseRealTime();
BENCHMARK_CAPTURE(RoundTrip, block_text_read, "B4,2,0", -1, 0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
