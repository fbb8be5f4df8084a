// Reading a bundle folder: what is in it, and the bytes of the files small enough and early enough
// to matter. Nothing here judges the bundle (bundle_check.h does); this only makes sure that no
// link is followed, no file is read that changed since it was listed, and that the limits bound
// what is read.
#ifndef FINGRAIL_FIRMWARE_BUNDLE_FOLDER_H_
#define FINGRAIL_FIRMWARE_BUNDLE_FOLDER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fg {

inline constexpr size_t kBundleMaxEntries = 32;
inline constexpr size_t kBundleMaxTargets = 16;
inline constexpr uint64_t kBundleMaxImageBytes = 4'194'304;
inline constexpr uint64_t kBundleMaxManifestBytes = 1'048'576;
inline constexpr uint64_t kBundleMaxTotalBytes = 67'108'864;

struct BundleEntry {
  std::string name;  // UTF-8
  bool is_link = false;
  bool is_directory = false;
  uint64_t size = 0;  // from the listing
  // The whole content, or empty when it was not read: a link or a folder, larger than an image may
  // be, after the first kBundleMaxEntries entries, once the sizes so far pass the total limit, or
  // when the file no longer matched its listing. `bytes.size() == size` means it was read whole.
  std::string bytes;
  // The name leads to a pipe, a device or a socket: it was not read, and never will be.
  bool not_regular = false;
};

// Absent when the folder cannot be listed.
std::optional<std::vector<BundleEntry>> ReadBundleFolder(const std::wstring& folder);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_BUNDLE_FOLDER_H_
