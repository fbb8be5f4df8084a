/*
 * Builds file names and moves an unusable database aside. The smoke database name joins the temp
 * folder, process id and tick. The broken name appends a zero-padded local time stamp. MoveAside
 * moves the main file first and then each side file that exists. If any side file cannot move, it
 * undoes what was moved, so the database and journal stay together under one name.
 */
#include "apps/fingrail/startup_files.h"

#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "platform/utf.h"

namespace fg {
namespace {

// The suffixes of SQLite's side files, tried in this order.
constexpr const wchar_t* kSideFiles[] = {L"-journal", L"-wal", L"-shm"};

}  // namespace

// No separator is added, so `temp_folder` must end with one: "C:\\Temp\\", 4242, 123456789012
// gives "C:\\Temp\\fgr-smoke-4242-123456789012.db".
std::wstring SmokeDatabasePath(const std::wstring& temp_folder, uint32_t process_id, uint64_t tick_count) {
  return temp_folder + L"fgr-smoke-" + std::to_wstring(process_id) + L"-" + std::to_wstring(tick_count) + L".db";
}

std::wstring SmokeDatabasePath() { return SmokeDatabasePath(TempFolder(), ProcessId(), TickCount64()); }

std::wstring BrokenPathFor(const std::wstring& path, const LocalTime& t) {
  char stamp[64];
  // Every field is zero-padded: 2025-3-4 5:06:07 becomes "20250304-050607".
  std::snprintf(stamp, sizeof stamp, "%04u%02u%02u-%02u%02u%02u", static_cast<unsigned>(t.year),
                static_cast<unsigned>(t.month), static_cast<unsigned>(t.day), static_cast<unsigned>(t.hour),
                static_cast<unsigned>(t.minute), static_cast<unsigned>(t.second));
  return path + L".broken-" + Utf8ToWide(stamp);
}

bool MoveAside(const std::wstring& path, const std::wstring& broken) {
  // The main file goes first without replacing, so a taken target fails before anything has moved.
  if (!MoveFileDurably(path, broken, /*replace=*/false)) return false;
  std::vector<const wchar_t*> moved;
  for (const wchar_t* suffix : kSideFiles) {
    // A side file that is not there is skipped and needs no undo.
    if (!PathExists(path + suffix)) continue;
    if (MoveFileDurably(path + suffix, broken + suffix, /*replace=*/false)) {
      moved.push_back(suffix);
      continue;
    }
    // Put back what was moved. An undo that fails leaves the files under the broken name, where
    // nothing is lost; the move is reported as failed either way.
    for (const wchar_t* back : moved) static_cast<void>(MoveFileDurably(broken + back, path + back, false));
    // The main file goes back last, after its side files.
    static_cast<void>(MoveFileDurably(broken, path, false));
    return false;
  }
  return true;
}

void DeleteDatabaseFiles(const std::wstring& path) {
  DeleteFileAt(path);
  DeleteFileAt(path + L"-journal");
}

}  // namespace fg
