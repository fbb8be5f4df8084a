#include "firmware/bundle_folder.h"

#include <limits>

#include "platform/files.h"
#include "platform/utf.h"

namespace fg {

std::optional<std::vector<BundleEntry>> ReadBundleFolder(const std::wstring& folder) {
  std::optional<std::vector<FolderEntry>> listed = ListFolder(folder);
  if (!listed) return std::nullopt;
  std::vector<BundleEntry> entries;
  entries.reserve(listed->size());
  uint64_t running_total = 0;
  for (size_t i = 0; i < listed->size(); ++i) {
    const FolderEntry& item = (*listed)[i];
    BundleEntry entry;
    entry.name = WideToUtf8(item.name);
    entry.is_link = item.is_link;
    entry.is_directory = item.is_directory;
    entry.size = item.size;
    // Sizes come from the file system and may be anything: the sum saturates instead of wrapping.
    running_total = item.size > std::numeric_limits<uint64_t>::max() - running_total
                        ? std::numeric_limits<uint64_t>::max()
                        : running_total + item.size;
    // Once the total passes its limit the bundle is refused anyway: nothing more is read.
    const bool readable = !item.is_link && !item.is_directory && item.size <= kBundleMaxImageBytes &&
                          i < kBundleMaxEntries && running_total <= kBundleMaxTotalBytes;
    if (readable) {
      FileBytes read = ReadListedFile(folder, item.name, item.size, kBundleMaxImageBytes);
      if (read.status == ReadStatus::kOk) entry.bytes = std::move(read.bytes);
      entry.not_regular = read.status == ReadStatus::kNotRegular;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace fg
