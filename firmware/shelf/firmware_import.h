// The firmware page's two imports and the move that follows a refused bundle, each ending in
// what the page says: a bundle folder is checked whole and stored only when every part of it
// checks out; a single UF2 goes to the unknown-origin shelf when it is a sound image; the images
// of a bundle refused only for its fingerprints can still be put on that shelf.
#ifndef FINGRAIL_FIRMWARE_SHELF_FIRMWARE_IMPORT_H_
#define FINGRAIL_FIRMWARE_SHELF_FIRMWARE_IMPORT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "firmware/bundle_check.h"
#include "firmware/shelf/shelf.h"
#include "platform/text_format.h"

namespace fg {

struct [[nodiscard]] ImportOutcome {
  bool error = false;
  std::wstring message;             // filled text (kTextUnreadable … kTextImageAlready, kTextImagesMoved)
  std::vector<std::wstring> lines;  // one per reject, its text filled with subject and detail
  // Kept when the only rejects were fingerprint rejects, so its images can be moved.
  std::optional<BundleCheck> fingerprint_only;
};

// The bundle validated and was refused only because fingerprints could not be read or did not
// match; its accepted images are sound UF2 files of known side.
bool OnlyFingerprintRejects(const BundleCheck& check);

// The text of one reject: its reason filled with subject and detail; the subject alone for a
// reason without a text.
std::wstring RejectLine(const TextLookup& texts, const Reject& reject);

ImportOutcome ImportBundleFolder(FirmwareShelf& shelf, const TextLookup& texts, const std::wstring& folder,
                                 int64_t now);
// Reads at most 4 MiB and one byte of the file.
ImportOutcome ImportSingleUf2(FirmwareShelf& shelf, const TextLookup& texts, const std::wstring& path, int64_t now);
// The accepted images of a kept fingerprint-only check onto the unknown-origin shelf, all or none;
// the message counts only the images newly stored.
ImportOutcome MoveKeptImages(FirmwareShelf& shelf, const TextLookup& texts, const BundleCheck& check, int64_t now);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_SHELF_FIRMWARE_IMPORT_H_
