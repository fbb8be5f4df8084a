// Conversions between the encodings at the program's edges: UTF-8 (database, files), UTF-16
// (Windows paths, window texts, practice texts) and wchar_t strings, whose width differs between
// Windows (16 bits) and the native test build (32 bits). Only this file knows that width.
#ifndef FINGRAIL_PLATFORM_UTF_H_
#define FINGRAIL_PLATFORM_UTF_H_

#include <string>
#include <string_view>

namespace fg {

// Malformed input never fails: each maximal ill-formed subsequence becomes U+FFFD, so text from
// devices and files always converts to something printable.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u16string WideToUtf16(std::wstring_view wide);
std::wstring Utf16ToWide(std::u16string_view utf16);

bool IsValidUtf8(std::string_view utf8);

// The halves of a UTF-16 surrogate pair (a UTF-16 wchar_t or char16_t).
constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The length of the longest prefix of `utf8` of at most `max_bytes` bytes that ends between two
// characters: a text cut there never ends in half a character. A malformed byte counts as one
// character of its own.
size_t Utf8CutLength(std::string_view utf8, size_t max_bytes);

}  // namespace fg

#endif  // FINGRAIL_PLATFORM_UTF_H_
