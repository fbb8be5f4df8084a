// Where the database lives and what happens to a file that cannot be used: it is moved aside under
// a time-stamped name, never deleted.
#ifndef FINGRAIL_APPS_FINGRAIL_STARTUP_FILES_H_
#define FINGRAIL_APPS_FINGRAIL_STARTUP_FILES_H_

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace fg {

// The self-test's own database in the temporary folder, unique per process and moment.
std::wstring SmokeDatabasePath(const std::wstring& temp_folder, uint32_t process_id, uint64_t tick_count);
std::wstring SmokeDatabasePath();

// path + ".broken-YYYYMMDD-HHMMSS" of the local time `t`.
std::wstring BrokenPathFor(const std::wstring& path, const LocalTime& t);

// Moves the database and its side files ("-journal", "-wal", "-shm") to `broken`. All or nothing:
// a database left beside a stale journal would take that journal for its own, so when a side file
// cannot follow, what was moved is moved back and the answer is false.
[[nodiscard]] bool MoveAside(const std::wstring& path, const std::wstring& broken);

// Deletes a database file and its journal; failures are of no consequence.
void DeleteDatabaseFiles(const std::wstring& path);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_STARTUP_FILES_H_
