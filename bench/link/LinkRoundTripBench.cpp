// One ISO 1745 request through libisolnk.so to the simulated device over a
// pseudo-terminal, unpaced: the software's own time per request (the CPU
// time of the driver and the simulated device together; "Time" adds the
// kernel's pseudo-terminal hand-over, which a real line does not have),
// against the time the same bytes take on a 19200 bit/s line (7E1: 10 bits
// a character). The software should stay below 1% of the wire time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "drivers/iso1745/isolnk.h"
#include "drivers/link/IsoFrame.h"
#include "drivers/link/PortMap.h"
#include "sim/ServedLine.h"
#include "sim/SimDevice.h"

namespace {

constexpr uint32_t kPort = 6;
constexpr double kWireBaud = 19200.0;
constexpr double kBitsPerCharacter = 10.0;

void RoundTrip(benchmark::State& state, const char* request) {
  mu50::CSimDevice device;
  device.GenerateBlocks(20);
  std::string error;
  mu50::CServedLine line(device, {}, false, error);
  if (!line.Running()) {
    state.SkipWithError(error.c_str());
    return;
  }
  qt40::SetPortPath(kPort, line.Path());
  int16_t handle = -1;
  if (IsoOpen(kPort, 19200, 7, 1, 2000, &handle) != 0) {
    state.SkipWithError("port did not open");
    return;
  }
  char answer[256];
  int16_t length = 0;
  size_t wireBytes = 0;
  for (auto _ : state) {
    if (IsoTransfer(static_cast<uint32_t>(handle), sizeof answer, answer, request, &length) != 0) {
      state.SkipWithError("transfer failed");
      break;
    }
    wireBytes = qt40::BuildIsoFrame(request).size() + qt40::BuildIsoFrame(answer).size();
  }
  IsoClose(static_cast<uint32_t>(handle));
  qt40::SetPortPath(kPort, "");
  double wireSeconds = static_cast<double>(wireBytes) * kBitsPerCharacter / kWireBaud;
  state.counters["wire_us"] = wireSeconds * 1e6;  // per request
  state.counters["sw_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["sw_per_wire"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * wireSeconds,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadIdentity(benchmark::State& state) { RoundTrip(state, "MU0021,0,1"); }
void BM_ReadBlockRecord(benchmark::State& state) { RoundTrip(state, "MU00B2,7,85"); }

}  // namespace

// Rates divide by the process CPU time: sw_us is CPU time per request.
BENCHMARK(BM_ReadIdentity)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBlockRecord)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
