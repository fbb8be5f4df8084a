// The file operations the program needs, behind one seam: the Windows build calls the Win32 file
// API, the native test build POSIX. Paths are wide strings throughout.
#ifndef FINGRAIL_PLATFORM_FILES_H_
#define FINGRAIL_PLATFORM_FILES_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fg {

// True when anything (file or folder) exists at `path`.
bool PathExists(const std::wstring& path);
bool IsFolder(const std::wstring& path);

// Creates one folder; true when it exists as a folder afterwards.
bool CreateFolder(const std::wstring& path);

// Moves a file and returns only once the move is on disk. Without `replace` an existing target
// makes the move fail, as it does on Windows.
[[nodiscard]] bool MoveFileDurably(const std::wstring& from, const std::wstring& to, bool replace);

bool DeleteFileAt(const std::wstring& path);

// kNotRegular: the name leads to a pipe, a device or a socket, which is never read (it may block or
// never end); a folder or link under the name is kFailed.
enum class ReadStatus { kOk, kNotFound, kTooLarge, kFailed, kNotRegular };

struct FileBytes {
  ReadStatus status = ReadStatus::kFailed;
  std::string bytes;
};

// Reads a regular file whole, refusing it without reading on when it is larger than `max_bytes`.
FileBytes ReadWholeFile(const std::wstring& path, uint64_t max_bytes);

// One entry of a folder as the listing saw it. Links (reparse points, symbolic links) are reported
// as links and never followed; `size` is what the listing says, not what a read would find.
struct FolderEntry {
  std::wstring name;
  bool is_link = false;
  bool is_directory = false;
  uint64_t size = 0;
};

// Every entry of `folder` except "." and "..", in the order the system lists them. Absent when the
// folder cannot be listed.
std::optional<std::vector<FolderEntry>> ListFolder(const std::wstring& folder);

// Reads a file found by ListFolder, trusting nothing that happened since: it is opened without
// following links and must still be a regular file of exactly `listed_size` bytes. Sizes above
// `max_bytes` are kTooLarge without reading; at most `max_bytes` + 1 bytes are ever read, and a
// file that no longer matches the listing is kFailed.
FileBytes ReadListedFile(const std::wstring& folder, const std::wstring& name, uint64_t listed_size,
                         uint64_t max_bytes);

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and moves it over `path`, so
// readers see the old file or the new one, never half of it. The temporary file is made anew (never
// an existing file or a link someone left under its name), is named after this process
// ("profile.json.<pid>-<n>.fgr-tmp") and is gone again whether the write succeeds or fails.
[[nodiscard]] bool WriteFileAtomically(const std::wstring& path, const std::string& bytes);

// The temporary name WriteFileAtomically uses for its `attempt`th try in process `pid`.
std::wstring TemporaryNameFor(const std::wstring& path, uint32_t pid, uint64_t attempt);
// The process a temporary file of WriteFileAtomically belongs to; 0 for one named before names
// carried it, absent for a name that is no such file.
std::optional<uint32_t> TemporaryFileOwner(const std::wstring& name);
// Deletes the files (never folders or links) directly in `folder` whose name `doomed` picks;
// returns how many went. A folder that cannot be listed deletes nothing.
int DeleteFilesIn(const std::wstring& folder, const std::function<bool(const std::wstring& name)>& doomed);

// Deletes the temporary files directly in `folder` that a process no longer running left behind
// (it ended in the middle of a write); those of running processes stay. Returns how many went.
int RemoveStaleTemporaryFiles(const std::wstring& folder);

uint32_t CurrentProcessId();
bool ProcessRunning(uint32_t pid);

// Folders end with a separator.
std::wstring TempFolder();
std::wstring ProgramFolder();

// The part of `path` before its last separator; "." when it has none.
std::wstring FolderOf(const std::wstring& path);

// `name` inside `folder`, with one separator between them (the system's own when the folder does
// not end with one).
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// Whether a path names one place whatever the current folder and drive are: on Windows a drive
// letter with its separator ("C:\") or a UNC or device path ("\\server", "\\?\Volume{...}");
// "C:x", "\\x" on the current drive and relative names are not. Elsewhere a leading '/'.
bool IsAbsolutePath(const std::wstring& path);
bool IsAbsoluteWindowsPath(const std::wstring& path);

// The user's profile folder ("USERPROFILE"); absent when unset or empty. No length limit.
std::optional<std::wstring> UserProfileFolder();

}  // namespace fg

#endif  // FINGRAIL_PLATFORM_FILES_H_
