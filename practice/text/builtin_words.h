// A fixed list of 344 short lower-case English words for the key-group drills, in drill order.
#ifndef FINGRAIL_PRACTICE_TEXT_BUILTIN_WORDS_H_
#define FINGRAIL_PRACTICE_TEXT_BUILTIN_WORDS_H_

#include <span>
#include <string_view>

namespace fg {

// Seven words occur twice ("just", "over", "next", "never", "small", "paper", "text"); consumers
// drop repeats and keep the first occurrence, which leaves 337 words.
std::span<const std::string_view> BuiltinWords();

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_TEXT_BUILTIN_WORDS_H_
