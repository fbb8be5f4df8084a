// The program's own folder of firmware images, named by content: each file is the lower-case
// SHA-256 of its bytes followed by ".uf2", and one file serves every shelf row with that hash.
// What is found under a name is never trusted: it is hashed before it counts as the image.
#ifndef FINGRAIL_FIRMWARE_SHELF_IMAGE_FOLDER_H_
#define FINGRAIL_FIRMWARE_SHELF_IMAGE_FOLDER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fg {

// The largest image the shelf keeps or reads back.
inline constexpr uint64_t kShelfMaxImageBytes = 4'194'304;

// The file of an image in `folder`; absent when `sha256` is not 64 lower-case hex digits (a name
// made from anything else could leave the folder or match a failed hash).
std::optional<std::wstring> ImageFilePath(const std::wstring& folder, std::string_view sha256);

enum class PutImageResult {
  kWritten,    // the file was new
  kKept,       // a file with exactly these bytes was there already
  kRewritten,  // a file under the name held other bytes (or could not be read) and was replaced
  kFailed,     // nothing usable is under the name
};

// Makes sure the folder holds `bytes` under their hash `sha256`: creates the folder, writes a new
// file or replaces a wrong one atomically (temporary name, flush, move). Refuses bytes that do not
// hash to `sha256`.
PutImageResult PutImageFile(const std::wstring& folder, std::string_view sha256, const std::string& bytes);

// The bytes under the name, only when they hash to `sha256`.
std::optional<std::string> ReadImageFile(const std::wstring& folder, std::string_view sha256);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_SHELF_IMAGE_FOLDER_H_
