// Names found in the logs folder decide what pruning deletes, and log lines carry text from
// devices and files: any name and any text must be handled without a crash, only names of exactly
// the daily form may count as log files, and a composed line is always one masked line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/log_text.h"
#include "platform/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring name = fg::Utf8ToWide(bytes);
  if (const std::optional<fg::LogDay> day = fg::ParseDailyLogName(name)) {
    // A name counts only when it is exactly the name the day's file gets.
    if (fg::DailyLogName(fg::LocalTime{day->year, day->month, day->day, 12, 0, 0}) != name) std::abort();
    if (day->month < 1 || day->month > 12 || day->day < 1 || day->day > 31) std::abort();
  }

  // The first line of the input is a profile folder, the rest a message.
  const size_t cut = name.find(L'\n');
  const std::wstring profile = cut == std::wstring::npos ? std::wstring() : name.substr(0, cut);
  const std::wstring message = cut == std::wstring::npos ? name : name.substr(cut + 1);
  const std::wstring line = fg::ComposeLogLine(fg::LocalTime{2024, 1, 31, 23, 59, 0}, message, profile);
  for (const wchar_t c : line) {
    const unsigned u = static_cast<unsigned>(c);
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029) std::abort();
  }
  if (line.rfind(L"2024-01-31 23:59  ", 0) != 0) std::abort();
  // An empty profile masks nothing; the profile folder itself is always masked.
  if (profile.empty() && fg::MaskUserProfile(message, profile) != message) std::abort();
  if (!profile.empty() && fg::MaskUserProfile(profile, profile).rfind(fg::kUserProfileMask, 0) != 0) std::abort();
  // A short text is at most the first 12 bytes, converted, and the ellipsis.
  const std::string short_text = fg::WideToUtf8(fg::ShortText(bytes));
  const std::string limit = fg::WideToUtf8(fg::Utf8ToWide(bytes.substr(0, size < 13 ? size : 12)));
  if (short_text.size() > limit.size() + (size < 13 ? 0 : 3)) std::abort();
  return 0;
}
