// Writes the generated seeds of the fuzzers (fuzz/seeds/<fuzzer>/gen-*) and the dictionaries that
// follow from code (fuzz/dicts/), from the same fixtures and writers the tests and the program use,
// so that the seeds keep up when a format changes. Hand-made seeds (names without "gen-") are left
// alone.
//
//   fuzz_seed_writer REPOSITORY          rewrites them; stale gen-* files are removed
//   fuzz_seed_writer --check REPOSITORY  writes nothing; exits 1 when anything would change
//
// scripts/fuzz --write-seeds builds and runs it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/seed_writer/generated.h"

namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteWhole(const fs::path& path, const std::string& bytes) {
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: fuzz_seed_writer [--check] REPOSITORY\n");
    return 2;
  }
  const fs::path root = argv[argc - 1];
  if (!fs::is_directory(root / "fuzz" / "seeds")) {
    std::fprintf(stderr, "fuzz_seed_writer: %s is no repository with fuzz/seeds\n", root.c_str());
    return 2;
  }
  fg::fuzzing::Generated generated;
  fg::fuzzing::AddFirmwareSeeds(generated);
  fg::fuzzing::AddKeyboardSeeds(generated, root);
  fg::fuzzing::AddDeviceSeeds(generated);
  fg::fuzzing::AddPracticeSeeds(generated);
  if (!generated.error().empty()) {
    std::fprintf(stderr, "fuzz_seed_writer: %s\n", generated.error().c_str());
    return 1;
  }
  const std::map<std::string, std::string>& files = generated.files();

  // A generated seed that the writer no longer makes would keep testing an old format.
  std::set<fs::path> stale;
  std::set<std::string> folders;
  for (const auto& [path, bytes] : files) {
    if (path.starts_with("fuzz/seeds/")) folders.insert(fs::path(path).parent_path().string());
  }
  for (const std::string& folder : folders) {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(root / folder, ignored)) {
      const std::string relative = folder + "/" + entry.path().filename().string();
      if (entry.path().filename().string().starts_with("gen-") && !files.contains(relative)) stale.insert(relative);
    }
  }

  int changed = 0;
  for (const auto& [path, bytes] : files) {
    if (ReadWhole(root / path) == bytes) continue;
    ++changed;
    if (check) {
      std::printf("out of date: %s\n", path.c_str());
    } else if (!WriteWhole(root / path, bytes)) {
      std::fprintf(stderr, "fuzz_seed_writer: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  for (const fs::path& path : stale) {
    ++changed;
    if (check) {
      std::printf("no longer generated: %s\n", path.c_str());
    } else {
      std::error_code failed;
      fs::remove(root / path, failed);
      if (failed) {
        std::fprintf(stderr, "fuzz_seed_writer: cannot remove %s\n", path.c_str());
        return 1;
      }
    }
  }
  std::printf("%zu generated files, %d %s\n", files.size(), changed, check ? "out of date" : "rewritten");
  return check && changed > 0 ? 1 : 0;
}
