/*
 * Checks SplitSegments against a table of texts and their expected segments, comparing whole
 * vectors through TextSegment's defaulted equality, then checks that texts full of unmatched "["
 * or "|" still split in linear time. On a mismatch, Describe prints both vectors so the failure
 * message shows where the split went wrong.
 */
#include "practice/text/text_segments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fg {
namespace {

// Defaults to no reading and no phrase break, so most expected segments name only their surface.
TextSegment Seg(std::u16string surface, std::u16string reading = u"", bool break_before = false) {
  return TextSegment{std::move(surface), std::move(reading), break_before};
}

// Prints "/" before a segment that starts a phrase, then "<surface|reading>", leaving out
// "|reading" when it is empty, so an empty-reading ruby group prints like a plain segment.
std::string Describe(const std::vector<TextSegment>& segments) {
  std::u16string text;
  for (const TextSegment& segment : segments) {
    text += segment.break_before ? u"/" : u"";
    text += u"<" + segment.surface;
    if (!segment.reading.empty()) text += u"|" + segment.reading;
    text += u">";
  }
  std::string out;
  // Code units of 0x80 and above print as "?", so kana show as question marks while the segment
  // boundaries stay readable: "[字|]x" prints "<?><x>".
  for (const char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

TEST(SplitSegments, Cases) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<TextSegment> segments;
  };
  const Case cases[] = {
      {"empty text", u"", {}},
      {"ruby group then three characters", u"[漢字|かんじ]です。",
       {Seg(u"漢字", u"かんじ"), Seg(u"で"), Seg(u"す"), Seg(u"。")}},
      {"letters and digits run, blank, letter", u"ab3C9 x", {Seg(u"ab3C9"), Seg(u" "), Seg(u"x")}},
      {"empty surface is no ruby group", u"[|a]", {Seg(u"["), Seg(u"|"), Seg(u"a"), Seg(u"]")}},
      {"empty reading is still a group", u"[字|]x", {Seg(u"字"), Seg(u"x")}},
      {"reading keeps a second pipe", u"[字|か|な]", {Seg(u"字", u"か|な")}},
      {"no pipe before the bracket closes", u"[字]|x]", {Seg(u"["), Seg(u"字"), Seg(u"]"), Seg(u"|"), Seg(u"x"), Seg(u"]")}},
      {"never closed", u"[字|じ", {Seg(u"["), Seg(u"字"), Seg(u"|"), Seg(u"じ")}},
      {"a nested bracket spoils the outer group only", u"[a[字|じ]",
       {Seg(u"["), Seg(u"a"), Seg(u"字", u"じ")}},
      {"a phrase break inside the brackets spoils the group", u"[字\x1F|じ]",
       {Seg(u"["), Seg(u"字"), Seg(u"|", u"", true), Seg(u"じ"), Seg(u"]")}},
      {"phrase break marks the next segment only", u"あ\x1Fい う",
       {Seg(u"あ"), Seg(u"い", u"", true), Seg(u" "), Seg(u"う")}},
      {"phrase break before a ruby group", u"\x1F[字|じ]a", {Seg(u"字", u"じ", true), Seg(u"a")}},
      {"repeated breaks mark one segment", u"\x1F\x1F" u"ab", {Seg(u"ab", u"", true)}},
      {"a trailing break marks nothing", u"a\x1F", {Seg(u"a")}},
      {"only breaks", u"\x1F\x1F", {}},
      {"ASCII runs stop at non-ASCII letters", u"abcé1", {Seg(u"abc"), Seg(u"é"), Seg(u"1")}},
      {"runs stop at punctuation and brackets", u"a_b[c", {Seg(u"a"), Seg(u"_"), Seg(u"b"), Seg(u"["), Seg(u"c")}},
      {"a run inside a surface is not split", u"[AI|えーあい]に", {Seg(u"AI", u"えーあい"), Seg(u"に")}},
      {"a surrogate pair is one character", u"\U0001F3B5a", {Seg(u"\U0001F3B5"), Seg(u"a")}},
      {"a lone surrogate is a character of its own", std::u16string(u"\xD83Cx\xDC00"),
       {Seg(std::u16string(1, u'\xD83C')), Seg(u"x"), Seg(std::u16string(1, u'\xDC00'))}},
  };
  for (const Case& c : cases) {
    const std::vector<TextSegment> got = SplitSegments(c.text);
    EXPECT_EQ(got, c.segments) << c.what << ": got " << Describe(got) << ", want " << Describe(c.segments);
  }
}

TEST(SplitSegments, ManyUnmatchedBracketsStayLinear) {
  // Quadratic scanning would take many seconds here under the sanitizers.
  const std::u16string text(400000, u'[');
  // Each "[" meets the next "[" at once, so no group forms and all 400000 characters become
  // segments of their own.
  EXPECT_EQ(SplitSegments(text).size(), text.size());
  std::u16string pipes = u"[";
  pipes.append(400000, u'|');
  // The first "[" scans past every pipe and stops at the last "[", so it is a lone segment, each
  // of the 400000 pipes is one, and "[x|y]" is the one group: pipes.size() + 1 in all.
  const std::vector<TextSegment> segments = SplitSegments(pipes + u"[x|y]");
  ASSERT_EQ(segments.size(), pipes.size() + 1);
  EXPECT_EQ(segments.back(), Seg(u"x", u"y"));
}

}  // namespace
}  // namespace fg
