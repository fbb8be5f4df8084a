#include "practice/text/text_segments.h"

#include <optional>

#include "platform/utf.h"

namespace fg {
namespace {

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

struct RubyGroup {
  size_t pipe = 0;   // index of the first "|"
  size_t close = 0;  // index of the "]"
};

// The ruby group opened by the "[" at `open`, if it is one. The scan stops at the first "]", "["
// or U+001F, so each character is looked at by at most one such scan and a text full of
// unmatched brackets stays linear.
std::optional<RubyGroup> FindRubyGroup(std::u16string_view text, size_t open) {
  std::optional<size_t> pipe;
  for (size_t i = open + 1; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'[' || c == kPhraseBreak) return std::nullopt;
    if (c == u'|' && !pipe) pipe = i;
    if (c == u']') {
      if (!pipe || *pipe == open + 1) return std::nullopt;
      return RubyGroup{*pipe, i};
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<TextSegment> SplitSegments(std::u16string_view text) {
  std::vector<TextSegment> segments;
  bool break_pending = false;
  const auto emit = [&](std::u16string_view surface, std::u16string_view reading) {
    segments.push_back(TextSegment{std::u16string(surface), std::u16string(reading), break_pending});
    break_pending = false;
  };

  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == kPhraseBreak) {
      break_pending = true;
      ++i;
      continue;
    }
    if (c == u'[') {
      if (const std::optional<RubyGroup> group = FindRubyGroup(text, i)) {
        emit(text.substr(i + 1, group->pipe - i - 1), text.substr(group->pipe + 1, group->close - group->pipe - 1));
        i = group->close + 1;
        continue;
      }
    }
    size_t end = i + 1;
    if (IsAsciiAlnum(c)) {
      while (end < text.size() && IsAsciiAlnum(text[end])) ++end;
    } else if (IsHighSurrogate(c) && end < text.size() && IsLowSurrogate(text[end])) {
      ++end;
    }
    emit(text.substr(i, end - i), {});
    i = end;
  }
  return segments;
}

}  // namespace fg
