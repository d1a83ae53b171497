// One ISO 1745 request through libisolnk.so to the simulated device over a
// pseudo-terminal, unpaced: the software's own time per request (the CPU
// time of the driver and the simulated device together; "Time" adds the
// kernel's pseudo-terminal hand-over, which a real line does not have),
// against the time the same bytes take on a 19200 bit/s line (7E1: 10 bits
// a character). The software should stay below 1% of the wire time.
//
// And the same request over a paced line (mu50sim --pace at 19200 Bd, 5 ms
// turnaround): the wall time per request against its wire time. Nothing
// but the driver runs between the exchanges, so this is the least any
// master can take on the simulated line of this machine, the yardstick for
// the whole upload of bench/line/real_line_upload.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "drivers/iso1745/isolnk.h"
#include "drivers/link/IsoFrame.h"
#include "sim/ServedLine.h"
#include "sim/SimDevice.h"

namespace {

constexpr double kWireBaud = 19200.0;
constexpr double kBitsPerCharacter = 10.0;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct CRun {
  double cpuSeconds = 0;   // of the whole process
  double wallSeconds = 0;
  size_t wireBytes = 0;    // of one request and its answer, frames included
};

// Serves a generated device on a line with options and sends request once
// an iteration through libisolnk.so; false when the benchmark was skipped.
bool RunTransfers(benchmark::State& state, const mu50::CServeOptions& options, const char* request, CRun& run) {
  mu50::CSimDevice device;
  device.GenerateBlocks(20);
  std::string error;
  mu50::CServedLine line(device, options, false, error);
  if (!line.Running()) {
    state.SkipWithError(error.c_str());
    return false;
  }
  int16_t handle = -1;
  if (IsoOpenNamed(line.Path().c_str(), 19200, 7, 1, 2000, &handle) != 0) {
    state.SkipWithError("port did not open");
    return false;
  }
  char answer[256];
  int16_t length = 0;
  const double cpuStart = ProcessCpuSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (IsoTransfer(static_cast<uint32_t>(handle), sizeof answer, answer, request, &length) != 0) {
      state.SkipWithError("transfer failed");
      break;
    }
    run.wireBytes = qt40::BuildIsoFrame(request).size() + qt40::BuildIsoFrame(answer).size();
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  run.cpuSeconds = ProcessCpuSeconds() - cpuStart;
  IsoClose(static_cast<uint32_t>(handle));
  return state.iterations() > 0;
}

void RoundTrip(benchmark::State& state, const char* request) {
  CRun run;
  if (!RunTransfers(state, {}, request, run)) return;
  // Both per request, in microseconds, and their ratio in percent.
  double softwareSeconds = run.cpuSeconds / static_cast<double>(state.iterations());
  double wireSeconds = static_cast<double>(run.wireBytes) * kBitsPerCharacter / kWireBaud;
  state.counters["software_us"] = softwareSeconds * 1e6;
  state.counters["wire_us"] = wireSeconds * 1e6;
  state.counters["share_pct"] = 100.0 * softwareSeconds / wireSeconds;
}

void PacedRoundTrip(benchmark::State& state, const char* request) {
  mu50::CServeOptions options;
  options.pace = true;
  options.baud = static_cast<int>(kWireBaud);
  CRun run;
  if (!RunTransfers(state, options, request, run)) return;
  const double perRequest = run.wallSeconds / static_cast<double>(state.iterations());
  const double wireSeconds =
      static_cast<double>(run.wireBytes) * kBitsPerCharacter / kWireBaud + options.turnaroundMs / 1000.0;
  state.counters["wall_us"] = perRequest * 1e6;
  state.counters["wire_us"] = wireSeconds * 1e6;
  state.counters["wall_per_wire"] = perRequest / wireSeconds;
}

void BM_ReadIdentity(benchmark::State& state) { RoundTrip(state, "MU0021,0,1"); }
void BM_ReadBlockRecord(benchmark::State& state) { RoundTrip(state, "MU00B2,7,85"); }
void BM_PacedReadBlockRecord(benchmark::State& state) { PacedRoundTrip(state, "MU00B2,7,85"); }

}  // namespace

// software_us is the CPU time of the whole process per request.
BENCHMARK(BM_ReadIdentity)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBlockRecord)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
// About 25 ms a request: a few hundred requests give a steady figure.
BENCHMARK(BM_PacedReadBlockRecord)->UseRealTime()->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
