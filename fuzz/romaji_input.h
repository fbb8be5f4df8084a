// How the romaji fuzzer turns its bytes into UTF-16 text. Shared with the seed writer, so that the
// fuzzer's dictionary spells kana and letters in the bytes this decoding reads them from.
#ifndef FINGRAIL_FUZZ_ROMAJI_INPUT_H_
#define FINGRAIL_FUZZ_ROMAJI_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace fg::fuzzing {

// Raw 16-bit units seldom land on kana, so most inputs are read one byte per character from an
// alphabet dense in kana: bytes below 0xC0 are U+3041..U+3100 (all hiragana and katakana, ー and
// ・), the rest marks, letters, kanji and surrogates, paired and not.
inline constexpr char16_t kRomajiInputOthers[] = {
    u'！', u'？', u'\u3000', u'、', u'。', u'「', u'」', u'漢', u'字', 0xD83D, 0xDE00, 0xD800, 0xDC00,
    u'a',  u'i',  u'u',      u'e',  u'o',  u'n',  u'k',  u't',  u's',  u'x',    u'l',    u'y',   u'K',
    u'N',  u' ',  u'-',      u'!',  u'?',  u'ｋ', 0,     u'\r', u'\n', 0xFFFD,  0xFF5E,  u'ゝ',  u'ゞ',
    u'〜', 0x3099, 0x309B,   0x309C, u'ヵ', u'ヶ', u'ヷ', u'ヺ', u'ㇰ', u'ｶ',  u'ﾞ',   u'ｯ',   u'〆',
};
inline constexpr char16_t kRomajiInputKanaFirst = 0x3041;

// A first byte 0xFF reads the rest as little-endian 16-bit units instead.
inline std::u16string DecodeRomajiInput(const uint8_t* data, size_t size) {
  std::u16string text;
  if (size > 0 && data[0] == 0xFF) {
    for (size_t i = 1; i + 1 < size; i += 2) text += char16_t(data[i] | data[i + 1] << 8);
    return text;
  }
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    text += b < 0xC0 ? char16_t(kRomajiInputKanaFirst + b)
                     : kRomajiInputOthers[(b - 0xC0) % std::size(kRomajiInputOthers)];
  }
  return text;
}

// The one-byte-per-character spelling of `text`; none when a character has no byte of its own.
inline std::optional<std::string> EncodeRomajiInput(std::u16string_view text) {
  std::string bytes;
  for (const char16_t c : text) {
    if (c >= kRomajiInputKanaFirst && c < kRomajiInputKanaFirst + 0xC0) {
      bytes += static_cast<char>(c - kRomajiInputKanaFirst);
      continue;
    }
    size_t i = 0;
    while (i < std::size(kRomajiInputOthers) && kRomajiInputOthers[i] != c) ++i;
    if (i == std::size(kRomajiInputOthers)) return std::nullopt;
    bytes += static_cast<char>(0xC0 + i);
  }
  return bytes;
}

}  // namespace fg::fuzzing

#endif  // FINGRAIL_FUZZ_ROMAJI_INPUT_H_
