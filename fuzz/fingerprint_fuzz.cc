// Fingerprint inputs are recorded in the manifest by the build: any text must give either an error
// path or a canonical text whose every line is one recorded fact.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "firmware/build_fingerprint.h"
#include "platform/sha256.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view inputs(reinterpret_cast<const char*>(data), size);
  const fg::FingerprintResult r = fg::ComputeBuildFingerprint(inputs);
  if (r.ok == !r.error.empty()) std::abort();
  if (!r.ok) {
    if (!r.fingerprint.empty()) std::abort();
    return 0;
  }
  if (!fg::IsSha256Hex(r.fingerprint) || fg::Sha256Hex(r.text) != r.fingerprint) std::abort();
  if (!r.text.starts_with("fingrail-fingerprint 1\n") || r.text.back() != '\n') std::abort();
  if (r.text.find('\r') != std::string_view::npos || r.text.find('\0') != std::string_view::npos) std::abort();
  return 0;
}
