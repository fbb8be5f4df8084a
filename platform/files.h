// The file operations the program needs, behind one seam: the Windows build calls the Win32 file
// API, the native test build POSIX. Paths are wide strings throughout.
#ifndef FINGRAIL_PLATFORM_FILES_H_
#define FINGRAIL_PLATFORM_FILES_H_

#include <cstdint>
#include <string>

namespace fg {

// True when anything (file or folder) exists at `path`.
bool PathExists(const std::wstring& path);
bool IsFolder(const std::wstring& path);

// Creates one folder; true when it exists as a folder afterwards.
bool CreateFolder(const std::wstring& path);

// Moves a file and returns only once the move is on disk. Without `replace` an existing target
// makes the move fail, as it does on Windows.
bool MoveFileDurably(const std::wstring& from, const std::wstring& to, bool replace);

bool DeleteFileAt(const std::wstring& path);

enum class ReadStatus { kOk, kNotFound, kTooLarge, kFailed };

struct FileBytes {
  ReadStatus status = ReadStatus::kFailed;
  std::string bytes;
};

// Reads a regular file whole, refusing it without reading on when it is larger than `max_bytes`.
FileBytes ReadWholeFile(const std::wstring& path, uint64_t max_bytes);

// Writes `bytes` to `path` + ".fgr-tmp", flushes it to disk and moves it over `path`, so readers
// see the old file or the new one, never half of it.
bool WriteFileAtomically(const std::wstring& path, const std::string& bytes);

// Folders end with a separator.
std::wstring TempFolder();
std::wstring ProgramFolder();

// The part of `path` before its last separator; "." when it has none.
std::wstring FolderOf(const std::wstring& path);

}  // namespace fg

#endif  // FINGRAIL_PLATFORM_FILES_H_
