/*
 * Stores and reads firmware images in a folder where each file is named by its content hash.
 * ImageFilePath is the one gate for names, so writing and reading both refuse a malformed hash
 * before touching the disk. Both re-hash the bytes with HashesTo before accepting them.
 */
#include "firmware/shelf/image_folder.h"

#include "platform/files.h"
#include "platform/sha256.h"
#include "platform/utf.h"

namespace fg {
namespace {

// False also when Sha256Hex gives no result; SameSha256Hex compares the two hex texts.
bool HashesTo(std::string_view bytes, std::string_view sha256) {
  const std::optional<std::string> actual = Sha256Hex(bytes);
  return actual && SameSha256Hex(*actual, sha256);
}

}  // namespace

std::optional<std::wstring> ImageFilePath(const std::wstring& folder, std::string_view sha256) {
  if (folder.empty() || !IsSha256Hex(sha256)) return std::nullopt;
  return JoinPath(folder, Utf8ToWide(sha256) + L".uf2");
}

PutImageResult PutImageFile(const std::wstring& folder, std::string_view sha256, const std::string& bytes) {
  const std::optional<std::wstring> path = ImageFilePath(folder, sha256);
  // Size and hash are checked before CreateFolder, so bytes that are refused never create the
  // folder.
  if (!path || bytes.size() > kShelfMaxImageBytes || !HashesTo(bytes, sha256)) return PutImageResult::kFailed;
  if (!CreateFolder(folder)) return PutImageResult::kFailed;
  if (PathExists(*path)) {
    // Same name, same hash: only when the file really holds these bytes. Anything else under the
    // name (another content, a truncated copy, an unreadable file) is replaced whole.
    const FileBytes existing = ReadWholeFile(*path, kShelfMaxImageBytes);
    if (existing.status == ReadStatus::kOk && existing.bytes == bytes) return PutImageResult::kKept;
    return WriteFileAtomically(*path, bytes) ? PutImageResult::kRewritten : PutImageResult::kFailed;
  }
  // kWritten only when no path existed beforehand; a write failure leaves the result kFailed.
  return WriteFileAtomically(*path, bytes) ? PutImageResult::kWritten : PutImageResult::kFailed;
}

std::optional<std::string> ReadImageFile(const std::wstring& folder, std::string_view sha256) {
  const std::optional<std::wstring> path = ImageFilePath(folder, sha256);
  if (!path) return std::nullopt;
  // The read is capped at kShelfMaxImageBytes. An unreadable file, or one whose bytes no longer
  // hash to the name, gives nothing rather than wrong bytes.
  FileBytes read = ReadWholeFile(*path, kShelfMaxImageBytes);
  if (read.status != ReadStatus::kOk || !HashesTo(read.bytes, sha256)) return std::nullopt;
  return std::move(read.bytes);
}

}  // namespace fg
