// What can be checked by machine about the shipped practice texts: the characters each set may
// use, the ruby form, where phrases break, loanwords spelled in hiragana, repeats and near
// repeats, and how much of a set one tag or one sentence ending may take. How the sentences read
// is left to a reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/source_files.h"
#include "platform/utf.h"
#include "practice/text/corpus.h"
#include "practice/text/testing/shipped_corpus.h"
#include "practice/text/text_segments.h"

namespace fg {
namespace {

using testing::IsHiragana;
using testing::ShippedCorpus;

constexpr char16_t kBreak = u'\x1F';
// Phrases longer than this read as a run-on line; a long clause needs its comma.
constexpr size_t kLongestPhrase = 32;
// No tag may take more than a fifth of a set, and no sentence ending more than this share, so a
// set cannot slide back into one kind of sentence.
constexpr double kTagShareCap = 0.20;
constexpr double kEndingShareCap = 0.15;

std::vector<const CorpusEntry*> EntriesOf(CorpusSet set) {
  std::vector<const CorpusEntry*> entries;
  for (const CorpusEntry& entry : ShippedCorpus()) {
    if (entry.set == set) entries.push_back(&entry);
  }
  return entries;
}

bool IsJapaneseSet(CorpusSet set) {
  return set == CorpusSet::kJa || set == CorpusSet::kMixed || set == CorpusSet::kHiragana;
}

bool IsKatakana(char16_t c) { return c >= u'\u30A1' && c <= u'\u30FA'; }
bool IsKanji(char16_t c) { return (c >= u'\u4E00' && c <= u'\u9FFF') || c == u'々'; }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsIn(char16_t c, std::u16string_view set) { return set.find(c) != std::u16string_view::npos; }

std::string Utf8(std::u16string_view text) { return Utf16ToUtf8(text); }

// The text as it is shown: ruby surfaces without their readings, no break marks.
std::u16string Surface(std::u16string_view text) {
  std::u16string surface;
  for (const TextSegment& segment : SplitSegments(text)) surface += segment.surface;
  return surface;
}

// The characters a set may show outside ruby groups. Kanji stand only in ruby groups, so every
// one of them carries its reading.
bool Allowed(CorpusSet set, char16_t c) {
  constexpr std::u16string_view kJapaneseMarks = u"、。！？「」";
  switch (set) {
    case CorpusSet::kHiragana:
      return IsHiragana(c) || IsIn(c, kJapaneseMarks);
    case CorpusSet::kJa:
      return IsHiragana(c) || IsKatakana(c) || IsIn(c, kJapaneseMarks) || IsIn(c, u"ー・") || IsAsciiDigit(c) ||
             c == u'%';
    case CorpusSet::kMixed:
      // Latin letters, digits and the ASCII marks of identifiers, commands and file names; the
      // ruby brackets only as ruby.
      return IsHiragana(c) || IsKatakana(c) || IsIn(c, kJapaneseMarks) || IsIn(c, u"ー・") ||
             (c >= 0x20 && c < 0x7F && !IsIn(c, u"[]|"));
    case CorpusSet::kEn:
    case CorpusSet::kCode:
      return c >= 0x20 && c < 0x7F;
  }
  return false;
}

TEST(ShippedCorpusText, UsesOnlyTheCharactersOfItsSetAndRubyOnKanji) {
  for (const CorpusEntry& entry : ShippedCorpus()) {
    SCOPED_TRACE(entry.name);
    if (!IsJapaneseSet(entry.set)) {
      for (const char16_t c : entry.text) EXPECT_TRUE(Allowed(entry.set, c)) << "U+" << std::hex << int(c);
      continue;
    }
    for (const TextSegment& segment : SplitSegments(entry.text)) {
      if (segment.reading.empty()) {
        for (const char16_t c : segment.surface) {
          EXPECT_TRUE(Allowed(entry.set, c)) << Utf8(segment.surface);
        }
        continue;
      }
      EXPECT_NE(entry.set, CorpusSet::kHiragana);
      // A ruby group stands over kanji only, with a reading in hiragana of a believable length.
      EXPECT_TRUE(std::all_of(segment.surface.begin(), segment.surface.end(), IsKanji)) << Utf8(segment.surface);
      EXPECT_TRUE(std::all_of(segment.reading.begin(), segment.reading.end(), IsHiragana)) << Utf8(segment.reading);
      EXPECT_LE(segment.reading.size(), 5 * segment.surface.size()) << Utf8(segment.reading);
    }
  }
}

// A phrase starts after every 、, after every 。！？ that has more text after it (not a closing
// bracket or another mark of the same sentence end), and between two quotes, and nowhere else.
TEST(ShippedCorpusText, BreaksPhrasesByOneRule) {
  for (const CorpusEntry& entry : ShippedCorpus()) {
    if (!IsJapaneseSet(entry.set)) continue;
    SCOPED_TRACE(entry.name);
    const std::u16string& text = entry.text;
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.front(), kBreak);
    EXPECT_NE(text.back(), kBreak);
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      const char16_t c = text[i];
      const char16_t next = text[i + 1];
      if (c == kBreak) {
        const char16_t before = i > 0 ? text[i - 1] : char16_t{0};
        EXPECT_TRUE(before == u'、' || IsIn(before, u"。！？") || (before == u'」' && next == u'「'))
            << "a break after " << Utf8(std::u16string(1, before)) << " at " << i;
        EXPECT_NE(next, kBreak);
        continue;
      }
      const bool must_break =
          c == u'、' || (IsIn(c, u"。！？") && !IsIn(next, u"。！？」")) || (c == u'」' && next == u'「');
      if (must_break) {
        EXPECT_EQ(next, kBreak) << "no break after " << Utf8(std::u16string(1, c)) << " at " << i;
      }
    }
    size_t start = 0;
    while (start <= text.size()) {
      const size_t end = std::min(text.find(kBreak, start), text.size());
      const std::u16string phrase = Surface(std::u16string_view(text).substr(start, end - start));
      EXPECT_LE(phrase.size(), kLongestPhrase) << Utf8(phrase);
      start = end + 1;
    }
  }
}

// Loanwords are katakana; spelled in hiragana they teach the wrong word. Native words stand in
// the hiragana set, which never needs the long-vowel mark.
TEST(ShippedCorpusText, SpellsNoLoanwordInHiragana) {
  const std::u16string_view loanwords[] = {
      u"ぎたー",     u"まふらー", u"ちぇーん", u"ちゃーはん", u"ぱんや",   u"ばすてい", u"とまと", u"ちゅうりっぷ",
      u"ぐらうんど", u"かめら",   u"てれび",   u"ぱそこん",   u"しゃぼん", u"ばなな",   u"ぴあの", u"ほてる",
      u"れすとらん", u"らじお",   u"ぺんぎん", u"らいおん",   u"こっぷ",   u"ばけつ",   u"ずぼん", u"てにす",
      u"べんち",     u"のーと",   u"めーる",   u"こーひー",   u"けーき",   u"じゅーす", u"ぼーる", u"すーぱー",
  };
  for (const CorpusEntry& entry : ShippedCorpus()) {
    if (!IsJapaneseSet(entry.set)) continue;
    const std::u16string surface = Surface(entry.text);
    for (const std::u16string_view word : loanwords) {
      EXPECT_EQ(surface.find(word), std::u16string::npos) << entry.name << ": " << Utf8(word);
    }
    if (entry.set == CorpusSet::kHiragana) {
      EXPECT_EQ(surface.find(u'ー'), std::u16string::npos) << entry.name;
    }
  }
}

// The text without marks, spaces and case: what a repeat would share.
std::u16string Comparable(const CorpusEntry& entry) {
  std::u16string comparable;
  for (char16_t c : IsJapaneseSet(entry.set) ? Surface(entry.text) : entry.text) {
    if (IsIn(c, u"、。！？「」 ,.!?;:'\"")) continue;
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    comparable += c;
  }
  return comparable;
}

// Edit distance when it is at most `limit`, else limit + 1; only the band around the diagonal
// that can stay within the limit is computed.
size_t BoundedEditDistance(std::u16string_view a, std::u16string_view b, size_t limit) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > limit) return limit + 1;
  const size_t over = limit + 1;
  std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    const size_t from = i > limit ? i - limit : 1;
    const size_t to = std::min(b.size(), i + limit);
    current.assign(b.size() + 1, over);
    current[0] = i;
    size_t best = from == 1 ? current[0] : over;
    for (size_t j = from; j <= to; ++j) {
      const size_t substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({substitute, previous[j] + 1, current[j - 1] + 1, over});
      best = std::min(best, current[j]);
    }
    if (best > limit) return over;
    std::swap(previous, current);
  }
  return std::min(previous[b.size()], over);
}

TEST(BoundedEditDistance, CountsEditsUpToTheLimit) {
  EXPECT_EQ(BoundedEditDistance(u"", u"", 1), 0u);
  EXPECT_EQ(BoundedEditDistance(u"かき", u"かき", 1), 0u);
  EXPECT_EQ(BoundedEditDistance(u"かき", u"かぎ", 1), 1u);
  EXPECT_EQ(BoundedEditDistance(u"あいうえお", u"いうえおか", 2), 2u);
  EXPECT_EQ(BoundedEditDistance(u"あいうえお", u"いうえおか", 1), 2u);  // over the limit
  EXPECT_EQ(BoundedEditDistance(u"abc", u"abcdef", 2), 3u);
  EXPECT_EQ(BoundedEditDistance(u"kitten", u"sitting", 3), 3u);
}

// Two entries of a set may not be the same sentence, nor the same with a word or two changed:
// at most one edit in ten characters (and one in any text) is a repeat.
TEST(ShippedCorpusText, HasNoRepeatsOrNearRepeatsInASet) {
  for (const CorpusSet set :
       {CorpusSet::kEn, CorpusSet::kJa, CorpusSet::kMixed, CorpusSet::kHiragana, CorpusSet::kCode}) {
    const std::vector<const CorpusEntry*> entries = EntriesOf(set);
    std::vector<std::u16string> texts;
    for (const CorpusEntry* entry : entries) texts.push_back(Comparable(*entry));
    for (size_t i = 0; i < texts.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        const size_t limit = std::max<size_t>(1, std::min(texts[i].size(), texts[j].size()) / 10);
        EXPECT_GT(BoundedEditDistance(texts[i], texts[j], limit), limit)
            << entries[j]->name << " and " << entries[i]->name;
      }
    }
  }
}

// How a sentence ends: its last word in English, its last four characters in Japanese (ました。,
// ください。 and the like).
std::u16string Ending(const CorpusEntry& entry) {
  if (entry.set == CorpusSet::kEn) {
    std::u16string_view text = entry.text;
    while (!text.empty() && IsIn(text.back(), u".!?")) text.remove_suffix(1);
    const size_t space = text.rfind(u' ');
    return std::u16string(space == std::u16string_view::npos ? text : text.substr(space + 1));
  }
  const std::u16string surface = Surface(entry.text);
  return surface.substr(surface.size() - std::min<size_t>(4, surface.size()));
}

TEST(ShippedCorpusText, NoTagOrEndingTakesOverASet) {
  for (const CorpusSet set : {CorpusSet::kEn, CorpusSet::kJa, CorpusSet::kMixed, CorpusSet::kHiragana}) {
    SCOPED_TRACE(std::string(CorpusSetKeyword(set)));
    const std::vector<const CorpusEntry*> entries = EntriesOf(set);
    ASSERT_FALSE(entries.empty());
    std::map<std::string, size_t> tags;
    std::map<std::u16string, size_t> endings;
    for (const CorpusEntry* entry : entries) {
      ++tags[entry->tag];
      ++endings[Ending(*entry)];
    }
    const double total = static_cast<double>(entries.size());
    for (const auto& [tag, count] : tags) EXPECT_LE(count / total, kTagShareCap) << tag;
    for (const auto& [ending, count] : endings) EXPECT_LE(count / total, kEndingShareCap) << Utf8(ending);
  }
}

}  // namespace
}  // namespace fg
