// A manifest is outside input. The validator must refuse anything malformed with reasons, and the
// whole bundle check around it (targets, names, fingerprints recomputed from the manifest's own
// inputs) must survive whatever the manifest says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "firmware/bundle_check.h"
#include "firmware/manifest.h"
#include "firmware/repository_url.h"
#include "firmware/testing/bundle_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const fg::ManifestResult result = fg::ValidateManifest(text);
  if (result.manifest.has_value() == !result.errors.empty()) std::abort();
  for (const fg::SchemaError& error : result.errors) {
    if (error.message.empty()) std::abort();
  }
  if (result.manifest && result.manifest->text != text) {
    // The one deliberate rewrite: credentials leave the repository address, and what is kept is
    // the same manifest without them.
    const fg::Manifest& m = *result.manifest;
    if (fg::StripUrlUserInfo(m.ostraval_zmk_repo) != m.ostraval_zmk_repo) std::abort();
    const fg::ManifestResult again = fg::ValidateManifest(m.text);
    if (!again.manifest) std::abort();
    const fg::Manifest& a = *again.manifest;
    if (a.text != m.text || a.ostraval_zmk_repo != m.ostraval_zmk_repo || a.build_id != m.build_id ||
        a.built_at != m.built_at || a.zmk_commit != m.zmk_commit || a.zephyr_commit != m.zephyr_commit ||
        a.ostraval_zmk_commit != m.ostraval_zmk_commit || a.config_dirty != m.config_dirty ||
        a.targets != m.targets) {
      std::abort();
    }
  }

  static const std::vector<fg::BundleEntry> images = [] {
    std::vector<fg::BundleEntry> entries = fg::testing::GoodBundle().Entries();
    entries.erase(entries.begin());  // the manifest: the fuzzer supplies it
    return entries;
  }();
  std::vector<fg::BundleEntry> entries = images;
  entries.push_back(fg::BundleEntry{"manifest.json", false, false, size, text});
  const fg::BundleCheck check = fg::CheckBundle(std::move(entries));
  if (check.importable() && !result.manifest) std::abort();
  if (!result.manifest && check.manifest) std::abort();
  for (const fg::AcceptedImage& image : check.images) {
    if (image.analysis.sha256 != image.target.uf2_sha256) std::abort();
  }
  return 0;
}
