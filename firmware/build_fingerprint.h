// The build fingerprint of a bundle target: a canonical text built from the inputs the build
// recorded (modules, board, shield, snippets, keymap, CMake arguments, tool, toolchain and the
// hashes of the configuration files) and its SHA-256. Recomputing it proves that the recorded
// inputs are the ones the manifest vouches for; order that does not matter (modules, files) is
// normalised away, order that does (snippets, CMake arguments) is kept.
#ifndef FINGRAIL_FIRMWARE_BUILD_FINGERPRINT_H_
#define FINGRAIL_FIRMWARE_BUILD_FINGERPRINT_H_

#include <string>
#include <string_view>

namespace fg {

struct [[nodiscard]] FingerprintResult {
  bool ok = false;
  std::string text;         // the canonical text
  std::string fingerprint;  // lower-case hex SHA-256 of `text`
  // The path of the first input that failed (e.g. "modules[0].name"), "(json)" for text that is
  // no JSON, "(sha256)" when the hash itself failed.
  std::string error;
};

// `inputs` is the JSON object recorded as a target's "fingerprint_inputs". Never raises.
FingerprintResult ComputeBuildFingerprint(std::string_view inputs);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_BUILD_FINGERPRINT_H_
