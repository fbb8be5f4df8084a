// Our own generator of firmware bundles for tests, fuzz seeds and benchmarks: bundles of good
// images (uf2/testing/uf2_fixture.h) that tests then break in exactly one way each. No firmware
// from anywhere else is used.
#ifndef FINGRAIL_FIRMWARE_TESTING_BUNDLE_FIXTURE_H_
#define FINGRAIL_FIRMWARE_TESTING_BUNDLE_FIXTURE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "firmware/bundle_folder.h"
#include "uf2/image_role.h"
#include "uf2/testing/uf2_fixture.h"

namespace fg::testing {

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
