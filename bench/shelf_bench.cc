// Storing a 1 MiB image on the shelf (its hash checked, the file written under its hash through a
// temporary name, flushed and moved, the row inserted) against copying the file with cp and hashing
// the copy with sha256sum, measured in the same run. The budget is at most twice the copy and hash.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "firmware/shelf/image_folder.h"
#include "firmware/shelf/shelf.h"
#include "firmware/testing/bundle_fixture.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "storage/schema.h"
#include "uf2/uf2_analysis.h"

namespace fg {
namespace {

namespace fs = std::filesystem;
constexpr size_t kImageBlocks = (1 << 20) / kUf2BlockSize;
constexpr int kPeerCopies = 32;

const std::string& Image() {
  static const std::string image = fg::testing::MakeImage(ImageRole::kPeripheral, "", kImageBlocks);
  return image;
}

fs::path BenchFolder() {
  static const fs::path folder = fs::path(WideToUtf8(TempFolder())) / ("fgbench-shelf-" + std::to_string(getpid()));
  return folder;
}

// Milliseconds per image for `cp` of the file and `sha256sum` of the copy, best of three runs. One
// shell copies the file many times and hashes every copy in one sha256sum, so that starting the
// processes weighs as little as it can.
double CopyAndHashMilliseconds(const fs::path& source) {
  const fs::path copies = BenchFolder() / "copies";
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    std::error_code ec;
    fs::remove_all(copies, ec);
    fs::create_directories(copies, ec);
    const std::string command = "cd '" + copies.string() + "' && for i in $(seq " + std::to_string(kPeerCopies) +
                                "); do cp '" + source.string() + "' copy$i.uf2; done && sha256sum copy*.uf2 > /dev/null";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double per_image = ms / kPeerCopies;
    if (best == 0 || per_image < best) best = per_image;
  }
  return best;
}

void BM_StoreImageVersusCopyAndSha256sum(benchmark::State& state) {
  std::error_code ec;
  fs::remove_all(BenchFolder(), ec);
  fs::create_directories(BenchFolder(), ec);
  const fs::path source = BenchFolder() / "image.uf2";
  {
    std::ofstream out(source, std::ios::binary);
    out.write(Image().data(), static_cast<std::streamsize>(Image().size()));
  }
  OpenResult opened = Database::Open(Utf8ToWide((BenchFolder() / "fingrail.db").string()), SchemaSteps());
  if (opened.status != OpenStatus::kOk) {
    state.SkipWithError("the database could not be opened");
    return;
  }
  // The shelf takes an image the bundle check has analysed already.
  ImageToStore image;
  image.file_name = "image.uf2";
  image.bytes = Image();
  image.analysis = AnalyzeUf2(Image());
  image.side = Side::kRight;
  const double peer = CopyAndHashMilliseconds(source);
  if (peer <= 0) {
    state.SkipWithError("cp and sha256sum could not be run");
    return;
  }

  int64_t stored = 0;
  double total_ms = 0;
  for (auto _ : state) {
    // A folder of its own each time, so that every store writes its file.
    const std::wstring folder = Utf8ToWide((BenchFolder() / ("shelf" + std::to_string(stored))).string());
    FirmwareShelf shelf(*opened.database, folder);
    const auto start = std::chrono::steady_clock::now();
    const std::optional<int64_t> id = shelf.StoreImage(image, std::nullopt, kUnknownOriginShelf, std::nullopt, stored);
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!id) {
      state.SkipWithError("StoreImage failed");
      break;
    }
    ++stored;
  }
  if (stored > 0) {
    const double ours = total_ms / static_cast<double>(stored);
    state.counters["ours_ms"] = ours;
    state.counters["cp_sha256sum_ms"] = peer;
    state.counters["ratio"] = ours / peer;
  }
  state.SetBytesProcessed(stored * static_cast<int64_t>(Image().size()));
  opened.database.reset();
  fs::remove_all(BenchFolder(), ec);
}
BENCHMARK(BM_StoreImageVersusCopyAndSha256sum)->Unit(benchmark::kMillisecond)->Iterations(64);

// The file's share alone: hash check, temporary file, flush, move, folder flush.
void BM_ImageFileOnly(benchmark::State& state) {
  std::error_code ec;
  fs::create_directories(BenchFolder(), ec);
  const std::string sha = AnalyzeUf2(Image()).sha256;
  int64_t n = 0;
  for (auto _ : state) {
    const std::wstring folder = Utf8ToWide((BenchFolder() / ("files" + std::to_string(n++))).string());
    if (PutImageFile(folder, sha, Image()) != PutImageResult::kWritten) state.SkipWithError("PutImageFile failed");
  }
  fs::remove_all(BenchFolder(), ec);
}
BENCHMARK(BM_ImageFileOnly)->Unit(benchmark::kMillisecond)->Iterations(64);

}  // namespace
}  // namespace fg

BENCHMARK_MAIN();
