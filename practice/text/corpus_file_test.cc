// The shipped corpus file: its digest check, the file reader, and the content the drills rely on.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/testing/scratch_folder.h"
#include "platform/testing/source_files.h"
#include "practice/text/corpus.h"
#include "practice/text/testing/shipped_corpus.h"
#include "practice/text/text_segments.h"

namespace fg {
namespace {

using testing::IsHiragana;
using testing::ShippedCorpus;
using testing::ShippedCorpusBytes;

// The real file must pass, and each change that keeps its size must fail on the digest alone.
TEST(VerifyCorpusBytes, AcceptsTheShippedFileAndNothingElse) {
  const std::string& real = ShippedCorpusBytes();
  ASSERT_FALSE(real.empty());
  EXPECT_TRUE(VerifyCorpusBytes(real));

  // XOR with 0x01 always changes the byte and keeps the size; for a 1000-byte file the positions
  // are 0, 500 and 999. The ASSERT above keeps real.size() - 1 from wrapping.
  for (const size_t at : {size_t{0}, real.size() / 2, real.size() - 1}) {
    std::string changed = real;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    EXPECT_FALSE(VerifyCorpusBytes(changed)) << "byte " << at;
  }
  // One byte short and one newline longer both stay under the size limit, so the digest comparison
  // is what refuses them.
  EXPECT_FALSE(VerifyCorpusBytes(real.substr(0, real.size() - 1)));
  EXPECT_FALSE(VerifyCorpusBytes(real + "\n"));
  // Zero bytes and limit + 1 bytes fail the size check before any hash is computed.
  EXPECT_FALSE(VerifyCorpusBytes(""));
  EXPECT_FALSE(VerifyCorpusBytes(std::string(kMaxCorpusFileBytes + 1, 'a')));
}

TEST(LoadCorpusFileAt, ReturnsOnlyAnIntactShippedFile) {
  const testing::ScratchFolder folder;
  const std::string& real = ShippedCorpusBytes();

  const std::wstring good = folder.File(kCorpusFileName);
  ASSERT_TRUE(testing::WriteTestFile(good, real));
  const std::optional<std::string> loaded = LoadCorpusFileAt(good);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, real);

  std::string changed = real;
  // Adding one to the byte a third of the way in keeps the size, so the refusal comes from the
  // digest check, not from the read.
  changed[changed.size() / 3] = static_cast<char>(changed[changed.size() / 3] + 1);
  const std::wstring one_byte_changed = folder.File(L"changed.fgc");
  ASSERT_TRUE(testing::WriteTestFile(one_byte_changed, changed));
  EXPECT_FALSE(LoadCorpusFileAt(one_byte_changed));

  const std::wstring empty = folder.File(L"empty.fgc");
  // Whatever the read reports for an empty file, VerifyCorpusBytes refuses zero bytes.
  ASSERT_TRUE(testing::WriteTestFile(empty, ""));
  EXPECT_FALSE(LoadCorpusFileAt(empty));

  // The shipped content padded past the limit: refused by size, whatever it holds.
  std::string oversized = real;
  oversized.resize(kMaxCorpusFileBytes + 1, '\n');
  const std::wstring too_large = folder.File(L"large.fgc");
  ASSERT_TRUE(testing::WriteTestFile(too_large, oversized));
  EXPECT_FALSE(LoadCorpusFileAt(too_large));

  // Neither a missing path nor a folder gives bytes to verify, so both must come back as nullopt.
  EXPECT_FALSE(LoadCorpusFileAt(folder.File(L"missing.fgc")));
  EXPECT_FALSE(LoadCorpusFileAt(folder.path()));  // a folder, not a file
}

// CorpusQuery's difficulty is an upper bound, so the counts nest: easy > 0 shows an easy entry,
// up_to_normal > easy a normal one, and the set total > up_to_normal a hard one.
TEST(ShippedCorpus, ParsesWithEnoughEntriesOfEveryDifficultyInEverySet) {
  const TextCorpus corpus(ShippedCorpus());
  ASSERT_FALSE(corpus.empty());
  const std::map<CorpusSet, size_t> minimums = {{CorpusSet::kEn, 300},      {CorpusSet::kJa, 500},
                                                {CorpusSet::kMixed, 300},   {CorpusSet::kHiragana, 300},
                                                {CorpusSet::kCode, 200}};
  for (const auto& [set, minimum] : minimums) {
    EXPECT_GE(CorpusCount(corpus, set), minimum) << CorpusSetKeyword(set);
    const size_t easy = CorpusQuery(corpus, set, "", Difficulty::kEasy).size();
    const size_t up_to_normal = CorpusQuery(corpus, set, "", Difficulty::kNormal).size();
    EXPECT_GT(easy, 0u) << CorpusSetKeyword(set);
    EXPECT_GT(up_to_normal, easy) << CorpusSetKeyword(set);
    EXPECT_GT(CorpusCount(corpus, set), up_to_normal) << CorpusSetKeyword(set);
  }
}

// What the drills take for granted about each set; a corpus edit that breaks it shows up here.
TEST(ShippedCorpus, EveryEntryFitsItsSet) {
  // Names and texts are kept across all sets, so a repeat is caught even between sets;
  // insert().second is false on a repeat.
  std::set<std::string> names;
  std::set<std::u16string> texts;
  for (const CorpusEntry& entry : ShippedCorpus()) {
    const std::string& name = entry.name;
    EXPECT_TRUE(names.insert(name).second) << "name repeated: " << name;
    EXPECT_TRUE(texts.insert(entry.text).second) << "text repeated: " << name;
    const std::u16string& text = entry.text;
    switch (entry.set) {
      case CorpusSet::kEn:
        EXPECT_EQ(text.find(u"  "), std::u16string::npos) << name;
        EXPECT_NE(text.front(), u' ') << name;
        EXPECT_EQ(text.back(), u'.') << name;
        break;
      case CorpusSet::kCode:
        for (const char16_t c : text) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << name;
        break;
      case CorpusSet::kHiragana:
        // Beyond hiragana the set may hold only ー, 、, 。 and the 0x1F phrase break: no kanji, no
        // ruby brackets, no katakana.
        for (const char16_t c : text) EXPECT_TRUE(IsHiragana(c) || c == u'ー' || c == u'、' || c == u'。' || c == u'\x1F') << name;
        break;
      case CorpusSet::kJa:
      case CorpusSet::kMixed:
        // Every bracket is part of a ruby group, and readings are hiragana.
        for (const TextSegment& segment : SplitSegments(text)) {
          // A bracket or bar left as a segment of its own is one that SplitSegments did not take
          // into a ruby group.
          EXPECT_TRUE(segment.surface != u"[" && segment.surface != u"]" && segment.surface != u"|") << name;
          for (const char16_t c : segment.reading) EXPECT_TRUE(IsHiragana(c) || c == u'ー') << name;
        }
        break;
    }
  }
}

}  // namespace
}  // namespace fg
