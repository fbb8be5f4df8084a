// The spelling tables behind romaji and kana: one canonical romaji for every kana unit the user
// types, and the other spellings the common input methods also accept for some of them.
#ifndef FINGRAIL_PRACTICE_TEXT_ROMAJI_TABLE_H_
#define FINGRAIL_PRACTICE_TEXT_ROMAJI_TABLE_H_

#include <map>
#include <optional>
#include <span>
#include <string_view>

namespace fg {

struct RomajiRow {
  std::u16string_view kana;    // hiragana, one or two UTF-16 units; also a few punctuation marks
  std::u16string_view romaji;  // lower-case ASCII letters, or one ASCII mark or space
};

struct RomajiAlternativeRow {
  std::u16string_view canonical;
  std::u16string_view alternative;  // lower-case ASCII letters, or n'
};

// The 160 canonical rows in their fixed order. The small っ has no row: whether it doubles the
// next consonant depends on what follows, so the conversion handles it.
std::span<const RomajiRow> RomajiRows();

// The same rows keyed by kana. Built on first use; safe to call from any thread.
const std::map<std::u16string_view, std::u16string_view>& RomajiTable();

// The canonical romaji of one unit of hiragana (one or two UTF-16 units); nothing when the unit
// has no row.
std::optional<std::u16string_view> LookupRomaji(std::u16string_view kana);

// The 44 accepted alternatives in their fixed order; a canonical spelling may appear more than
// once (cha has tya and cya), and the order is the order in which spellings are offered.
std::span<const RomajiAlternativeRow> RomajiAlternativeRows();

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_TEXT_ROMAJI_TABLE_H_
