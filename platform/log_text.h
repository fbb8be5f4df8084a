// The text side of the daily log files: how a line looks, what it must never show (the user's
// profile folder, raw control characters), the file names of the days, and the short form of long
// identifiers. Pure functions, so every rule is tested without files.
#ifndef FINGRAIL_PLATFORM_LOG_TEXT_H_
#define FINGRAIL_PLATFORM_LOG_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace fg {

inline constexpr wchar_t kUserProfileMask[] = L"%USERPROFILE%";

// "2024-01-31 23:59".
std::wstring FormatLocalMinute(const LocalTime& time);

// "2024-01-31.log": the file of that local day.
std::wstring DailyLogName(const LocalTime& day);

struct LogDay {
  int year = 0;
  int month = 0;
  int day = 0;
};

// The day of a name of exactly the daily form: four, two and two digits joined by '-', then
// ".log", naming a real calendar day. Anything else ("2024-01-05 copy.log", "2024-1-5.log",
// "2024-02-30.log") is no log file of ours and absent.
std::optional<LogDay> ParseDailyLogName(std::wstring_view name);

// Every occurrence of `profile` in `text` that stands as whole path components is replaced by
// "%USERPROFILE%". Letters are compared without case and '/' equals '\\', as Windows compares
// paths; a trailing separator of the profile is ignored. "C:\\Users\\taro" is found in
// "c:/users/TARO/x" but not in "C:\\Users\\taro2". An empty profile changes nothing.
std::wstring MaskUserProfile(std::wstring_view text, std::wstring_view profile);

// Control characters (C0, DEL, C1, and the Unicode line and paragraph separators) written as
// "\\x0A" or "\\u2028", so one message is always one line and no text can forge another line.
std::wstring EscapeControlCharacters(std::wstring_view text);

// The line as written to the file (without its line end): the local minute, two spaces, the
// message with the profile masked and control characters escaped.
std::wstring ComposeLogLine(const LocalTime& time, std::wstring_view message,
                            const std::optional<std::wstring>& profile);

// Texts of 13 bytes or more cut to at most their first 12 bytes, on a character boundary, with
// "…" appended; shorter texts unchanged. For hashes and identifiers in narrow columns.
std::wstring ShortText(std::string_view utf8);

}  // namespace fg

#endif  // FINGRAIL_PLATFORM_LOG_TEXT_H_
