#include "platform/log_files.h"

#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log_text.h"
#include "platform/utf.h"

namespace fg {

bool AppendLogLine(const std::wstring& folder, int64_t now_ms, const std::wstring& message) {
  if (folder.empty() || !CreateFolder(folder)) return false;
  const LocalTime now = LocalTimeOf(now_ms);
  const std::wstring path = JoinPath(folder, DailyLogName(now));
  std::string content;
  FileBytes existing = ReadWholeFile(path, kMaxLogFileBytes);
  if (existing.status == ReadStatus::kOk) {
    content = std::move(existing.bytes);
    // A file someone else cut short still gets our line on a line of its own.
    if (!content.empty() && content.back() != '\n') content += "\r\n";
  } else if (existing.status != ReadStatus::kNotFound) {
    return false;  // never replace what could not be read
  }
  content += WideToUtf8(ComposeLogLine(now, message, UserProfileFolder()));
  content += "\r\n";
  return WriteFileAtomically(path, content);
}

int PruneLogs(const std::wstring& folder, int64_t now_ms) {
  if (folder.empty()) return 0;
  return DeleteFilesIn(folder, [now_ms](const std::wstring& name) {
    const std::optional<LogDay> day = ParseDailyLogName(name);
    if (!day) return false;
    const std::optional<int64_t> noon = WallClockOfLocal(LocalTime{day->year, day->month, day->day, 12, 0, 0});
    // Days are bounded (years 1 to 9999), so the sum cannot overflow whatever the clock says.
    return noon && now_ms > *noon + kLogRetentionMs;
  });
}

}  // namespace fg
