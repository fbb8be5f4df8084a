// Our own generator of UF2 images and firmware bundles for tests, fuzz seeds and benchmarks: good
// images of every role, and bundles that tests then break in exactly one way each. No firmware
// from anywhere else is used.
#ifndef FINGRAIL_FIRMWARE_TESTING_BUNDLE_FIXTURE_H_
#define FINGRAIL_FIRMWARE_TESTING_BUNDLE_FIXTURE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "firmware/bundle_folder.h"
#include "firmware/image_role.h"

namespace fg::testing {

inline constexpr char kTestKeyboard[] = "Ostraval";

// Flash content of an application: a plausible vector table (stack at the top of RAM, reset handler
// inside the image), the role's marker text, for a central image the product name with its NUL,
// and pseudo-random filler. `pages` 256-byte pages from `start`.
std::string MakeAppContent(ImageRole role, std::string_view product = kTestKeyboard, size_t pages = 16,
                           uint32_t start = 0x26000);

// The content as a UF2 file: one 256-byte payload per block, flags 0x2000, the nRF52840 family,
// blocks numbered in order.
std::string MakeUf2(std::string_view content, uint32_t start = 0x26000);

// A good image of the role.
std::string MakeImage(ImageRole role, std::string_view product = kTestKeyboard, size_t pages = 16);

// Overwrites the 32-bit little-endian word at `offset` of block `block` (8 flags, 12 address,
// 16 payload size, 20 block number, 24 block count, 28 family, 32 payload).
void PokeBlockWord(std::string& uf2, size_t block, size_t offset, uint32_t value);

// Fingerprint inputs that pass every rule, for the given shield.
std::string FingerprintInputs(std::string_view shield);

struct FixtureTarget {
  std::string file;
  std::string keyboard = kTestKeyboard;
  std::string side;
  std::string shield;
  std::string image;               // the UF2 file
  std::string fingerprint_inputs;  // a JSON object
  // What the manifest records; left empty, each is computed from the image or the inputs.
  std::string uf2_sha256;
  std::string application_content_hash;
  std::string build_fingerprint;
};

// Left central, right peripheral, and a left settings-reset image.
FixtureTarget LeftTarget();
FixtureTarget RightTarget();
FixtureTarget ResetTarget();

// A manifest that passes the validator, naming the targets in order.
std::string ManifestText(const std::vector<FixtureTarget>& targets);

// The files of a bundle folder, in listing order.
struct BundleFiles {
  std::vector<std::pair<std::string, std::string>> files;

  // Replaces the file of that name, or adds it.
  void Put(const std::string& name, std::string bytes);
  void Remove(const std::string& name);
  std::string* Find(const std::string& name);

  // As ReadBundleFolder would list and read them.
  std::vector<BundleEntry> Entries() const;
  // Writes every file into an existing folder; false on any failure.
  bool WriteTo(const std::wstring& folder) const;
};

// "manifest.json" and each target's image.
BundleFiles MakeBundle(const std::vector<FixtureTarget>& targets);
// The three targets above.
BundleFiles GoodBundle();

}  // namespace fg::testing

#endif  // FINGRAIL_FIRMWARE_TESTING_BUNDLE_FIXTURE_H_
