/*
 * Converts between UTF-8, UTF-16 and wchar_t strings by decoding the input into code points and
 * re-encoding them. Malformed input becomes U+FFFD instead of failing. wchar_t is handled as
 * UTF-16 where it is two bytes wide and as UTF-32 otherwise, chosen at compile time. IsValidUtf8
 * and Utf8CutLength use the same decoder, so they agree with conversion on where each character
 * ends.
 */
#include "platform/utf.h"

#include <cstdint>

namespace fg {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i` (advancing it) following the W3C/Unicode "maximal subpart"
// practice, so every byte of bad input is consumed exactly once.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  // Reads each char as unsigned, so bytes above 0x7F compare correctly whatever the signedness of
  // char.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b0 = byte(i++);
  if (b0 < 0x80) return b0;
  int need;
  char32_t cp;
  uint8_t lo = 0x80, hi = 0xBF;
  // Stray continuation bytes, C0, C1 and F5..FF never start a sequence; each becomes one U+FFFD
  // for that single byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1; cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2; cp = b0 & 0x0F;
    // Narrower ranges for the second byte reject overlong forms and values past U+10FFFF: after E0
    // it must be A0..BF, after F0 90..BF, and after F4 80..8F.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3; cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < need; ++k) {
    // On a missing or out-of-range continuation byte, i stays on that byte so it starts the next
    // decode. The bytes read so far form one U+FFFD, so E3 81 41 gives U+FFFD then 'A'.
    if (i >= s.size()) return kReplacement;
    const uint8_t b = byte(i);
    if (b < lo || b > hi) return kReplacement;
    // Only the first continuation byte has a narrowed range.
    lo = 0x80; hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Reached for every value from 0x10000 up, so callers pass at most U+10FFFF.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

template <typename Char>
void AppendUtf16(std::basic_string<Char>& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<Char>(cp);
  } else {
    // For example, U+1F600 becomes 0xF600, whose high unit is D800 + 0x3D = D83D and low unit DC00
    // + 0x200 = DE00.
    cp -= 0x10000;
    out += static_cast<Char>(0xD800 + (cp >> 10));
    out += static_cast<Char>(0xDC00 + (cp & 0x3FF));
  }
}

// Reads one code point from UTF-16 units; an unpaired surrogate becomes U+FFFD.
template <typename Char>
char32_t DecodeUtf16(std::basic_string_view<Char> s, size_t& i) {
  // The cast through char16_t reads each unit as its 16-bit value.
  const char32_t u = static_cast<char16_t>(s[i++]);
  if (u < 0xD800 || u > 0xDFFF) return u;
  // A lone low surrogate, or a high one at the end or not followed by a low one, gives U+FFFD and
  // consumes only itself. The next unit is then decoded on its own.
  if (u <= 0xDBFF && i < s.size()) {
    const char32_t v = static_cast<char16_t>(s[i]);
    if (v >= 0xDC00 && v <= 0xDFFF) {
      ++i;
      return 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
    }
  }
  return kReplacement;
}

constexpr bool kWide16 = sizeof(wchar_t) == 2;

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Every UTF-8 byte yields at most one UTF-16 unit, since four bytes make two units, so the input
  // length is enough.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) AppendUtf16(out, DecodeUtf8(utf8, i));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // A unit yields at most three bytes, and a surrogate pair yields four bytes for two units.
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size();) AppendUtf8(out, DecodeUtf16(utf16, i));
  return out;
}

std::wstring Utf8ToWide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = DecodeUtf8(utf8, i);
    if constexpr (kWide16) {
      AppendUtf16(out, cp);
    } else {
      out += static_cast<wchar_t>(cp);
    }
  }
  return out;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size() * 3);
  for (size_t i = 0; i < wide.size();) {
    if constexpr (kWide16) {
      AppendUtf8(out, DecodeUtf16(wide, i));
    } else {
      char32_t cp = static_cast<char32_t>(wide[i++]);
      // A 32-bit wchar_t can hold surrogates and values past U+10FFFF, which have no UTF-8 form,
      // so they become U+FFFD.
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
      AppendUtf8(out, cp);
    }
  }
  return out;
}

std::u16string WideToUtf16(std::wstring_view wide) {
  if constexpr (kWide16) {
    // Copied unit for unit, unpaired surrogates included.
    return std::u16string(wide.begin(), wide.end());
  } else {
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
      char32_t cp = static_cast<char32_t>(w);
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
      AppendUtf16(out, cp);
    }
    return out;
  }
}

std::wstring Utf16ToWide(std::u16string_view utf16) {
  if constexpr (kWide16) {
    return std::wstring(utf16.begin(), utf16.end());
  } else {
    std::wstring out;
    out.reserve(utf16.size());
    // Each decoded code point is one 32-bit unit.
    for (size_t i = 0; i < utf16.size();) out += static_cast<wchar_t>(DecodeUtf16(utf16, i));
    return out;
  }
}

bool IsValidUtf8(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const size_t start = i;
    if (DecodeUtf8(utf8, i) == kReplacement) {
      // A literal U+FFFD (EF BF BD) is valid; anything else that decodes to it was not.
      if (i - start != 3 || static_cast<uint8_t>(utf8[start]) != 0xEF) return false;
    }
  }
  return true;
}

// Byte length of the longest prefix of whole characters that fits in max_bytes, with each
// malformed piece counting as a character. For "aあいうえ" and 12, the character ends fall at 1, 4, 7,
// 10 and 13; 13 > 12 stops the loop, giving 10.
size_t Utf8CutLength(std::string_view utf8, size_t max_bytes) {
  size_t cut = 0;
  for (size_t i = 0; i < utf8.size();) {
    DecodeUtf8(utf8, i);
    if (i > max_bytes) break;
    cut = i;
  }
  return cut;
}

}  // namespace fg
