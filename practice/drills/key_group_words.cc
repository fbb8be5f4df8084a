/*
 * Builds word lists for key-group and weak-letter drills. A built-in word is kept when every
 * character is typeable on a key of the group. Short lists are topped up with random pseudo-words
 * from GroupLetterPool, and top-row or bottom-row lists are narrowed to words that touch that row.
 * Random draws happen only while topping up, so the number of real words that fit changes the
 * round's later draws.
 */
#include "practice/drills/key_group_words.h"

#include <unordered_set>
#include <string_view>

#include "practice/text/builtin_words.h"

namespace fg {
namespace {

// A character counts only if it is typeable and the layout places it on a key of the group.
bool TypeableInGroup(Typeability& typeable, KeyGroup group, wchar_t ch) {
  if (!typeable.IsTypeable(ch)) return false;
  const LayoutKey* key = typeable.KeyOf(ch);
  return key && InKeyGroup(group, *key);
}

bool TouchesRow(Typeability& typeable, const std::wstring& word, int row) {
  for (wchar_t ch : word) {
    const LayoutKey* key = typeable.KeyOf(ch);
    if (key && key->row == row) return true;
  }
  return false;
}

bool ContainsAny(const std::wstring& word, const std::wstring& letters) {
  return word.find_first_of(letters) != std::wstring::npos;
}

}  // namespace

// The top and bottom groups include the home row, so their words may mix home letters with letters
// of their own row.
bool InKeyGroup(KeyGroup group, const LayoutKey& key) {
  switch (group) {
    case KeyGroup::kGeneric:
      return true;
    case KeyGroup::kHome:
      return key.row == 1;
    case KeyGroup::kTopRow:
      return key.row == 0 || key.row == 1;
    case KeyGroup::kBottomRow:
      return key.row == 1 || key.row == 2;
    case KeyGroup::kLeft:
      return !key.right_hand;
    case KeyGroup::kRight:
      return key.right_hand;
  }
  return false;
}

std::wstring GroupLetterPool(Typeability& typeable, KeyGroup group, bool home_punctuation) {
  std::wstring pool;
  for (wchar_t ch = L'a'; ch <= L'z'; ++ch) {
    if (TypeableInGroup(typeable, group, ch)) pool += ch;
  }
  if (home_punctuation) {
    for (wchar_t ch : std::wstring_view(L",./;")) {
      if (TypeableInGroup(typeable, group, ch)) pool += ch;
    }
  }
  return pool;
}

std::vector<std::wstring> KeyGroupWords(Typeability& typeable, DrillRandom& random, KeyGroup group,
                                        bool home_punctuation) {
  std::vector<std::wstring> words;
  std::unordered_set<std::string_view> taken;
  for (std::string_view word : BuiltinWords()) {
    // A word repeated in the built-in list is taken once.
    if (!taken.insert(word).second) continue;
    std::wstring wide(word.begin(), word.end());
    bool keep = !wide.empty();
    for (wchar_t ch : wide) keep = keep && TypeableInGroup(typeable, group, ch);
    if (keep) words.push_back(std::move(wide));
  }
  if (words.size() < kMinGroupWords) {
    const std::wstring pool = GroupLetterPool(typeable, group, home_punctuation);
    if (!pool.empty()) {
      for (int i = 0; i < kPseudoWords; ++i) {
        // 2 plus an index below 4 gives 2 to 5 characters.
        const uint32_t length = 2 + random.UniformIndex(4);
        std::wstring pseudo;
        for (uint32_t j = 0; j < length; ++j) pseudo += pool[random.UniformIndex(static_cast<uint32_t>(pool.size()))];
        words.push_back(std::move(pseudo));
      }
    }
  }
  if (group == KeyGroup::kTopRow || group == KeyGroup::kBottomRow) {
    const int row = group == KeyGroup::kTopRow ? 0 : 2;
    std::vector<std::wstring> narrowed;
    for (const std::wstring& word : words) {
      if (TouchesRow(typeable, word, row)) narrowed.push_back(word);
    }
    // Narrowing is dropped when it leaves fewer than eight words, and the list then keeps words
    // that stay on the home row.
    if (narrowed.size() >= kMinGroupWords) words = std::move(narrowed);
  }
  return words;
}

std::vector<std::wstring> WeakLetterWords(Typeability& typeable, DrillRandom& random, const std::wstring& letters) {
  std::vector<std::wstring> words;
  for (std::wstring& word : KeyGroupWords(typeable, random, KeyGroup::kGeneric, false)) {
    if (ContainsAny(word, letters)) words.push_back(std::move(word));
  }
  // Even positions come from the weak letters and odd ones from the home row, so every pseudo-word
  // starts with a weak letter. Lengths run from 3 to 5; for example, the letters q and the home
  // row as can give qaqsq.
  if (words.size() < kMinGroupWords && !letters.empty()) {
    const std::wstring home = GroupLetterPool(typeable, KeyGroup::kHome, false);
    if (!home.empty()) {
      for (int i = 0; i < kPseudoWords; ++i) {
        const uint32_t length = 3 + random.UniformIndex(3);
        std::wstring pseudo;
        for (uint32_t j = 0; j < length; ++j) {
          const std::wstring& source = j % 2 == 0 ? letters : home;
          pseudo += source[random.UniformIndex(static_cast<uint32_t>(source.size()))];
        }
        words.push_back(std::move(pseudo));
      }
    }
  }
  return words;
}

}  // namespace fg
