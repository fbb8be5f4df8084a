// Practice texts come from the corpus file, so their markup may be anything. The first byte picks
// how the rest becomes UTF-16: decoded from UTF-8 (reaches brackets and kana easily) or taken as
// raw 16-bit units (reaches lone surrogates).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf.h"
#include "practice/text/text_segments.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::u16string TextFrom(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  if (data[0] & 1) {
    return fg::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  std::u16string text;
  for (size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = TextFrom(data, size);
  const std::vector<fg::TextSegment> segments = fg::SplitSegments(text);

  std::u16string without_breaks;
  size_t break_marks = 0;
  for (const char16_t c : text) {
    if (c == fg::kPhraseBreak) {
      ++break_marks;
    } else {
      without_breaks += c;
    }
  }
  std::u16string surfaces;
  size_t units = 0;
  size_t breaks = 0;
  for (const fg::TextSegment& segment : segments) {
    Check(!segment.surface.empty());
    Check(segment.surface.find(fg::kPhraseBreak) == std::u16string::npos);
    Check(segment.reading.find(fg::kPhraseBreak) == std::u16string::npos);
    surfaces += segment.surface;
    units += segment.surface.size() + segment.reading.size();
    breaks += segment.break_before;
  }
  Check(surfaces.size() <= text.size());
  Check(units <= text.size());
  Check(breaks <= break_marks);
  if (!segments.empty() && text.front() == fg::kPhraseBreak) Check(segments.front().break_before);
  // Without ruby markup the segments are the text itself, cut into pieces.
  if (text.find(u'[') == std::u16string::npos) {
    Check(surfaces == without_breaks);
    for (const fg::TextSegment& segment : segments) Check(segment.reading.empty());
  }
  Check(fg::SplitSegments(text) == segments);
  return 0;
}
