#include "firmware/bundle_check.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "firmware/build_fingerprint.h"
#include "firmware/safe_file_name.h"
#include "platform/sha256.h"
#include "platform/text_ids.h"
#include "uf2/image_map.h"
#include "uf2/image_role.h"
#include "uf2/uf2_image.h"

namespace fg {
namespace {

ImageRole ExpectedRole(const ManifestTarget& target) {
  if (target.is_settings_reset) return ImageRole::kSettingsReset;
  return target.side == "left" ? ImageRole::kCentral : ImageRole::kPeripheral;
}

class Walk {
 public:
  explicit Walk(BundleCheck& check) : check_(check) {}
  void Add(RejectCode code, std::string subject, std::string detail = {}) {
    check_.rejects.push_back(Reject{code, std::move(subject), std::move(detail)});
  }

 private:
  BundleCheck& check_;
};

// One target whose file was found and read whole. Adds the target to the accepted images unless a
// check that concerns the image itself failed.
void CheckImage(Walk& walk, const ManifestTarget& target, std::string bytes, BundleCheck& check) {
  Uf2Analysis analysis = AnalyzeUf2(bytes);
  bool image_ok = true;
  if (!SameSha256Hex(analysis.sha256, target.uf2_sha256)) {
    walk.Add(RejectCode::kFileHashMismatch, target.file);
    image_ok = false;
  }
  if (!analysis.ok) {
    walk.Add(RejectCode::kUf2Checks, target.file, JoinUf2ProblemNames(analysis.problems));
    return;
  }
  if (!SameSha256Hex(analysis.app_hash, target.application_content_hash)) {
    walk.Add(RejectCode::kAppHashMismatch, target.file);
    image_ok = false;
  }
  const ImageRole expected = ExpectedRole(target);
  if (analysis.role != expected) {
    walk.Add(RejectCode::kContentMismatch, target.file,
             "manifest: " + std::string(ImageRoleText(expected)) + " / UF2: " + std::string(ImageRoleText(analysis.role)));
    return;
  }
  if (analysis.role == ImageRole::kCentral &&
      !ImageNamesProduct(FlattenImage(BuildImageMap(ParseUf2(bytes))), target.keyboard)) {
    walk.Add(RejectCode::kContentMismatch, target.file, "manifest: keyboard " + target.keyboard + " / UF2: (名前が無い)");
    return;
  }
  const FingerprintResult fingerprint = ComputeBuildFingerprint(target.fingerprint_inputs);
  bool fingerprint_matched = false;
  if (!fingerprint.ok) {
    walk.Add(RejectCode::kFingerprintUnreadable, target.file, fingerprint.error);
  } else if (!SameSha256Hex(fingerprint.fingerprint, target.build_fingerprint)) {
    walk.Add(RejectCode::kFingerprintMismatch, target.file);
  } else {
    fingerprint_matched = true;
  }
  // An image whose bytes differ from what the manifest vouches for is offered nowhere, not even
  // on the unknown-origin shelf; one that only lacks a matching fingerprint is.
  if (!image_ok) return;
  check.images.push_back(AcceptedImage{target, std::move(bytes), std::move(analysis), fingerprint_matched});
}

}  // namespace

TextId RejectTextId(RejectCode code) {
  switch (code) {
    case RejectCode::kNoManifest: return kTextRejectNoManifest;
    case RejectCode::kManifestTooLarge:
    case RejectCode::kTooManyTargets:
    case RejectCode::kTooManyEntries:
    case RejectCode::kFileTooLargeOrUnread:
    case RejectCode::kTotalTooLarge: return kTextRejectLimit;
    case RejectCode::kSchema: return kTextRejectManifestShape;
    case RejectCode::kUnsafeName: return kTextRejectUnsafePath;
    case RejectCode::kOverlap: return kTextRejectOverlap;
    case RejectCode::kMissingFile: return kTextRejectMissingFile;
    case RejectCode::kStrayImage: return kTextRejectExtraUf2;
    case RejectCode::kLink:
    case RejectCode::kDirectory: return kTextRejectLink;
    case RejectCode::kFileHashMismatch:
    case RejectCode::kAppHashMismatch: return kTextRejectSha256;
    case RejectCode::kUf2Checks: return kTextRejectUf2Check;
    case RejectCode::kContentMismatch: return kTextRejectUf2Mismatch;
    case RejectCode::kFingerprintUnreadable:
    case RejectCode::kFingerprintMismatch: return kTextRejectFingerprint;
    case RejectCode::kNotRegularFile: return kTextRejectNotRegularFile;
    case RejectCode::kAmbiguousName: return kTextRejectCaseOnly;
  }
  return {};
}

BundleCheck CheckBundle(std::vector<BundleEntry> entries) {
  BundleCheck check;
  Walk walk(check);

  if (entries.size() > kBundleMaxEntries) walk.Add(RejectCode::kTooManyEntries, std::to_string(entries.size()));

  const BundleEntry* manifest_entry = nullptr;
  bool manifest_ambiguous = false;
  std::vector<std::string> lower_names;
  uint64_t total = 0;
  for (const BundleEntry& entry : entries) {
    const std::string lower = AsciiLower(entry.name);
    if (entry.is_link) {
      walk.Add(RejectCode::kLink, entry.name);
    } else if (entry.is_directory) {
      walk.Add(RejectCode::kDirectory, entry.name);
    } else if (lower == "manifest.json") {
      manifest_ambiguous = manifest_ambiguous || manifest_entry != nullptr;
      manifest_entry = &entry;
    }
    // Names are matched without case, so two entries that differ only in case would leave the
    // verdict to the order the folder happens to list them in.
    const auto earlier = std::find(lower_names.begin(), lower_names.end(), lower);
    if (earlier != lower_names.end()) {
      walk.Add(RejectCode::kAmbiguousName, entry.name, entries[earlier - lower_names.begin()].name);
    }
    lower_names.push_back(lower);
    total = entry.size > std::numeric_limits<uint64_t>::max() - total ? std::numeric_limits<uint64_t>::max()
                                                                      : total + entry.size;
  }
  if (total > kBundleMaxTotalBytes) walk.Add(RejectCode::kTotalTooLarge, std::to_string(total));

  if (manifest_entry == nullptr) {
    walk.Add(RejectCode::kNoManifest, "manifest.json");
    return check;
  }
  // Which of two manifests is meant cannot be known; neither is read.
  if (manifest_ambiguous) return check;
  if (manifest_entry->not_regular) {
    walk.Add(RejectCode::kNotRegularFile, manifest_entry->name);
    return check;
  }
  if (manifest_entry->size > kBundleMaxManifestBytes) {
    walk.Add(RejectCode::kManifestTooLarge, "manifest.json");
    return check;
  }
  // A manifest that was not read (it came after the entry limit or past the total, or changed
  // while being read) is not validated as if it were empty text.
  if (manifest_entry->bytes.size() != manifest_entry->size) {
    walk.Add(RejectCode::kFileTooLargeOrUnread, manifest_entry->name);
    return check;
  }

  ManifestResult validated = ValidateManifest(manifest_entry->bytes);
  if (!validated.manifest) {
    for (SchemaError& error : validated.errors) {
      walk.Add(RejectCode::kSchema, std::move(error.path), std::move(error.message));
    }
    return check;
  }
  const Manifest& manifest = *validated.manifest;

  if (manifest.targets.size() > kBundleMaxTargets) {
    walk.Add(RejectCode::kTooManyTargets, std::to_string(manifest.targets.size()));
  }

  std::vector<bool> safe(manifest.targets.size(), false);
  std::vector<std::string> names_seen, keys_seen;
  std::vector<std::string> target_names;
  for (size_t i = 0; i < manifest.targets.size(); ++i) {
    const ManifestTarget& target = manifest.targets[i];
    target_names.push_back(AsciiLower(target.file));
    if (!IsSafeBundleFileName(target.file)) {
      walk.Add(RejectCode::kUnsafeName, target.file);
      continue;
    }
    safe[i] = true;
    const std::string name = AsciiLower(target.file);
    if (std::find(names_seen.begin(), names_seen.end(), name) != names_seen.end()) {
      walk.Add(RejectCode::kOverlap, target.file);
      safe[i] = false;  // the file is analysed once, for the target that named it first
    }
    names_seen.push_back(name);
    const std::string key =
        AsciiLower(target.keyboard) + "|" + target.side + "|" + (target.is_settings_reset ? "reset" : "normal");
    if (std::find(keys_seen.begin(), keys_seen.end(), key) != keys_seen.end()) {
      walk.Add(RejectCode::kOverlap, target.keyboard + " " + target.side);
    }
    keys_seen.push_back(key);
  }

  for (const BundleEntry& entry : entries) {
    if (&entry == manifest_entry || !HasUf2Ending(entry.name)) continue;
    if (std::find(target_names.begin(), target_names.end(), AsciiLower(entry.name)) == target_names.end()) {
      walk.Add(RejectCode::kStrayImage, entry.name);
    }
  }

  // Past the limit the bundle is refused already; analysing every further image would only let a
  // huge manifest cost time and memory.
  const size_t analysed = std::min(manifest.targets.size(), kBundleMaxTargets);
  for (size_t i = 0; i < analysed; ++i) {
    if (!safe[i]) continue;
    const ManifestTarget& target = manifest.targets[i];
    // The manifest's name is compared with the listed names and nothing else: it never becomes a
    // path, so whatever it says, only files of this folder can be meant.
    const std::string name = AsciiLower(target.file);
    const auto found = std::find(lower_names.begin(), lower_names.end(), name);
    if (found == lower_names.end()) {
      walk.Add(RejectCode::kMissingFile, target.file);
      continue;
    }
    // Two files answer to the name (refused above): neither is analysed.
    if (std::count(lower_names.begin(), lower_names.end(), name) > 1) continue;
    const BundleEntry& entry = entries[found - lower_names.begin()];
    // A link or folder under the target's name was refused above and is never analysed.
    if (entry.is_link || entry.is_directory) continue;
    if (entry.not_regular) {
      walk.Add(RejectCode::kNotRegularFile, target.file);
      continue;
    }
    if (entry.size > kBundleMaxImageBytes || entry.bytes.size() != entry.size) {
      walk.Add(RejectCode::kFileTooLargeOrUnread, target.file);
      continue;
    }
    CheckImage(walk, target, entry.bytes, check);
  }
  check.manifest = std::move(validated.manifest);
  return check;
}

}  // namespace fg
