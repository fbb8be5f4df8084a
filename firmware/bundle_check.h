// The check of a whole bundle: the manifest, the files it names and the files it does not, every
// image's hashes, UF2 checks, role and fingerprint. Every reason to refuse is collected, so the
// user sees all of them at once; the bundle is importable only when there is none.
#ifndef FINGRAIL_FIRMWARE_BUNDLE_CHECK_H_
#define FINGRAIL_FIRMWARE_BUNDLE_CHECK_H_

#include <optional>
#include <string>
#include <vector>

#include "firmware/bundle_folder.h"
#include "firmware/manifest.h"
#include "platform/text_ids.h"
#include "uf2/uf2_analysis.h"

namespace fg {

// Fixed numbers: the firmware page shows a text for each.
enum class RejectCode : int {
  kNoManifest = 0,
  kManifestTooLarge = 1,
  kSchema = 2,
  kUnsafeName = 3,
  kOverlap = 4,
  kTooManyTargets = 5,
  kTooManyEntries = 6,
  kFileTooLargeOrUnread = 7,
  kTotalTooLarge = 8,
  kMissingFile = 9,
  kStrayImage = 10,
  kLink = 11,
  kDirectory = 12,
  kFileHashMismatch = 13,
  kAppHashMismatch = 14,
  kUf2Checks = 15,
  kContentMismatch = 16,
  kFingerprintUnreadable = 17,
  kFingerprintMismatch = 18,
  kNotRegularFile = 19,  // a pipe or device under the manifest's or an image's name
  kAmbiguousName = 20,   // two entries whose names differ only in letter case
};

// The firmware page's text for the code (placeholders: %1 subject, %2 detail).
TextId RejectTextId(RejectCode code);

struct Reject {
  RejectCode code = RejectCode::kNoManifest;
  std::string subject;  // the file, path or count concerned
  std::string detail;

  bool operator==(const Reject&) const = default;
};

// An image that passed every check but possibly its fingerprint.
struct AcceptedImage {
  ManifestTarget target;
  std::string bytes;
  Uf2Analysis analysis;
  bool fingerprint_matched = false;
};

struct BundleCheck {
  std::optional<Manifest> manifest;  // when it validated
  std::vector<Reject> rejects;       // in the order found
  std::vector<AcceptedImage> images;

  bool importable() const { return manifest.has_value() && rejects.empty(); }
};

BundleCheck CheckBundle(std::vector<BundleEntry> entries);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_BUNDLE_CHECK_H_
