/*
 * Builds in-memory firmware bundles for tests. Each target pairs a generated UF2 image with a JSON
 * object of fingerprint inputs. ManifestText describes the targets in order, and MakeBundle puts
 * that manifest and then each target's image into a BundleFiles list. BundleFiles keeps name/bytes
 * pairs in insertion order, so a test can replace, remove or find a single file, then take the
 * result as entries or write it into a folder. The manifest's hashes and fingerprint are computed
 * from the image and inputs unless the target already sets them, which lets a test plant a value
 * that disagrees.
 */
#include "firmware/testing/bundle_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "firmware/build_fingerprint.h"
#include "platform/sha256.h"
#include "platform/utf.h"
#include "uf2/image_map.h"
#include "uf2/uf2_checks.h"
#include "uf2/uf2_image.h"

namespace fg::testing {
namespace {

// Wraps text in JSON double quotes, putting a backslash before each quote or backslash and copying
// every other byte as it is; a"b becomes "a\"b".
std::string Quote(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Quotes each string and puts commas only between items: {"x","y"} gives ["x","y"], and an empty
// vector gives [].
std::string StringList(const std::vector<std::string>& texts) {
  std::string list = "[";
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) list += ',';
    list += Quote(texts[i]);
  }
  return list + "]";
}

// FingerprintInputs and ManifestText use these same constants for the tool and toolchain entries,
// so both texts carry identical values there.
constexpr char kCommitA[] = "0123456789abcdef0123456789abcdef01234567";
constexpr char kCommitB[] = "89abcdef0123456789abcdef0123456789abcdef";
constexpr char kHashA[] = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
constexpr char kHashB[] = "0000000000000000000000000000000000000000000000000000000000000000";

}  // namespace

// Only the shield varies between calls; it is quoted into an otherwise fixed JSON object whose
// module, toolchain and file entries are the same for every target.
std::string FingerprintInputs(std::string_view shield) {
  return std::string(R"({"fingerprint_version":1,"modules":[{"name":"zmk-ostraval","commit":")") + kCommitB +
         R"("},{"name":"zmk-helpers","commit":")" + kCommitA + R"("}],"board":"nrf52840_board","shield":)" +
         Quote(shield) + R"(,"keymap":"config/ostraval.keymap","snippets":["studio-rpc-usb-uart"],)" +
         R"("cmake_args":["-DCONFIG_ZMK_STUDIO=y"],"tool":{"version":"1.4.0","files_sha256":")" + kHashA +
         R"("},"toolchain":{"zmk_commit":")" + kCommitA + R"(","upstream_dockerfile_sha256":")" + kHashA +
         R"(","pinned_dockerfile_sha256":")" + kHashB + R"(","base_image_digest":"sha256:)" + kHashA +
         R"(","platform":"linux/amd64","podman_image_id":"f00d"},"files":[{"path":"config/ostraval.keymap","sha256":")" +
         kHashB + R"("},{"path":"config/ostraval.conf","sha256":")" + kHashA + R"("}]})";
}

namespace {

// The parameters are moved into the target first, so the fingerprint inputs must be built from
// t.shield; the moved-from shield parameter is no longer usable.
FixtureTarget Target(std::string file, std::string side, std::string shield, ImageRole role) {
  FixtureTarget t;
  t.file = std::move(file);
  t.side = std::move(side);
  t.shield = std::move(shield);
  t.image = MakeImage(role);
  t.fingerprint_inputs = FingerprintInputs(t.shield);
  return t;
}

}  // namespace

// The three targets differ in file name, shield and image role; the reset target also takes the
// left side.
FixtureTarget LeftTarget() { return Target("ostraval_left.uf2", "left", "ostraval_left", ImageRole::kCentral); }

FixtureTarget RightTarget() { return Target("ostraval_right.uf2", "right", "ostraval_right", ImageRole::kPeripheral); }

FixtureTarget ResetTarget() {
  return Target("settings_reset-left.uf2", "left", "settings_reset", ImageRole::kSettingsReset);
}

std::string ManifestText(const std::vector<FixtureTarget>& targets) {
  std::string text = std::string(R"({"format_version":1,"build_id":"build-0001","built_at":"2025-01-02T03:04:05Z",)") +
                     R"("zmk_commit":")" + kCommitA + R"(","zephyr_commit":")" + kCommitB +
                     R"(","ostraval_zmk_repo":"https://example.invalid/ostraval-zmk","ostraval_zmk_commit":")" +
                     kCommitA + R"(","other_modules":[{"name":"zmk-helpers","commit":")" + kCommitA +
                     R"("}],"ostraval_layout_commit":null,"ostraval_layout_sha256":null,"config_commit":")" +
                     kCommitB + R"(","config_dirty":false,"tool":{"version":"1.4.0","files_sha256":")" + kHashA +
                     R"("},"toolchain":{"zmk_commit":")" + kCommitA + R"(","upstream_dockerfile_sha256":")" +
                     kHashA + R"(","pinned_dockerfile_sha256":")" + kHashB +
                     R"(","base_image_reference":"registry.invalid/zmk-build-arm:stable","base_image_digest":"sha256:)" +
                     kHashA + R"(","platform":"linux/amd64","podman_image_id":"f00d"},"targets":[)";
  for (size_t i = 0; i < targets.size(); ++i) {
    const FixtureTarget& t = targets[i];
    // Each recorded value comes from the target when a test has set it, and is otherwise computed:
    // the SHA-256 of the whole UF2 file, the content hash of its parsed image map, and the
    // fingerprint of the target's inputs. A hash that cannot be computed is recorded as an empty
    // string.
    const std::string sha = !t.uf2_sha256.empty() ? t.uf2_sha256 : Sha256Hex(t.image).value_or("");
    const std::string app = !t.application_content_hash.empty()
                                ? t.application_content_hash
                                : AppContentHash(BuildImageMap(ParseUf2(t.image))).value_or("");
    const std::string fingerprint = !t.build_fingerprint.empty()
                                        ? t.build_fingerprint
                                        : ComputeBuildFingerprint(t.fingerprint_inputs).fingerprint;
    // A comma goes only before the second and later targets, so the array has no trailing comma.
    if (i > 0) text += ',';
    // fingerprint_inputs is pasted in without quoting because it is already a JSON object; every
    // other string field goes through Quote.
    text += std::string(R"({"file":)") + Quote(t.file) + R"(,"keyboard":)" + Quote(t.keyboard) +
            R"(,"side":)" + Quote(t.side) + R"(,"board":"nrf52840_board","shield":)" + Quote(t.shield) +
            R"(,"keymap":"ostraval","snippets":)" + StringList({"studio-rpc-usb-uart"}) + R"(,"cmake_args":[],)" +
            R"("studio":true,"keymap_hash":null,"jis_profile_version":3,"uf2_sha256":)" + Quote(sha) +
            R"(,"application_content_hash":)" + Quote(app) +
            R"(,"fingerprint_version":1,"fingerprint_inputs":)" + t.fingerprint_inputs +
            R"(,"build_fingerprint":)" + Quote(fingerprint) + "}";
  }
  // Closes the targets array and then the top-level object.
  return text + "]}";
}

// Replacing a file keeps its existing position, so the listing order does not change; a new name
// goes to the end.
void BundleFiles::Put(const std::string& name, std::string bytes) {
  if (std::string* existing = Find(name)) {
    *existing = std::move(bytes);
  } else {
    files.emplace_back(name, std::move(bytes));
  }
}

// Drops every pair with that name, and does nothing when no pair matches.
void BundleFiles::Remove(const std::string& name) {
  files.erase(std::remove_if(files.begin(), files.end(), [&](const auto& file) { return file.first == name; }),
              files.end());
}

// The returned pointer points into the vector and is null when the name is absent. A later Put
// that adds a name, or a Remove, can invalidate it.
std::string* BundleFiles::Find(const std::string& name) {
  for (auto& file : files) {
    if (file.first == name) return &file.second;
  }
  return nullptr;
}

// Every file keeps its size, but bytes are copied only for files up to kBundleMaxImageBytes; a
// larger file gets an entry with its size and no bytes.
std::vector<BundleEntry> BundleFiles::Entries() const {
  std::vector<BundleEntry> entries;
  for (const auto& [name, bytes] : files) {
    BundleEntry entry;
    entry.name = name;
    entry.size = bytes.size();
    if (entry.size <= kBundleMaxImageBytes) entry.bytes = bytes;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Returns false on the first name that contains a slash or backslash, so every file lands directly
// in the folder. Each file is opened in binary mode and truncated. It stops at the first refused
// name or failed write, and files already written stay in the folder.
bool BundleFiles::WriteTo(const std::wstring& folder) const {
  for (const auto& [name, bytes] : files) {
    if (name.find_first_of("/\\") != std::string::npos) return false;
    // The UTF-8 name is widened with Utf8ToWide before it is joined to the wide folder path.
    std::ofstream out(std::filesystem::path(folder) / std::filesystem::path(Utf8ToWide(name)),
                      std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  return true;
}

// The manifest is put first, so it leads the listing. A target whose file name repeats an earlier
// one replaces that image in place instead of adding a file.
BundleFiles MakeBundle(const std::vector<FixtureTarget>& targets) {
  BundleFiles bundle;
  bundle.Put("manifest.json", ManifestText(targets));
  for (const FixtureTarget& target : targets) bundle.Put(target.file, target.image);
  return bundle;
}

BundleFiles GoodBundle() { return MakeBundle({LeftTarget(), RightTarget(), ResetTarget()}); }

}  // namespace fg::testing
