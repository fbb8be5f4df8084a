#include "platform/files.h"

namespace fg {

std::wstring FolderOf(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return L".";
  return path.substr(0, cut);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
#ifdef _WIN32
  constexpr wchar_t kSeparator = L'\\';
#else
  constexpr wchar_t kSeparator = L'/';
#endif
  if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + name;
  return folder + kSeparator + name;
}

bool IsAbsoluteWindowsPath(const std::wstring& path) {
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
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
