#include "platform/utf.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TEST(Utf, RoundTripsEveryPlaneThroughEachForm) {
  const std::string text = "a\xC3\xA9\xE7\xB7\xB4\xE7\xBF\x92\xF0\x9F\x8E\xB9";  // aé練習🎹
  const std::u16string u16 = Utf8ToUtf16(text);
  EXPECT_EQ(u16, (std::u16string{u'a', u'\u00E9', u'\u7DF4', u'\u7FD2', 0xD83C, 0xDFB9}));
  EXPECT_EQ(Utf16ToUtf8(u16), text);
  EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
  EXPECT_EQ(Utf16ToWide(WideToUtf16(Utf8ToWide(text))), Utf8ToWide(text));
  EXPECT_TRUE(IsValidUtf8(text));
}

TEST(Utf, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string input;
    std::u16string expected;
  };
  const Case cases[] = {
      {"\x80", u"\uFFFD"},                         // lone continuation byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},               // overlong form
      {"\xE3\x81", u"\uFFFD"},                     // truncated at the end
      {"\xE3\x81x", u"\uFFFDx"},                   // truncated before an ASCII byte
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},     // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xFF", u"\uFFFD"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},  // NUL is a character like any other
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.input), c.expected) << ::testing::PrintToString(c.input);
    EXPECT_EQ(IsValidUtf8(c.input), c.input.size() == 3 && c.input[1] == '\0');
  }
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));  // a real U+FFFD is valid text
}

TEST(Utf, UnpairedSurrogatesInUtf16BecomeReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800}), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00, u'a'}), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83C, u'a'}), "\xEF\xBF\xBD" "a");
}

TEST(Utf, CutLengthNeverSplitsACharacter) {
  struct Case {
    std::string text;
    size_t max;
    size_t expected;
  };
  const Case cases[] = {
      {"abcdef", 4, 4},
      {"\xE3\x81\x82\xE3\x81\x84", 4, 3},   // two 3-byte characters: the second does not fit
      {"\xE3\x81\x82\xE3\x81\x84", 6, 6},
      {"ab\xF0\x9F\x98\x80", 5, 2},           // a 4-byte character needs all four
      {"\xFF\xFE" "ab", 1, 1},                // a malformed byte is a character of its own
      {"\xE3\x81", 1, 0},                       // half a character is one malformed unit
      {"", 3, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8CutLength(c.text, c.max), c.expected) << ::testing::PrintToString(c.text);
}

}  // namespace
}  // namespace fg
