// Checking and hashing a 1 MiB UF2 image, measured against sha256sum hashing the same file in the
// same run. The goal is at least half of sha256sum's throughput: the check hashes the file and its
// flash content, so it does about one and a half times sha256sum's hashing work plus the checks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "firmware/testing/bundle_fixture.h"
#include "platform/files.h"
#include "platform/sha256.h"
#include "platform/utf.h"
#include "uf2/uf2_analysis.h"

namespace {

constexpr size_t kImageBytes = 1 << 20;
constexpr int kSha256sumCopies = 64;

const std::string& Image() {
  // 2048 blocks of 256 bytes of content: exactly 1 MiB of UF2, ending well below the bootloader.
  static const std::string image =
      fg::testing::MakeImage(fg::ImageRole::kPeripheral, "", kImageBytes / fg::kUf2BlockSize);
  return image;
}

// MB/s of sha256sum over the image file, best of three runs. One child hashes the file many times
// over, so that starting the process weighs next to nothing.
double Sha256sumMegabytesPerSecond() {
  const std::string path = fg::WideToUtf8(fg::TempFolder()) + "fingrail-bench-" + std::to_string(getpid()) + ".uf2";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(Image().data(), static_cast<std::streamsize>(Image().size()));
    if (!out) return 0;
  }
  std::string command = "sha256sum";
  for (int i = 0; i < kSha256sumCopies; ++i) command += " '" + path + "'";
  command += " > /dev/null";
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      best = 0;
      break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::max(best, kSha256sumCopies * static_cast<double>(Image().size()) / seconds / 1e6);
  }
  std::remove(path.c_str());
  return best;
}

void BM_AnalyzeUf2VersusSha256sum(benchmark::State& state) {
  const std::string& image = Image();
  if (!fg::AnalyzeUf2(image).ok) {
    state.SkipWithError("the benchmark image does not pass its own checks");
    return;
  }
  const double sha256sum = Sha256sumMegabytesPerSecond();
  if (sha256sum <= 0) {
    state.SkipWithError("sha256sum could not be run");
    return;
  }
  int64_t runs = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    fg::Uf2Analysis analysis = fg::AnalyzeUf2(image);
    benchmark::DoNotOptimize(analysis);
    ++runs;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double ours = runs * static_cast<double>(image.size()) / seconds / 1e6;
  state.SetBytesProcessed(runs * static_cast<int64_t>(image.size()));
  state.counters["ours_MBps"] = ours;
  state.counters["sha256sum_MBps"] = sha256sum;
  state.counters["ratio"] = ours / sha256sum;
}
BENCHMARK(BM_AnalyzeUf2VersusSha256sum)->Unit(benchmark::kMillisecond);

// The hash alone, to tell the checks' share from the hashing's.
void BM_Sha256OneMiB(benchmark::State& state) {
  const std::string& image = Image();
  for (auto _ : state) benchmark::DoNotOptimize(fg::Sha256Hex(image));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_Sha256OneMiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
