/*
 * Creates a uniquely named folder under the system temporary directory for one test and removes
 * it, with its contents, in the destructor. It also provides binary whole-file write and read
 * helpers.
 */
#include "platform/testing/scratch_folder.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/clock.h"

namespace fg::testing {
namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  // The name combines the process id, the wall-clock milliseconds and a counter shared by all
  // instances. If create_directory reports false, the loop tries the next counter.
  static std::atomic<int> counter{0};
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    const fs::path candidate = base / ("fgtest-" + std::to_string(ProcessId()) + "-" +
                                       std::to_string(WallClockMs()) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate.wstring() + static_cast<wchar_t>(fs::path::preferred_separator);
      return;
    }
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // Owner permissions are added back first, so folders a test made read-only can be emptied.
  // Errors go to ec and are not reported.
  fs::permissions(fs::path(path_), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(fs::path(path_), ec);
}

bool WriteTestFile(const std::wstring& path, const std::string& bytes) {
  // trunc replaces an existing file. The result is false if the open or the write failed.
  std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string ReadTestFile(const std::wstring& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(fs::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fg::testing
