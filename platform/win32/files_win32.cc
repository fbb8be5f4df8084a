#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/files.h"
#include "platform/win32/unique_handle.h"

namespace fg {
namespace {

bool WriteAll(HANDLE file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

class FindHandle {
 public:
  explicit FindHandle(HANDLE h) : h_(h) {}
  ~FindHandle() {
    if (valid()) FindClose(h_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

std::wstring JoinFolder(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + name;
  return folder + L'\\' + name;
}

// A name from a listing is one path segment. ':' is refused too: it would name a data stream.
bool IsPlainName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos &&
         name.find(L'\0') == std::wstring::npos;
}

// Why an open failed, as far as a reader cares.
ReadStatus StatusOfFailedOpen() {
  const DWORD error = GetLastError();
  return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? ReadStatus::kNotFound
                                                                          : ReadStatus::kFailed;
}

// What the handle leads to is a file, not a folder and not a link.
bool IsRegularFile(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileInformationByHandle(file, info) &&
         (info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

}  // namespace

bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateFolder(const std::wstring& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  return GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(path);
}

bool MoveFileDurably(const std::wstring& from, const std::wstring& to, bool replace) {
  DWORD flags = MOVEFILE_WRITE_THROUGH;
  if (replace) flags |= MOVEFILE_REPLACE_EXISTING;
  return MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
}

bool DeleteFileAt(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }

namespace {

// Reads an opened file to its end but never more than limit + 1 bytes, so a file larger than the
// limit (or one that grew since it was measured) shows as longer without being slurped. False on
// a read error.
bool ReadAtMost(HANDLE file, uint64_t limit, std::string& bytes) {
  bytes.clear();
  std::vector<char> buffer(65536);
  while (bytes.size() <= limit) {
    const DWORD want = static_cast<DWORD>(std::min<uint64_t>(buffer.size(), limit + 1 - bytes.size()));
    DWORD got = 0;
    if (!ReadFile(file, buffer.data(), want, &got, nullptr)) return false;
    if (got == 0) break;
    bytes.append(buffer.data(), got);
  }
  return true;
}

}  // namespace

FileBytes ReadWholeFile(const std::wstring& path, uint64_t max_bytes) {
  FileBytes result;
  // A link is never followed: what is read is the file that was named.
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    result.status = StatusOfFailedOpen();
    return result;
  }
  BY_HANDLE_FILE_INFORMATION info;
  // A pipe or device under the name is no file to read whole.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    result.status = ReadStatus::kNotRegular;
    return result;
  }
  if (!IsRegularFile(file.get(), &info)) return result;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return result;
  if (static_cast<uint64_t>(size.QuadPart) > max_bytes) {
    result.status = ReadStatus::kTooLarge;
    return result;
  }
  std::string bytes;
  if (!ReadAtMost(file.get(), max_bytes, bytes)) return result;
  if (bytes.size() > max_bytes) {
    result.status = ReadStatus::kTooLarge;
    return result;
  }
  result.status = ReadStatus::kOk;
  result.bytes = std::move(bytes);
  return result;
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  FindHandle find(FindFirstFileExW(JoinFolder(folder, L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH));
  std::vector<FolderEntry> entries;
  if (!find.valid()) {
    // Only a drive root can be listed and have no entry at all.
    if (GetLastError() == ERROR_FILE_NOT_FOUND && IsFolder(folder)) return entries;
    return std::nullopt;
  }
  for (;;) {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") {
      FolderEntry entry;
      entry.name = name;
      entry.is_link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      entry.is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      entries.push_back(std::move(entry));
    }
    if (!FindNextFileW(find.get(), &data)) {
      if (GetLastError() == ERROR_NO_MORE_FILES) break;
      return std::nullopt;
    }
  }
  return entries;
}

FileBytes ReadListedFile(const std::wstring& folder, const std::wstring& name, uint64_t listed_size,
                         uint64_t max_bytes) {
  FileBytes result;
  if (listed_size > max_bytes) {
    result.status = ReadStatus::kTooLarge;
    return result;
  }
  if (!IsPlainName(name)) return result;
  // The reparse point itself is opened, never its target; writers are shut out while we read.
  UniqueHandle file(CreateFileW(JoinFolder(folder, name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) {
    result.status = StatusOfFailedOpen();
    return result;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    result.status = ReadStatus::kNotRegular;
    return result;
  }
  if (!IsRegularFile(file.get(), &info)) return result;
  const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size != listed_size) return result;
  // A file that grew or shrank after it was listed is not the file that was listed.
  std::string bytes;
  if (!ReadAtMost(file.get(), listed_size, bytes) || bytes.size() != listed_size) return result;
  result.status = ReadStatus::kOk;
  result.bytes = std::move(bytes);
  return result;
}

bool WriteFileAtomically(const std::wstring& path, const std::string& bytes) {
  static std::atomic<uint64_t> attempts{0};
  std::wstring temp;
  UniqueHandle file;
  // Another write of this process may hold a name for a moment; anything else under it is not ours.
  for (int tries = 0; tries < 16 && !file.valid(); ++tries) {
    temp = TemporaryNameFor(path, CurrentProcessId(), attempts++);
    file = UniqueHandle(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const DWORD error = file.valid() ? 0 : GetLastError();
    if (!file.valid() && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  }
  if (!file.valid()) return false;
  if (!WriteAll(file.get(), bytes) || !FlushFileBuffers(file.get())) {
    file.reset();
    DeleteFileW(temp.c_str());
    return false;
  }
  file.reset();
  if (!MoveFileDurably(temp, path, /*replace=*/true)) {
    DeleteFileW(temp.c_str());
    return false;
  }
  return true;
}

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

bool ProcessRunning(uint32_t pid) {
  if (pid == 0) return false;
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  // A process this user may not look at is running all the same.
  if (!process.valid()) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  return GetExitCodeProcess(process.get(), &code) && code == STILL_ACTIVE;
}

std::optional<std::wstring> UserProfileFolder() {
  // Asked for its length first: a profile path may be longer than MAX_PATH.
  const DWORD needed = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
  if (needed <= 1) return std::nullopt;
  std::wstring value(needed, L'\0');
  const DWORD got = GetEnvironmentVariableW(L"USERPROFILE", value.data(), needed);
  if (got == 0 || got >= needed) return std::nullopt;
  value.resize(got);
  return value;
}

std::wstring TempFolder() {
  wchar_t buffer[261];
  const DWORD n = GetTempPathW(261, buffer);
  if (n == 0 || n > 260) return L".\\";
  return std::wstring(buffer, n);
}

std::wstring ProgramFolder() {
  std::wstring buffer(260, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return L".\\";
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const size_t cut = buffer.find_last_of(L"\\/");
  return cut == std::wstring::npos ? L".\\" : buffer.substr(0, cut + 1);
}

}  // namespace fg
