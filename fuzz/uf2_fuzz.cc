// UF2 files come from bundle folders and bootloader drives: any bytes at all must give a
// description, and the description must never claim more than the bytes support.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/sha256.h"
#include "uf2/uf2_analysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const fg::Uf2Analysis a = fg::AnalyzeUf2(file);
  if (a.ok != a.problems.empty()) std::abort();
  for (size_t i = 0; i < a.problems.size(); ++i) {
    if (std::count(a.problems.begin(), a.problems.end(), a.problems[i]) != 1) std::abort();
  }
  if (!fg::IsSha256Hex(a.sha256)) std::abort();
  if (!a.app_hash.empty() && !fg::IsSha256Hex(a.app_hash)) std::abort();
  // A good image is one contiguous, consistent run: it always has a content hash.
  if (a.ok && (a.app_hash.empty() || a.address_start != 0x26000 || a.address_end > 0xEA000)) std::abort();
  if (a.blocks != size / 512) std::abort();
  return 0;
}
