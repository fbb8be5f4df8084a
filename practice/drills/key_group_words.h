// Word lists for drills on a group of keys: the built-in words whose every character the stage
// lets the user type on keys of that group, topped up with pseudo-words when the group is too
// small for real words.
#ifndef FINGRAIL_PRACTICE_DRILLS_KEY_GROUP_WORDS_H_
#define FINGRAIL_PRACTICE_DRILLS_KEY_GROUP_WORDS_H_

#include <string>
#include <vector>

#include "keyboard/physical_layout.h"
#include "practice/drills/drill_context.h"

namespace fg {

enum class KeyGroup { kGeneric, kHome, kTopRow, kBottomRow, kLeft, kRight };

bool InKeyGroup(KeyGroup group, const LayoutKey& key);

// Fewer real words than this and the list is topped up or a narrowing is given up.
inline constexpr size_t kMinGroupWords = 8;
inline constexpr int kPseudoWords = 40;

// The letters 'a'..'z' that are typeable on keys of the group, in alphabetical order; with
// `home_punctuation` also those of ",", ".", "/", ";".
std::wstring GroupLetterPool(Typeability& typeable, KeyGroup group, bool home_punctuation);

// The built-in words typeable on the group, each once, in list order; when fewer than eight,
// followed by 40 pseudo-words of 2 to 5 letters drawn from the group's letter pool. The top and
// bottom rows prefer words that touch their own row. May be empty.
std::vector<std::wstring> KeyGroupWords(Typeability& typeable, DrillRandom& random, KeyGroup group,
                                        bool home_punctuation);

// Words for the weak-letter drill: the built-in words holding one of `letters`, topped up with
// pseudo-words alternating between them and home-row letters. May be empty.
std::vector<std::wstring> WeakLetterWords(Typeability& typeable, DrillRandom& random, const std::wstring& letters);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_DRILLS_KEY_GROUP_WORDS_H_
