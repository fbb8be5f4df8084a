/*
 * Names, recognises and removes the temporary files of atomic writes, and splits, joins and
 * classifies paths. TemporaryNameFor builds the name "<path>.<pid>-<attempt>.fgr-tmp", and
 * TemporaryFileOwner reads the pid back out of it. RemoveStaleTemporaryFiles passes that owner
 * test to DeleteFilesIn, so a file is deleted only when it has no owner number or when its owner
 * is another process that is no longer running.
 */
#include "platform/files.h"

namespace fg {
namespace {

constexpr wchar_t kTemporarySuffix[] = L".fgr-tmp";
// `sizeof` counts the terminating NUL, so the result is 9 − 1 = 8 characters.
constexpr size_t kTemporarySuffixLength = sizeof(kTemporarySuffix) / sizeof(wchar_t) - 1;

bool AllDigits(std::wstring_view text) {
  // At most 19 digits always fit in an unsigned 64-bit value, so the later `stoull` cannot
  // overflow.
  if (text.empty() || text.size() > 19) return false;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

}  // namespace

std::wstring TemporaryNameFor(const std::wstring& path, uint32_t pid, uint64_t attempt) {
  // For example, ("a.log", 42, 3) gives "a.log.42-3.fgr-tmp".
  return path + L'.' + std::to_wstring(pid) + L'-' + std::to_wstring(attempt) + kTemporarySuffix;
}

std::optional<uint32_t> TemporaryFileOwner(const std::wstring& name) {
  // The name must be strictly longer than the suffix, so ".fgr-tmp" alone is not a temporary file.
  if (name.size() <= kTemporarySuffixLength ||
      name.compare(name.size() - kTemporarySuffixLength, kTemporarySuffixLength, kTemporarySuffix) != 0) {
    return std::nullopt;
  }
  const std::wstring_view stem(name.data(), name.size() - kTemporarySuffixLength);
  const size_t dot = stem.find_last_of(L'.');
  const size_t dash = stem.find_last_of(L'-');
  // A suffixed name without a ".pid-attempt" part counts as an older temporary file, owner 0. For
  // example, "c.log.fgr-tmp" has stem "c.log", which has no dash.
  if (dot == std::wstring_view::npos || dash == std::wstring_view::npos || dash < dot) return 0u;
  const std::wstring_view pid = stem.substr(dot + 1, dash - dot - 1);
  // Both parts must be digits. "c.log.x-1" gives pid "x" and so yields 0.
  if (!AllDigits(pid) || !AllDigits(stem.substr(dash + 1))) return 0u;
  const unsigned long long value = std::stoull(std::wstring(pid));
  // A pid too large for 32 bits also yields 0, which the removal below treats as ownerless.
  return value > UINT32_MAX ? 0u : static_cast<uint32_t>(value);
}

int DeleteFilesIn(const std::wstring& folder, const std::function<bool(const std::wstring& name)>& doomed) {
  const std::optional<std::vector<FolderEntry>> entries = ListFolder(folder);
  if (!entries) return 0;
  int deleted = 0;
  for (const FolderEntry& entry : *entries) {
    // Folders and links are skipped before `doomed` is even asked, and a failed deletion is simply
    // not counted.
    if (entry.is_directory || entry.is_link || !doomed(entry.name)) continue;
    if (DeleteFileAt(JoinPath(folder, entry.name))) ++deleted;
  }
  return deleted;
}

int RemoveStaleTemporaryFiles(const std::wstring& folder) {
  return DeleteFilesIn(folder, [](const std::wstring& name) {
    const std::optional<uint32_t> owner = TemporaryFileOwner(name);
    // Owner 0 is always deleted. Files of this process are always kept, and other pids are kept
    // while that process runs.
    return owner && (*owner == 0 || (*owner != CurrentProcessId() && !ProcessRunning(*owner)));
  });
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  // A path without a separator yields "."; a path cut at index 0, such as "\x", yields "".
  if (cut == std::wstring::npos) return L".";
  return path.substr(0, cut);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
#ifdef _WIN32
  constexpr wchar_t kSeparator = L'\\';
#else
  constexpr wchar_t kSeparator = L'/';
#endif
  // An empty folder gives the bare name, and a trailing separator of either kind is reused instead
  // of doubled.
  if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + name;
  return folder + kSeparator + name;
}

bool IsAbsoluteWindowsPath(const std::wstring& path) {
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  // Only a letter, a colon and a separator count as a drive path. "C:x" depends on the drive's
  // current folder and is rejected.
  if (path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
      path[1] == L':' && separator(path[2])) {
    return true;
  }
  // "\\server\share" and "\\?\Volume{...}\": two separators and then a name.
  return path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
}

bool IsAbsolutePath(const std::wstring& path) {
#ifdef _WIN32
  return IsAbsoluteWindowsPath(path);
#else
  return !path.empty() && path[0] == L'/';
#endif
}

}  // namespace fg
