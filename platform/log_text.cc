#include "platform/log_text.h"

#include <cwchar>

#include "platform/utf.h"

namespace fg {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Simple case folding for the scripts user names are written in; Windows compares file names
// with a table of the same kind. Scripts without case (kana, kanji) fold to themselves.
char32_t FoldCase(wchar_t wide) {
  const char32_t c = static_cast<char32_t>(wide);
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;  // Latin-1, without the multiplication sign
  if (c >= 0x100 && c <= 0x137) return c | 1;     // Latin Extended-A pairs: upper even, lower odd
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;  // Greek
  if (c >= 0x400 && c <= 0x40F) return c + 80;                 // Cyrillic
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;  // full-width Latin
  return c;
}

bool SamePathCharacter(wchar_t a, wchar_t b) {
  if (IsSeparator(a) || IsSeparator(b)) return IsSeparator(a) && IsSeparator(b);
  return FoldCase(a) == FoldCase(b);
}

// A character that would make the component next to it a longer one in the usual ASCII folder
// names ("taro2", "taro.old", "my-taro"). Other characters end a component as far as masking
// goes: separators, spaces, punctuation, and text in other scripts that runs on without a space
// ("C:\Users\taroに…"), so a path inside a Japanese sentence is still masked.
bool ContinuesComponent(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' ||
         c == L'_' || c == L'-' || c == L'~' || c == L'$';
}

bool MatchesAt(std::wstring_view text, size_t at, std::wstring_view profile) {
  if (text.size() - at < profile.size()) return false;
  for (size_t k = 0; k < profile.size(); ++k) {
    if (!SamePathCharacter(text[at + k], profile[k])) return false;
  }
  return true;
}

void AppendHex(std::wstring& out, const wchar_t* prefix, unsigned value, int digits) {
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"%ls%0*X", prefix, digits, value);
  out += buffer;
}

bool IsDigits(std::wstring_view text) {
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return !text.empty();
}

int Number(std::wstring_view digits) {
  int value = 0;
  for (const wchar_t c : digits) value = value * 10 + (c - L'0');
  return value;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::wstring FormatLocalMinute(const LocalTime& time) {
  wchar_t buffer[32];
  std::swprintf(buffer, 32, L"%04d-%02d-%02d %02d:%02d", time.year, time.month, time.day, time.hour, time.minute);
  return buffer;
}

std::wstring DailyLogName(const LocalTime& day) {
  wchar_t buffer[32];
  std::swprintf(buffer, 32, L"%04d-%02d-%02d.log", day.year, day.month, day.day);
  return buffer;
}

std::optional<LogDay> ParseDailyLogName(std::wstring_view name) {
  if (name.size() != 14 || name[4] != L'-' || name[7] != L'-' || name.substr(10) != L".log") return std::nullopt;
  const std::wstring_view year = name.substr(0, 4), month = name.substr(5, 2), day = name.substr(8, 2);
  if (!IsDigits(year) || !IsDigits(month) || !IsDigits(day)) return std::nullopt;
  LogDay result{Number(year), Number(month), Number(day)};
  if (result.year < 1 || result.month < 1 || result.month > 12 || result.day < 1 ||
      result.day > DaysInMonth(result.year, result.month)) {
    return std::nullopt;
  }
  return result;
}

std::wstring MaskUserProfile(std::wstring_view text, std::wstring_view profile) {
  while (profile.size() > 1 && IsSeparator(profile.back())) profile.remove_suffix(1);
  if (profile.empty()) return std::wstring(text);
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = i + profile.size();
    const bool whole = MatchesAt(text, i, profile) && (i == 0 || !ContinuesComponent(text[i - 1])) &&
                       (end == text.size() || !ContinuesComponent(text[end]));
    if (whole) {
      out += kUserProfileMask;
      i = end;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::wstring EscapeControlCharacters(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    const unsigned u = static_cast<unsigned>(c);
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F)) {
      AppendHex(out, L"\\x", u, 2);
    } else if (u == 0x2028 || u == 0x2029) {
      AppendHex(out, L"\\u", u, 4);
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring ComposeLogLine(const LocalTime& time, std::wstring_view message,
                            const std::optional<std::wstring>& profile) {
  // Only the message can hold a path: the time stamp is ours, and stays as written whatever the
  // profile variable says.
  const std::wstring masked = profile ? MaskUserProfile(message, *profile) : std::wstring(message);
  return FormatLocalMinute(time) + L"  " + EscapeControlCharacters(masked);
}

std::wstring ShortText(std::string_view utf8) {
  if (utf8.size() < 13) return Utf8ToWide(utf8);
  return Utf8ToWide(utf8.substr(0, Utf8CutLength(utf8, 12))) + L"…";
}

}  // namespace fg
