// Japanese practice texts carry their readings inline: "[漢字|かんじ]" is a ruby group, U+001F
// marks where a new phrase starts. SplitSegments turns such a text into the units the practice
// shows and judges one at a time.
#ifndef FINGRAIL_PRACTICE_TEXT_TEXT_SEGMENTS_H_
#define FINGRAIL_PRACTICE_TEXT_TEXT_SEGMENTS_H_

#include <string>
#include <string_view>
#include <vector>

namespace fg {

inline constexpr char16_t kPhraseBreak = u'\x1F';

struct TextSegment {
  std::u16string surface;  // never empty
  std::u16string reading;  // empty unless the segment came from a ruby group (and may be empty then)
  bool break_before = false;

  bool operator==(const TextSegment&) const = default;
};

// Scans the text once, from the start:
// - U+001F makes no segment; the next segment produced starts a new phrase.
// - "[surface|reading]" is one segment when the first "|" comes before the first "]", the surface
//   is non-empty and nothing between the brackets is U+001F or another "[". Otherwise the "[" is
//   an ordinary character.
// - A run of ASCII letters and digits is one segment.
// - Any other character is a segment of its own; a surrogate pair is one character.
std::vector<TextSegment> SplitSegments(std::u16string_view text);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_TEXT_TEXT_SEGMENTS_H_
