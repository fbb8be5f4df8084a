// Drills on keymaps that cannot type much: what they lack gives no text (and the page's message)
// instead of a crash or a text the user cannot type.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/text_ids.h"
#include "practice/drills/drill.h"
#include "practice/drills/drill_test_support.h"
#include "practice/drills/stages.h"

namespace fg {
namespace {

using namespace testing_drill;

// Base layer: q on the top row; a, s, ".", ";" on the home row; a layer key and Enter on the
// thumbs. The space exists only on layer 1, behind the layer key. No Shift, no Ctrl, no digits.
constexpr char kTinyKeymap[] = R"(
#include <behaviors.dtsi>
#include <dt-bindings/zmk/keys.h>
/ {
    keymap {
        compatible = "zmk,keymap";
        base {
            bindings = <
&none &kp Q &none &none &none &none &none &none &none &none &none &none
&none &kp A &kp S &kp DOT &kp SEMI &none &none &none &none &none &none &none
      &none &none &none &none &none &none &none &none &none &none
            &none &none &mo 1 &none &kp ENTER &none &none &none
            >;
        };
        upper {
            bindings = <
&trans &trans &trans &trans &trans &trans &trans &trans &trans &trans &trans &trans
&trans &trans &trans &trans &trans &trans &trans &trans &trans &trans &trans &trans
       &trans &trans &trans &trans &trans &trans &trans &trans &trans &trans
              &trans &trans &trans &kp SPACE &trans &trans &trans &trans
            >;
        };
    };
};
)";

// Every base binding is &none across the same 42 positions as the tiny keymap, and there is no
// other layer, so no character, key or shortcut can be typed.
constexpr char kBlankKeymap[] = R"(
/ {
    keymap {
        compatible = "zmk,keymap";
        base {
            bindings = <
&none &none &none &none &none &none &none &none &none &none &none &none
&none &none &none &none &none &none &none &none &none &none &none &none
      &none &none &none &none &none &none &none &none &none &none
            &none &none &none &none &none &none &none &none
            >;
        };
    };
};
)";

// Parses the tiny keymap once for the suite and builds a new generator on each Make, so each text
// depends only on the request and the shared keymap, layout and small corpus.
class TinyKeymapDrills : public ::testing::Test {
 protected:
  // The keymap lives on the heap for the whole suite because each generator is given a pointer to
  // it; TearDownTestSuite frees it.
  static void SetUpTestSuite() { keymap_ = new Keymap(ParseKeymap(kTinyKeymap)); }
  static void TearDownTestSuite() { delete keymap_; }
  DrillText Make(const DrillRequest& request) const {
    return DrillGenerator(keymap_, &OstravalLayout(), SmallCorpus()).Generate(request);
  }
  static Keymap* keymap_;
};
Keymap* TinyKeymapDrills::keymap_;

TEST_F(TinyKeymapDrills, ReadsAsWritten) {
  ASSERT_TRUE(keymap_->ok) << (keymap_->diagnostics.empty() ? "" : keymap_->diagnostics.front());
  ASSERT_EQ(keymap_->layers.size(), 2u);
  // The base rows hold 12, 12, 10 and 8 bindings, 42 in all.
  EXPECT_EQ(keymap_->layers[0].bindings.size(), 42u);
}

// Each case needs something the tiny keymap lacks: right-hand keys, digits, layer characters,
// arrows, or the characters of the code fragments. For each of these the generator returns an
// empty text.
TEST_F(TinyKeymapDrills, FiltersItCannotTypeGiveNoText) {
  const struct {
    PracticeFilter filter;
    int32_t stage;
  } cases[] = {
      {PracticeFilter::kRight, 1},  {PracticeFilter::kNumbers, 5},    {PracticeFilter::kLayers, 5},
      {PracticeFilter::kLayers, 6}, {PracticeFilter::kNavigation, 6}, {PracticeFilter::kCoding, 6},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Make(Request(c.filter, c.stage, 1)).empty()) << PracticeFilterName(c.filter);
    EXPECT_EQ(EmptyDrillTextId(c.filter, SmallCorpus()), kTextNoDrill);
  }
  // Of the symbols, only the two on the home row can be typed, and the groups keep to them.
  const DrillText symbols = Make(Request(PracticeFilter::kSymbols, 5, 1));
  ASSERT_FALSE(symbols.empty());
  for (const std::wstring& group : Words(symbols)) EXPECT_EQ(group.find_first_not_of(L".;"), std::wstring::npos);
}

TEST_F(TinyKeymapDrills, FewHomeWordsAreToppedUpWithPseudoWordsIncludingPunctuation) {
  // On the home row the tiny keymap types a, s, . and ;. Fewer than eight built-in words fit, so
  // 40 pseudo-words of 2 to 5 characters join them, which bounds the distinct words at 8 + 40.
  const DrillText home = Make(Request(PracticeFilter::kHome, 1, 3, 300));
  EXPECT_EQ(home.words, 300);
  std::set<std::wstring> distinct;
  bool punctuation = false;
  for (const std::wstring& word : Words(home)) {
    EXPECT_EQ(word.find_first_not_of(L"as.;"), std::wstring::npos);
    EXPECT_GE(word.size(), 1u);
    EXPECT_LE(word.size(), 5u);
    punctuation = punctuation || word.find_first_of(L".;") != std::wstring::npos;
    distinct.insert(word);
  }
  EXPECT_TRUE(punctuation);
  EXPECT_LE(distinct.size(), 8u + 40u);
  // Only the home filter extends the pool with punctuation.
  for (const std::wstring& word : Words(Make(Request(PracticeFilter::kLeft, 1, 3, 300)))) {
    EXPECT_EQ(word.find_first_not_of(L"aqs"), std::wstring::npos);
  }
}

// The space exists only on layer 1. From stage 2 through 4 the drill does not ask for it, and
// words are separated by gap marks instead, one fewer than the word count.
TEST_F(TinyKeymapDrills, SpaceBehindALayerKeyIsAGapUntilStageFive) {
  for (int32_t stage = 2; stage <= 4; ++stage) {
    const DrillText text = Make(Request(PracticeFilter::kHome, stage, 3));
    EXPECT_TRUE(std::none_of(text.items.begin(), text.items.end(), [](const DrillItem& i) { return i.ch == L' '; }));
    EXPECT_EQ(std::count_if(text.items.begin(), text.items.end(), [](const DrillItem& i) { return i.gap_before; }),
              text.words - 1);
  }
  // From stage 5 anything the keymap can type at all is asked for.
  const DrillText stage5 = Make(Request(PracticeFilter::kHome, 5, 3));
  EXPECT_EQ(std::count_if(stage5.items.begin(), stage5.items.end(), [](const DrillItem& i) { return i.ch == L' '; }),
            stage5.words - 1);
  EXPECT_TRUE(std::none_of(stage5.items.begin(), stage5.items.end(), [](const DrillItem& i) { return i.gap_before; }));
}

// With no Ctrl binding the shortcut parts add nothing, and with no Shift no capital appears, yet
// each filter still produces plain character text.
TEST_F(TinyKeymapDrills, WithoutCtrlThereAreNoShortcutsAndWithoutShiftNoCapitals) {
  for (PracticeFilter filter : {PracticeFilter::kHrm, PracticeFilter::kAll, PracticeFilter::kShift}) {
    const DrillText text = Make(Request(filter, 4, 5));
    ASSERT_FALSE(text.empty()) << PracticeFilterName(filter);
    for (const DrillItem& item : text.items) {
      EXPECT_EQ(item.kind, DrillItemKind::kChar) << PracticeFilterName(filter);
      EXPECT_FALSE(item.ch >= L'A' && item.ch <= L'Z') << PracticeFilterName(filter);
    }
  }
  // The home-row drill with shortcuts keeps to letters, so its words hold only a and s.
  for (const std::wstring& word : Words(Make(Request(PracticeFilter::kHrm, 4, 5)))) {
    EXPECT_EQ(word.find_first_not_of(L"as"), std::wstring::npos);
  }
}

// Enter is the only typeable thumb key, so every key item is [Enter]; seed 8 with the default
// target of 30 gives 15 of them.
TEST_F(TinyKeymapDrills, ThumbDrillPressesTheOnlyThumbKey) {
  const DrillText text = Make(Request(PracticeFilter::kThumb, 2, 8));
  int enters = 0;
  for (const DrillItem& item : text.items) {
    if (item.kind == DrillItemKind::kKey) {
      EXPECT_EQ(item.label, L"[Enter]");
      ++enters;
    }
  }
  EXPECT_EQ(enters, 15);
}

// The weak entry marks the key the test names q. Real words with q are too few, so pseudo-words
// that alternate q with home letters fill the 100 words, each one holding q.
TEST_F(TinyKeymapDrills, WeakLettersFallBackOnPseudoWords) {
  DrillRequest request = Request(PracticeFilter::kWeak, 1, 4, 100);
  request.weak_keys = {{1, 0, 0.7}};  // q
  const DrillText text = Make(request);
  EXPECT_EQ(text.words, 100);
  for (const std::wstring& word : Words(text)) EXPECT_NE(word.find(L'q'), std::wstring::npos);
}

// Neither the small corpus, nor an empty one, nor a weak-key entry makes anything typeable, so
// every filter at every stage gives an empty text rather than a crash.
TEST(BlankKeymapDrills, NothingTypeableMeansNoTextForAnyFilterOrStage) {
  const Keymap keymap = ParseKeymap(kBlankKeymap);
  ASSERT_TRUE(keymap.ok);
  const TextCorpus empty_corpus;
  for (const TextCorpus* corpus : {&SmallCorpus(), &empty_corpus}) {
    const DrillGenerator generator(&keymap, &OstravalLayout(), *corpus);
    for (PracticeFilter filter : AllPracticeFilters()) {
      for (int32_t stage = kFirstStage; stage <= kLastStage; ++stage) {
        DrillRequest request = Request(filter, stage, 77);
        request.weak_keys = {{13, 0, 1.0}};
        EXPECT_TRUE(generator.Generate(request).empty()) << PracticeFilterName(filter) << " at " << stage;
      }
    }
  }
}

// The corpus-backed filters all, letters and coding give id 4029 only when the corpus is empty;
// with the small corpus, or for any other filter, the id is 3231.
TEST(EmptyDrillMessage, CorpusFiltersWithoutACorpusSayTheCorpusIsMissing) {
  const TextCorpus empty_corpus;
  const struct {
    PracticeFilter filter;
    bool corpus;
    int text_id;
  } cases[] = {
      {PracticeFilter::kAll, false, 4029},     {PracticeFilter::kLetters, false, 4029},
      {PracticeFilter::kCoding, false, 4029},  {PracticeFilter::kHome, false, 3231},
      {PracticeFilter::kNumbers, false, 3231}, {PracticeFilter::kAll, true, 3231},
      {PracticeFilter::kCoding, true, 3231},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EmptyDrillTextId(c.filter, c.corpus ? SmallCorpus() : empty_corpus), c.text_id)
        << PracticeFilterName(c.filter);
  }
  // And the empty corpus really gives empty corpus drills on a keymap that types everything.
  const DrillGenerator generator(&RecommendedKeymap(), &OstravalLayout(), empty_corpus);
  for (PracticeFilter filter : {PracticeFilter::kAll, PracticeFilter::kLetters, PracticeFilter::kCoding}) {
    EXPECT_TRUE(generator.Generate(Request(filter, 6, 1)).empty()) << PracticeFilterName(filter);
  }
  EXPECT_FALSE(generator.Generate(Request(PracticeFilter::kHome, 6, 1)).empty());
}

}  // namespace
}  // namespace fg
