// A project of 1950 blocks (about 14,000 texts) written and read in memory
// and on disk, and the scrambling of texts. Each operation should stay below
// 10 ms.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "project/MU50Project.h"
#include "project/ProjectFileIo.h"
#include "project/ScrambleText.h"

using namespace qt40::project;

namespace {

// Each of the 1950 slots adds seven texts (one each of structure, 85, B3, 80 and extended
// parameters, and two indexed ones), so the project holds 1950 × 7 + 4 system texts = 13,654
// texts.
CMU50Project FullProject() {
  CMU50Project p;
  p.m_nOpVersion = 31;
  p.m_strProjectPassword = "benchmark";
  for (int slot = 1; slot <= 1950; ++slot) {
    const std::string s = std::to_string(slot);
    p.m_structure.push_back("B4," + s + ",0=93,0,0,0,0,0,0");
    p.m_params85.push_back("B2," + s + ",85=1,2,3,4,5,6,7,8");
    p.m_paramsB3.push_back("B3," + s + ",0=1,1,1,0,0,0");
    p.m_paramsIndexed.push_back("B2," + s + ",0=12.500,3,4,5");
    p.m_paramsIndexed.push_back("B2," + s + ",1=0.125,7,8,9");
    p.m_params80.push_back("B2," + s + ",80=Block " + s + " of the plant,1,2");
    p.m_paramsExtended.push_back("31," + s + ",1=12.500");
  }
  p.m_paramsSystem = {"B2,0,85=1,1,1", "72,0,35=3", "73,0,35=9600", "74,0,35=1"};
  return p;
}

void BM_WriteToMemory(benchmark::State& state) {
  CMU50Project project = FullProject();
  // The buffer lives outside the loop and is handed back to each write, so the counter after the
  // loop gives the size of the last write.
  std::vector<uint8_t> bytes;
  int valid = 0;
  for (auto _ : state) {
    WriteProjectBytes(bytes, project, valid);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_WriteToMemory)->Unit(benchmark::kMillisecond);

void BM_ReadFromMemory(benchmark::State& state) {
  CMU50Project source = FullProject();
  std::vector<uint8_t> bytes;
  int valid = 0;
  // The bytes are written once before timing, so only the read is measured.
  WriteProjectBytes(bytes, source, valid);
  for (auto _ : state) {
    // A fresh project for each pass, so every read starts from an empty object rather than one
    // holding the previous read.
    CMU50Project project;
    if (ReadProjectBytes(bytes, project, valid) != 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(project.m_structure.data());
  }
}
BENCHMARK(BM_ReadFromMemory)->Unit(benchmark::kMillisecond);

std::string BenchPath() {
  // The process id in the name keeps two runs at the same time from writing the same file.
  return (std::filesystem::temp_directory_path() /
          ("qt40-bench-" + std::to_string(::getpid()) + ".bdg")).string();
}

void BM_SaveFile(benchmark::State& state) {
  CMU50Project project = FullProject();
  const std::string path = BenchPath();
  int valid = 0;
  for (auto _ : state) {
    // Every pass writes the same path again, so the benchmark leaves at most one file, which is
    // removed after the loop.
    if (SaveProjectFile(path, project, valid) != 0) state.SkipWithError("save failed");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMillisecond);

void BM_LoadFile(benchmark::State& state) {
  CMU50Project source = FullProject();
  const std::string path = BenchPath();
  int valid = 0;
  // Saved once before the loop, so the loop times loading alone.
  SaveProjectFile(path, source, valid);
  for (auto _ : state) {
    CMU50Project project;
    if (LoadProjectFile(path, project, valid) != 0) state.SkipWithError("load failed");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);

void BM_ScrambleText(benchmark::State& state) {
  std::string text(static_cast<size_t>(state.range(0)), 'a');
  // Cycles through the 75 characters from '0' up to 'z': index 74 gets 'z' and index 75 starts
  // again at '0'.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('0' + i % 75);
  for (auto _ : state) {
    ScrambleText(text);
    benchmark::DoNotOptimize(text.data());
  }
  // Throughput counts the full text length per pass: for example, 1000 passes over 4096 characters
  // report 4,096,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ScrambleText)->Arg(16)->Arg(40)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
