#include "firmware/shelf/firmware_import.h"

#include <algorithm>
#include <set>

#include "firmware/bundle_folder.h"
#include "firmware/shelf/image_folder.h"
#include "platform/files.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {
namespace {

// A crafted bundle may hold thousands of problems: the first ones are shown, the rest counted.
constexpr size_t kMaxShownReasons = 20;

std::wstring Fill(const TextLookup& texts, TextId id, const std::wstring& first, const std::wstring& second = L"") {
  return FillPlaceholders(TextOf(texts, id), first, second, L"");
}

ImportOutcome Said(std::wstring message, bool error) {
  ImportOutcome outcome;
  outcome.message = std::move(message);
  outcome.error = error;
  return outcome;
}

// The name after the last separator of either kind: the chooser gives Windows paths, the tests
// POSIX ones.
std::wstring FileNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring JoinProblems(const std::vector<std::string>& problems) {
  std::wstring joined;
  for (const std::string& problem : problems) {
    if (!joined.empty()) joined += L", ";
    joined += Utf8ToWide(problem);
  }
  return joined;
}

bool IsFingerprintReject(const Reject& reject) {
  return reject.code == RejectCode::kFingerprintUnreadable || reject.code == RejectCode::kFingerprintMismatch;
}

}  // namespace

bool OnlyFingerprintRejects(const BundleCheck& check) {
  return check.manifest && !check.rejects.empty() && !check.images.empty() &&
         std::all_of(check.rejects.begin(), check.rejects.end(), IsFingerprintReject);
}

std::wstring RejectLine(const TextLookup& texts, const Reject& reject) {
  const std::wstring subject = Utf8ToWide(reject.subject);
  const TextId id = RejectTextId(reject.code);
  if (id == 0) return subject;
  return Fill(texts, id, subject, Utf8ToWide(reject.detail));
}

ImportOutcome ImportBundleFolder(FirmwareShelf& shelf, const TextLookup& texts, const std::wstring& folder,
                                 int64_t now) {
  std::optional<std::vector<BundleEntry>> entries = ReadBundleFolder(folder);
  if (!entries) return Said(Fill(texts, kTextUnreadable, folder), true);
  BundleCheck check = CheckBundle(std::move(*entries));
  if (!check.importable()) {
    ImportOutcome outcome = Said(TextOf(texts, kTextBundleRefused), true);
    // Two checks may refuse the same file in the same words (its file hash and its application
    // hash): the user reads each reason once.
    std::set<std::wstring> said;
    size_t more = 0;
    for (const Reject& reject : check.rejects) {
      std::wstring line = RejectLine(texts, reject);
      if (!said.insert(line).second) continue;
      if (outcome.lines.size() < kMaxShownReasons) {
        outcome.lines.push_back(std::move(line));
      } else {
        ++more;
      }
    }
    if (more > 0) outcome.lines.push_back(Fill(texts, kTextMoreReasons, std::to_wstring(more)));
    if (OnlyFingerprintRejects(check)) outcome.fingerprint_only = std::move(check);
    return outcome;
  }
  const ImportResult result = shelf.ImportBundle(check, now);
  const std::wstring build_id = Utf8ToWide(check.manifest->build_id);
  if (result.ok) {
    return Said(Fill(texts, kTextBundleImported, build_id, std::to_wstring(result.image_ids.size())), false);
  }
  if (result.already) return Said(Fill(texts, kTextBundleAlready, build_id), false);
  if (result.conflict) {
    // Both hashes, shortened: enough to tell the two builds apart in the message.
    const auto short_hash = [](const std::string& sha) {
      return Utf8ToWide(sha.empty() ? "—" : sha.substr(0, 12));
    };
    const BundleConflict& conflict = *result.conflict;
    const std::wstring hashes = short_hash(conflict.stored_sha256) + L" / " + short_hash(conflict.new_sha256);
    return Said(FillPlaceholders(TextOf(texts, kTextBundleConflict), build_id, Utf8ToWide(conflict.file), hashes), true);
  }
  return Said(TextOf(texts, kTextCannotStore), true);
}

ImportOutcome ImportSingleUf2(FirmwareShelf& shelf, const TextLookup& texts, const std::wstring& path, int64_t now) {
  const std::wstring name = FileNameOf(path);
  FileBytes file = ReadWholeFile(path, kShelfMaxImageBytes);
  if (file.status == ReadStatus::kTooLarge) return Said(Fill(texts, kTextImageRefused, name, L"size"), true);
  if (file.status != ReadStatus::kOk) return Said(Fill(texts, kTextUnreadable, path), true);
  const SingleImageCheck check = CheckSingleImage(WideToUtf8(name), std::move(file.bytes));
  if (!check.ok) return Said(Fill(texts, kTextImageRefused, name, JoinProblems(check.problems)), true);
  const ImportResult result = shelf.ImportUnknownImage(check.image, now);
  if (result.ok) return Said(Fill(texts, kTextImagePlaced, name), false);
  if (result.already) return Said(Fill(texts, kTextImageAlready, name), false);
  return Said(TextOf(texts, kTextCannotStore), true);
}

ImportOutcome MoveKeptImages(FirmwareShelf& shelf, const TextLookup& texts, const BundleCheck& check, int64_t now) {
  // Only images that passed every check but their fingerprint may go; anything else was refused
  // for a reason the unknown-origin shelf does not excuse.
  if (!OnlyFingerprintRejects(check)) return Said(TextOf(texts, kTextBundleRefused), true);
  const ImportResult result = shelf.MoveToUnknownShelf(check, now);
  if (!result.ok) return Said(TextOf(texts, kTextCannotStore), true);
  return Said(Fill(texts, kTextImagesMoved, std::to_wstring(result.image_ids.size())), false);
}

}  // namespace fg
