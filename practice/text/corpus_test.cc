/*
 * Tests the corpus parser, its keyword tables, queries and the process-wide loader. ParseCorpus
 * takes a whole file's bytes and needs the exact header line. It turns each non-empty line of set,
 * name, tag, difficulty and text, split by TABs, into an entry, and refuses the whole file on any
 * fault. A TextCorpus holds those entries: CorpusQuery filters them by set, exact tag and highest
 * difficulty in file order, and CorpusCount counts them per set. TextCorpus::Load builds a corpus
 * from a loader's bytes and is empty on any failure, while TextCorpus::Get loads through the
 * installed loader once per process.
 */
#include "practice/text/corpus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fg {
namespace {

using namespace std::string_literals;

// Carries its line end, so a data line appended to it starts a line of its own.
constexpr char kHeader[] = "fingrail-corpus 1\n";

// Keeps the order it is given, so comparing the names also checks file order.
std::vector<std::string> Names(const std::vector<const CorpusEntry*>& entries) {
  std::vector<std::string> names;
  for (const CorpusEntry* entry : entries) names.push_back(entry->name);
  return names;
}

// The ja line's escaped bytes are UTF-8; the parser converts them to UTF-16 and keeps the ruby
// brackets and the 0x1F break as they are. The code line has no final "\n".
TEST(ParseCorpus, ReadsEveryColumnOfEveryLine) {
  const auto entries = ParseCorpus(
      "fingrail-corpus 1\n"
      "en\tn1\tdaily\teasy\tThe cat sleeps.\n"
      "ja\tn2\twork\tnormal\t[\xE6\xBC\xA2\xE5\xAD\x97|\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98]\x1F\xE3\x81\xA7\xE3\x81\x99\n"
      "code\tn3\tc\thard\tint main() { return 0; }");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].set, CorpusSet::kEn);
  EXPECT_EQ((*entries)[0].name, "n1");
  EXPECT_EQ((*entries)[0].tag, "daily");
  EXPECT_EQ((*entries)[0].difficulty, Difficulty::kEasy);
  EXPECT_EQ((*entries)[0].text, u"The cat sleeps.");
  EXPECT_EQ((*entries)[1].set, CorpusSet::kJa);
  EXPECT_EQ((*entries)[1].difficulty, Difficulty::kNormal);
  EXPECT_EQ((*entries)[1].text, u"[漢字|かんじ]\x1Fです");
  // The last line needs no line end.
  EXPECT_EQ((*entries)[2].set, CorpusSet::kCode);
  EXPECT_EQ((*entries)[2].difficulty, Difficulty::kHard);
  EXPECT_EQ((*entries)[2].text, u"int main() { return 0; }");
}

// Each keyword is checked both ways: parsed into its value, and given back by CorpusSetKeyword or
// DifficultyKeyword.
TEST(ParseCorpus, EveryKeywordMapsToItsValue) {
  const std::pair<const char*, CorpusSet> sets[] = {{"en", CorpusSet::kEn},
                                                    {"ja", CorpusSet::kJa},
                                                    {"mixed", CorpusSet::kMixed},
                                                    {"hiragana", CorpusSet::kHiragana},
                                                    {"code", CorpusSet::kCode}};
  for (const auto& [keyword, set] : sets) {
    // Wrapping the keyword in std::string is needed because kHeader plus a const char* would add
    // two pointers.
    const auto entries = ParseCorpus(kHeader + std::string(keyword) + "\tn\tt\thard\tx\n");
    ASSERT_TRUE(entries) << keyword;
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].set, set) << keyword;
    EXPECT_EQ(CorpusSetKeyword(set), keyword);
  }
  const std::pair<const char*, Difficulty> difficulties[] = {
      {"easy", Difficulty::kEasy}, {"normal", Difficulty::kNormal}, {"hard", Difficulty::kHard}};
  for (const auto& [keyword, difficulty] : difficulties) {
    // The s suffix makes the first operand a std::string, so the chain of + builds a string.
    const auto entries = ParseCorpus(kHeader + "en\tn\tt\t"s + keyword + "\tx\n");
    ASSERT_TRUE(entries) << keyword;
    EXPECT_EQ((*entries)[0].difficulty, difficulty) << keyword;
    EXPECT_EQ(DifficultyKeyword(difficulty), keyword);
  }
}

TEST(ParseCorpus, AcceptedShapes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::u16string> texts;
  };
  // A header without "\n" leaves nothing after NextLine, so no data line is read. "\r\n" loses its
  // one CR and becomes an empty line, which is skipped. Only four TABs split columns, so later
  // TABs stay in the text. A character outside the basic plane becomes a surrogate pair.
  const Case cases[] = {
      {"CR LF throughout, header included", "fingrail-corpus 1\r\nen\ta\tb\teasy\tOne.\r\nen\ta\tb\teasy\tTwo.\r\n",
       {u"One.", u"Two."}},
      {"header only", "fingrail-corpus 1", {}},
      {"header with its line end only", "fingrail-corpus 1\n", {}},
      {"header followed by empty lines", "fingrail-corpus 1\n\n\r\n\n", {}},
      {"empty lines between entries", "fingrail-corpus 1\n\nen\ta\tb\teasy\tOne.\n\r\n\nen\ta\tb\teasy\tTwo.",
       {u"One.", u"Two."}},
      {"TABs after the fourth stay in the text", "fingrail-corpus 1\nen\ta\tb\teasy\tx\ty\t\tz\n", {u"x\ty\t\tz"}},
      {"text may start and end with a TAB", "fingrail-corpus 1\nen\ta\tb\teasy\t\tx\t\n", {u"\tx\t"}},
      {"only one CR is removed from a blank line", "fingrail-corpus 1\n\r\n", {}},
      {"characters beyond the basic plane", "fingrail-corpus 1\nja\ta\tb\teasy\t\xF0\x9F\x8E\xB5\n", {u"\U0001F3B5"}},
  };
  for (const Case& c : cases) {
    const auto entries = ParseCorpus(c.bytes);
    ASSERT_TRUE(entries) << c.what;
    std::vector<std::u16string> texts;
    for (const CorpusEntry& entry : *entries) texts.push_back(entry.text);
    EXPECT_EQ(texts, c.texts) << c.what;
  }
}

TEST(ParseCorpus, AnyFaultRejectsTheWholeFile) {
  const std::string good = "en\ta\tb\teasy\tGood.\n";
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Two CRs leave "fingrail-corpus 1\r" after the one CR is stripped, which is not the header.
  // "x\r\r\n" leaves a CR inside the text, and HasControl refuses it. "\t\r\n" leaves an empty
  // text. The NUL case needs the s suffix so that the 0 byte stays in the string. The 0x1F byte is
  // allowed in a text but not in a name.
  const Case cases[] = {
      {"empty input", ""},
      {"no header", good},
      {"header with a different version", "fingrail-corpus 2\n" + good},
      {"header with trailing blank", "fingrail-corpus 1 \n" + good},
      {"header with two CRs", "fingrail-corpus 1\r\r\n" + good},
      {"header with a byte order mark", "\xEF\xBB\xBF" "fingrail-corpus 1\n" + good},
      {"header in upper case", "FINGRAIL-CORPUS 1\n" + good},
      {"empty line before the header", "\nfingrail-corpus 1\n" + good},
      {"three TABs", kHeader + good + "en\ta\tb\teasy\n"},
      {"no TAB", kHeader + good + "hello\n"},
      {"a line of blanks", kHeader + good + "   \n"},
      {"unknown set", kHeader + good + "english\ta\tb\teasy\tx\n"},
      {"set with different case", kHeader + good + "EN\ta\tb\teasy\tx\n"},
      {"set with a blank", kHeader + good + "en \ta\tb\teasy\tx\n"},
      {"empty set", kHeader + good + "\ta\tb\teasy\tx\n"s},
      {"unknown difficulty", kHeader + good + "en\ta\tb\tmedium\tx\n"},
      {"difficulty with different case", kHeader + good + "en\ta\tb\tEasy\tx\n"},
      {"difficulty as a number", kHeader + good + "en\ta\tb\t0\tx\n"},
      {"empty name", kHeader + good + "en\t\tb\teasy\tx\n"},
      {"empty tag", kHeader + good + "en\ta\t\teasy\tx\n"},
      {"empty text", kHeader + good + "en\ta\tb\teasy\t\n"},
      {"empty text before CR", kHeader + good + "en\ta\tb\teasy\t\r\n"},
      {"bad line first, good ones after", kHeader + "en\ta\tb\twhat\tx\n"s + good + good},
      {"malformed UTF-8 in the text", kHeader + good + "ja\ta\tb\teasy\t\xE3\x81\n"},
      {"malformed UTF-8 in the name", kHeader + good + "ja\t\xFF\tb\teasy\tx\n"},
      {"malformed UTF-8 in the tag", kHeader + good + "ja\ta\t\xC0\xAF\teasy\tx\n"},
      {"encoded surrogate in the text", kHeader + good + "ja\ta\tb\teasy\t\xED\xA0\x80\n"},
      {"CR left inside the text", kHeader + good + "en\ta\tb\teasy\tx\r\r\n"},
      {"NUL in the text", kHeader + good + "en\ta\tb\teasy\tx\0y\n"s},
      {"control character in the name", kHeader + good + "en\ta\x1F\tb\teasy\tx\n"},
      {"DEL in the tag", kHeader + good + "en\ta\tb\x7F\teasy\tx\n"},
  };
  // A bad line anywhere, even before good ones, makes ParseCorpus return nullopt for the whole
  // file rather than skip the line.
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseCorpus(c.bytes)) << c.what;
  }
  // The good line alone is accepted, so the rejections above come from the fault.
  EXPECT_TRUE(ParseCorpus(kHeader + good));
}

// The lines are not in difficulty order, so the queries show file order. "Work" differs from
// "work" only in case. The constructor dereferences the parse result, so this text must keep
// parsing.
class CorpusQueryTest : public ::testing::Test {
 protected:
  CorpusQueryTest()
      : corpus_(*ParseCorpus(
            "fingrail-corpus 1\n"
            "en\te-hard\tdaily\thard\tx\n"
            "en\te-easy\tdaily\teasy\tx\n"
            "ja\tj-easy\tdaily\teasy\tx\n"
            "en\te-normal\twork\tnormal\tx\n"
            "en\te-easy2\twork\teasy\tx\n"
            "en\te-case\tWork\teasy\tx\n")) {}
  TextCorpus corpus_;
};

// The difficulty is a maximum: kNormal returns easy and normal entries, and kHard returns all of
// them. An empty tag matches every tag. "wor" shows that a prefix does not match, and e-case is
// left out of "work" because tags compare by case.
TEST_F(CorpusQueryTest, FiltersBySetDifficultyAndTagInFileOrder) {
  struct Case {
    CorpusSet set;
    std::string tag;
    Difficulty max;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {CorpusSet::kEn, "", Difficulty::kNormal, {"e-easy", "e-normal", "e-easy2", "e-case"}},
      {CorpusSet::kEn, "", Difficulty::kEasy, {"e-easy", "e-easy2", "e-case"}},
      {CorpusSet::kEn, "", Difficulty::kHard, {"e-hard", "e-easy", "e-normal", "e-easy2", "e-case"}},
      {CorpusSet::kEn, "work", Difficulty::kHard, {"e-normal", "e-easy2"}},  // tags match byte for byte
      {CorpusSet::kEn, "wor", Difficulty::kHard, {}},
      {CorpusSet::kJa, "", Difficulty::kEasy, {"j-easy"}},
      {CorpusSet::kJa, "work", Difficulty::kHard, {}},
      {CorpusSet::kCode, "", Difficulty::kHard, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(CorpusQuery(corpus_, c.set, c.tag, c.max)), c.names)
        << CorpusSetKeyword(c.set) << " '" << c.tag << "' " << DifficultyKeyword(c.max);
  }
}

// CorpusQuery returns pointers into entries(). Index 2 is j-easy, the third data line. CorpusCount
// ignores tag and difficulty: all five en lines count.
TEST_F(CorpusQueryTest, PointsIntoTheCorpusAndCountsPerSet) {
  const auto found = CorpusQuery(corpus_, CorpusSet::kJa, "", Difficulty::kHard);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], &corpus_.entries()[2]);
  EXPECT_EQ(CorpusCount(corpus_, CorpusSet::kEn), 5u);
  EXPECT_EQ(CorpusCount(corpus_, CorpusSet::kJa), 1u);
  EXPECT_EQ(CorpusCount(corpus_, CorpusSet::kHiragana), 0u);
  // A default TextCorpus has no entries.
  EXPECT_EQ(CorpusCount(TextCorpus(), CorpusSet::kEn), 0u);
}

// Each of these loaders must yield an empty corpus: none at all, nullopt, empty bytes, bytes that
// fail to parse, and one that throws. So Load catches the exception rather than let it out.
TEST(TextCorpusLoad, EmptyUnlessTheLoaderGivesBytesThatParse) {
  EXPECT_TRUE(TextCorpus::Load(nullptr).empty());
  EXPECT_TRUE(TextCorpus::Load([] { return std::optional<std::string>(); }).empty());
  EXPECT_TRUE(TextCorpus::Load([] { return std::optional<std::string>(""); }).empty());
  // "en\tx" has one TAB where four are needed, so parsing fails even though the header is right.
  EXPECT_TRUE(TextCorpus::Load([] { return std::optional<std::string>("fingrail-corpus 1\nen\tx\n"); }).empty());
  EXPECT_TRUE(TextCorpus::Load([]() -> std::optional<std::string> { throw 1; }).empty());
  const TextCorpus corpus = TextCorpus::Load([] { return std::optional<std::string>(kHeader + "en\ta\tb\teasy\tx"s); });
  ASSERT_EQ(corpus.entries().size(), 1u);
  EXPECT_EQ(corpus.entries()[0].text, u"x");
}

// The only test that touches the process-wide corpus: Get() loads once per process.
TEST(TextCorpusGet, LoadsOnceForAllThreadsAndIgnoresLaterLoaders) {
  // Static, so the captureless loader can count its calls without capturing anything.
  static std::atomic<int> calls{0};
  InstallCorpusLoader([] {
    ++calls;
    // Slow enough that the other threads arrive while the first is still loading.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::optional<std::string>(kHeader + "hiragana\ta\tb\teasy\tあ\nen\tc\td\thard\tx\n"s);
  });
  // Eight threads each store the address Get returns in their own slot. They all run while the
  // first load sleeps, and are joined before seen is read.
  std::vector<const TextCorpus*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = &TextCorpus::Get(); });
  }
  for (std::thread& thread : threads) thread.join();
  // One loader call for eight concurrent Get calls: the others wait for the first load and share
  // its corpus.
  EXPECT_EQ(calls.load(), 1);
  for (const TextCorpus* corpus : seen) EXPECT_EQ(corpus, seen[0]);
  EXPECT_EQ(seen[0]->entries().size(), 2u);

  // Installed after the first load, this loader would count a call and give nothing. Get must
  // still return the same corpus without calling it.
  InstallCorpusLoader([] {
    ++calls;
    return std::optional<std::string>();
  });
  EXPECT_EQ(&TextCorpus::Get(), seen[0]);
  EXPECT_EQ(calls.load(), 1);
  // These overloads take no corpus argument and read the process-wide one: one hiragana entry and
  // no ja. The en entry "c" is hard, so it shows up only under kHard.
  EXPECT_EQ(CorpusCount(CorpusSet::kHiragana), 1u);
  EXPECT_EQ(CorpusCount(CorpusSet::kJa), 0u);
  EXPECT_EQ(Names(CorpusQuery(CorpusSet::kEn, "", Difficulty::kHard)), std::vector<std::string>{"c"});
  EXPECT_TRUE(CorpusQuery(CorpusSet::kEn, "", Difficulty::kNormal).empty());
}

}  // namespace
}  // namespace fg
