// The daily log files: one plain-text file per local day in the logs folder, a line per firmware
// write, kept for 30 days. Logging never interrupts anything: a line that cannot be written is
// lost, and the database record stays the authoritative one.
#ifndef FINGRAIL_PLATFORM_LOG_FILES_H_
#define FINGRAIL_PLATFORM_LOG_FILES_H_

#include <cstdint>
#include <string>

namespace fg {

// A file older than this (measured from noon of its day) is pruned.
inline constexpr int64_t kLogRetentionMs = 30LL * 24 * 60 * 60 * 1000;
// A day's file is rewritten whole for every line; one larger than this is left alone.
inline constexpr uint64_t kMaxLogFileBytes = 4 * 1024 * 1024;

// Appends one line (UTF-8, CR LF) to the file of the local day of `now_ms`, creating the folder
// and the file as needed. The file is replaced atomically with its old lines and the new one, so
// a reader or a crash never sees half a line. The user's profile folder is masked. False when
// the line was lost (empty folder, folder or file unwritable, file too large or not a file).
[[nodiscard]] bool AppendLogLine(const std::wstring& folder, int64_t now_ms, const std::wstring& message);

// Deletes the files of the daily form whose day (at local noon) lies more than 30 days before
// `now_ms`. Other names, and days the system cannot convert, are left alone. Returns how many
// files were deleted.
int PruneLogs(const std::wstring& folder, int64_t now_ms);

}  // namespace fg

#endif  // FINGRAIL_PLATFORM_LOG_FILES_H_
