// The keymap the program recommends must agree with everything the program promises about it:
// the layer keys and their indicators, the Shift keys, the routes practice relies on, and a
// symbol set that a JIS PC types exactly as shown.
#include <gtest/gtest.h>

#include "keyboard/binding_view.h"
#include "keyboard/key_output.h"
#include "keyboard/key_routes.h"
#include "keyboard/keymap.h"
#include "keyboard/layer_access.h"
#include "keyboard/physical_layout.h"
#include "platform/testing/source_files.h"
#include "platform/text_format.h"

namespace fg {
namespace {

using fg::testing::ReadResource;

// Reads the recommended keymap and the layout once for the whole suite and keeps them in static
// pointers, so every test uses the same parsed objects. `folded_` is a copy of the layout with
// `ApplyKeyboardConfig` applied, so the two layouts differ only by that configuration.
class RecommendedKeymap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The raw text stays alive beside the parsed keymap because the last test scans the source
    // itself.
    text_ = new std::string(ReadResource("recommended.keymap"));
    keymap_ = new Keymap(ParseKeymap(*text_));
    std::string error;
    // The parse error text is not checked here. `folded_` below copies `layout_`, so the layout
    // must be read first.
    layout_ = new PhysicalLayout(ReadLayoutJson(ReadResource("ostraval.json"), &error));
    folded_ = new PhysicalLayout(*layout_);
    ApplyKeyboardConfig(*folded_, {true, "none", "{}"});
  }
  // Frees exactly the four objects that SetUpTestSuite allocated.
  static void TearDownTestSuite() {
    delete text_;
    delete keymap_;
    delete layout_;
    delete folded_;
  }
  static std::string* text_;
  static Keymap* keymap_;
  static PhysicalLayout* layout_;
  static PhysicalLayout* folded_;
  const Keymap& km() { return *keymap_; }
};
std::string* RecommendedKeymap::text_;
Keymap* RecommendedKeymap::keymap_;
PhysicalLayout* RecommendedKeymap::layout_;
PhysicalLayout* RecommendedKeymap::folded_;

TEST_F(RecommendedKeymap, ReadsCleanlyIntoFourLayersOfFortyTwo) {
  ASSERT_TRUE(km().ok);
  EXPECT_TRUE(km().intent_jis);
  // gtest evaluates the streamed message only when the check fails, that is, only when diagnostics
  // is non-empty, so `front()` never reads an empty vector.
  EXPECT_TRUE(km().diagnostics.empty()) << km().diagnostics.front();
  ASSERT_EQ(km().layers.size(), 4u);
  const char* names[] = {"base", "symbol", "numnav", "func"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(km().layers[i].display_name, names[i]);
    EXPECT_EQ(km().layers[i].bindings.size(), 42u);
  }
  EXPECT_TRUE(KeyCountDiagnostics(km(), *layout_).empty());
  // Only the symbol and numnav layers (1 and 2) have an indicator key, F21 and F22; the func layer
  // has none.
  ASSERT_EQ(km().layer_indicators.size(), 2u);
  EXPECT_EQ(km().layer_indicators[0].layer, 1);
  EXPECT_EQ(km().layer_indicators[0].key, "F21");
  EXPECT_EQ(km().layer_indicators[1].layer, 2);
  EXPECT_EQ(km().layer_indicators[1].key, "F22");
}

// Layers 1 and 2 each have exactly one way in: a momentary hold on a base-layer thumb key, at
// positions 36 and 40. Layer 3 has only a conditional entry that needs layers 1 and 2 both active.
TEST_F(RecommendedKeymap, LayersAreReachedByTheThumbsAndFuncOnlyThroughBoth) {
  const auto one = WaysToLayer(km(), 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].kind, AccessKind::kMomentary);
  EXPECT_EQ(one[0].layer, 0);
  EXPECT_EQ(one[0].position, 36u);
  const auto two = WaysToLayer(km(), 2);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].kind, AccessKind::kMomentary);
  EXPECT_EQ(two[0].position, 40u);
  const auto three = WaysToLayer(km(), 3);
  ASSERT_EQ(three.size(), 1u);
  EXPECT_EQ(three[0].kind, AccessKind::kConditional);
  EXPECT_EQ(three[0].if_layers, (std::vector<int>{1, 2}));
  // The layer keys are two-binding hold-taps whose hold is the indicator macro.
  for (auto [position, layer] : {std::pair{36u, 1}, std::pair{40u, 2}}) {
    const Binding& b = km().layers[0].bindings[position];
    const Behavior* ht = km().FindBehavior(b.behavior);
    ASSERT_NE(ht, nullptr);
    EXPECT_EQ(ht->kind, BehaviorKind::kHoldTap);
    ASSERT_EQ(ht->bindings.size(), 2u);
    EXPECT_EQ(ht->bindings[0].behavior, "mo");
    // The binding's first parameter resolves through the keymap's definitions to the layer number,
    // so position 36 yields 1 and position 40 yields 2.
    EXPECT_EQ(ParseNumber(b.params[0], km().definitions), layer);
  }
}

TEST_F(RecommendedKeymap, KeysShowWhatTheyDo) {
  BindingView space = BindingViewAt(km(), 0, 36);
  EXPECT_EQ(space.tap_label, L"Space");
  EXPECT_EQ(space.hold_label, L"symbol");
  BindingView d = BindingViewAt(km(), 0, 15);
  EXPECT_EQ(d.tap_label, L"D");
  EXPECT_EQ(d.hold_label, L"Shift");
  // Layer 1 position 0 is transparent, yet its label is 半/全. That label comes from the base
  // binding below it, `kp GRAVE`, checked two lines further on.
  BindingView grave = BindingViewAt(km(), 1, 0);
  EXPECT_TRUE(grave.transparent);
  EXPECT_EQ(grave.tap_label, L"半/全");
  EXPECT_EQ(km().layers[0].bindings[0], (Binding{"kp", {"GRAVE"}}));
  EXPECT_EQ(km().layers[1].bindings[0].behavior, "trans");
  EXPECT_EQ(km().layers[0].bindings[13], (Binding{"kp", {"A"}}));
  EXPECT_EQ(km().layers[3].bindings[13].behavior, "trans");
  // BehaviorAt classifies each key by what it does. Position 36 is a hold-tap whose hold is `mo`,
  // yet it reports "layer"; the D key at 15 reports "hold_tap".
  EXPECT_STREQ(BehaviorAt(km(), 0, 36), "layer");
  EXPECT_STREQ(BehaviorAt(km(), 0, 15), "hold_tap");
  EXPECT_STREQ(BehaviorAt(km(), 0, 23), "mod_morph");
  EXPECT_STREQ(BehaviorAt(km(), 0, 31), "mod_morph");
}

TEST_F(RecommendedKeymap, MorphsTypeTheirShiftedSymbolsOnJis) {
  const struct {
    unsigned position;
    const wchar_t* plain;
    const wchar_t* shifted;
  } cases[] = {{31, L",", L";"}, {32, L".", L":"}, {23, L"\\", L"|"}};
  for (const auto& c : cases) {
    // The same position is asked for twice, with Shift off and then on, and the host is JIS. The
    // position is streamed so that a failure names its key.
    EXPECT_EQ(OutputAt(km(), 0, c.position, false, HostKind::kJis), std::wstring(c.plain)) << c.position;
    EXPECT_EQ(OutputAt(km(), 0, c.position, true, HostKind::kJis), std::wstring(c.shifted)) << c.position;
  }
  const Behavior* comma = km().FindBehavior(km().layers[0].bindings[31].behavior);
  ASSERT_NE(comma, nullptr);
  // The morph's second binding is the one the shifted case produces. It sends SEMI, which the loop
  // above expects to come out as ';' on JIS; for the dot key, SQT comes out as ':'.
  EXPECT_EQ(comma->bindings[1], (Binding{"kp", {"SEMI"}}));
  // Position 32's behavior is looked up here by its name rather than through its binding.
  const Behavior* dot = km().FindBehavior("dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->bindings[1], (Binding{"kp", {"SQT"}}));
}

TEST_F(RecommendedKeymap, ShiftKeysAreTheThumbAndTheMiddleFingers) {
  std::vector<unsigned> shifts;
  // Scans every base position in ascending order, so `shifts` comes out sorted and can be compared
  // with a literal vector.
  for (unsigned p = 0; p < 42; ++p) {
    const ShiftKey shift = FindShiftKey(km(), km().layers[0].bindings[p]);
    if (!shift.found) continue;
    shifts.push_back(p);
    const std::string& name = km().layers[0].bindings[p].params[0];
    EXPECT_TRUE(name == "LSHFT" || name == "RSHFT") << name;
    if (p == 39) {
      // The thumb Shift at 39 has no trigger positions. The D Shift at 15 may only be triggered
      // from right-hand keys. The Shift at 20 must list 13, the A key, among its triggers.
      EXPECT_TRUE(shift.trigger_positions.empty());
    }
    if (p == 15) {
      for (int t : shift.trigger_positions) EXPECT_TRUE(layout_->keys[t].right_hand) << t;
    }
    if (p == 20) {
      EXPECT_NE(std::find(shift.trigger_positions.begin(), shift.trigger_positions.end(), 13),
                shift.trigger_positions.end());
    }
  }
  EXPECT_EQ(shifts, (std::vector<unsigned>{15, 20, 39}));
}

TEST_F(RecommendedKeymap, CapitalARoutesThroughTheThumbShiftFirst) {
  const std::vector<KeyRoute> a = CharRoutes(km(), *layout_, L'a', HostKind::kJis);
  ASSERT_FALSE(a.empty());
  // The lowercase route is base position 13 with no keys held and no Shift.
  EXPECT_EQ(a[0], (KeyRoute{0, 13, {}, false, 13}));
  const std::vector<KeyRoute> capital = CharRoutes(km(), *layout_, L'A', HostKind::kJis);
  // The two Shift keys the left A allows, and nothing else: the same A reached by holding the
  // func layer's keys first, where it falls through, is no other way to type it.
  EXPECT_EQ(capital, (std::vector<KeyRoute>{{0, 13, {39}, true, 25}, {0, 13, {20}, true, 26}}));
}

TEST_F(RecommendedKeymap, PracticeFindsEveryKeyItAsksFor) {
  // Every letter, the space and ",./" must have a route on the base layer with nothing held and no
  // Shift. Routes through other layers do not count.
  for (wchar_t ch : std::wstring(L"abcdefghijklmnopqrstuvwxyz ,./")) {
    bool plain_base = false;
    for (const KeyRoute& r : CharRoutes(km(), *layout_, ch, HostKind::kJis)) {
      // `|=` gathers over all routes, so one qualifying route is enough.
      plain_base |= r.layer == 0 && r.hold_positions.empty() && !r.shift;
    }
    EXPECT_TRUE(plain_base) << static_cast<char>(ch);
  }
  for (uint16_t usage : {0x28, 0x2A, 0x2B}) {  // Enter, Backspace, Tab
    bool thumb = false;
    for (const KeyRoute& r : UsageRoutes(km(), *layout_, usage)) {
      // Enter, Backspace and Tab must each be reachable on the base layer without holding
      // anything, at position 34 or higher.
      thumb |= r.layer == 0 && r.hold_positions.empty() && r.position >= 34;
    }
    EXPECT_TRUE(thumb) << usage;
  }
  for (uint16_t arrow = 0x4F; arrow <= 0x52; ++arrow) {
    const auto routes = UsageRoutes(km(), *layout_, arrow);
    ASSERT_FALSE(routes.empty()) << arrow;
    // The four usages 0x4F to 0x52 are the arrows. The first route to each must lie on layer 0, 1
    // or 2, never only on func.
    EXPECT_LE(routes[0].layer, 2);
  }
  for (wchar_t ch : std::wstring(L"acvxzsyf")) {
    // Each of these letters must be reachable with left Ctrl held.
    EXPECT_FALSE(ComboRoutes(km(), *layout_, kModLeftCtrl, ch, HostKind::kJis).empty()) << static_cast<char>(ch);
  }
  // The finder's cached answer is the same as working it out afresh, for every key usage.
  for (const PhysicalLayout* layout : {layout_, folded_}) {
    const CharRouteFinder finder(km(), *layout, HostKind::kJis);
    // Covers every usage from 0 to 0xE7 on both layouts, including usages that no key sends.
    for (uint16_t usage = 0; usage <= 0xE7; ++usage) {
      EXPECT_EQ(finder.FindUsage(usage), UsageRoutes(km(), *layout, usage)) << usage;
    }
  }
}

TEST_F(RecommendedKeymap, EveryAsciiCharacterIsTypeableEvenWithFoldedColumns) {
  // An empty result means every ASCII character has some route, on the plain layout and on the
  // folded one.
  EXPECT_EQ(UntypableAscii(km(), *layout_), L"");
  EXPECT_EQ(UntypableAscii(km(), *folded_), L"");
}

// Wherever func is transparent, layers 1 and 2 must also be transparent there or equal to the base
// binding. The key then falls through to the same binding whichever of those layers lies beneath.
TEST_F(RecommendedKeymap, FuncTransparencyAgreesWithTheLayersBelow) {
  for (unsigned p = 0; p < 42; ++p) {
    if (km().layers[3].bindings[p].behavior != "trans") continue;
    for (int layer : {1, 2}) {
      const Binding& b = km().layers[layer].bindings[p];
      EXPECT_TRUE(b.behavior == "trans" || b == km().layers[0].bindings[p]) << layer << ":" << p;
    }
  }
}

}  // namespace
}  // namespace fg

namespace fg {
namespace {

// The texts the sentences are built from, as the text table holds them.
std::wstring Text(int id) {
  // %1 is the position, %2 the key name and %3 the extra detail. For example, position 15 on the D
  // key gives "D（位置15）". An id outside these four yields an empty string.
  switch (id) {
    case kTextAccessHold: return L"%1の%2を押している間";
    case kTextAccessConditional: return L"%1の両方に入っている間";
    case kTextKeyAtPosition: return L"%2（位置%1）";
    case kTextKeyAtPositionWithLayer: return L"%2（%3, 位置%1）";
  }
  return L"";
}

TEST_F(RecommendedKeymap, AccessSentencesNameTheLayersAndKeys) {
  EXPECT_EQ(KeyName(km(), 0, 15, Text), L"D（位置15）");
  EXPECT_EQ(AccessText(km(), WaysToLayer(km(), 1)[0], Text), L"baseのSpace（位置36）を押している間");
  // The conditional entry to func joins its two required layers with " ・ ".
  EXPECT_EQ(AccessText(km(), WaysToLayer(km(), 3)[0], Text), L"symbol ・ numnavの両方に入っている間");
}

// A held key is named by what holding it does, with the modifier's hand; a key's legend adds what
// Shift types where that is not just the capital letter.
TEST_F(RecommendedKeymap, HeldKeysAndShiftedLegendsSayWhatTheUserGets) {
  // A held key fills the layer form. %2 is what holding does ("左Shift"), %3 is its tap ("D") and
  // %1 is 15. Position 1 holds nothing, so it falls back to the plain key form.
  EXPECT_EQ(HeldKeyName(km(), 0, 15, Text), L"左Shift（D, 位置15）");
  EXPECT_EQ(HeldKeyName(km(), 0, 19, Text), L"右Ctrl（J, 位置19）");
  EXPECT_EQ(HeldKeyName(km(), 0, 39, Text), L"左Shift（かな, 位置39）");
  EXPECT_EQ(HeldKeyName(km(), 0, 1, Text), L"Q（位置1）");
  struct Case {
    unsigned position;
    const wchar_t* shifted;
  };
  // Letters, Esc and the hold-taps' letters show nothing more; the mod-morphs and the yen key do.
  for (const Case& c : {Case{1, L""}, Case{12, L""}, Case{15, L""}, Case{31, L";"}, Case{32, L":"},
                        Case{23, L"|"}, Case{22, L"="}, Case{36, L""}}) {
    // An empty string means Shift adds nothing beyond the capital letter.
    EXPECT_EQ(ShiftedLegend(km(), 0, c.position, HostKind::kJis), c.shifted) << c.position;
  }
}

TEST_F(RecommendedKeymap, SourceKeepsLiteralTriggersAndNoCommentsInCellLists) {
  const std::string& text = *text_;
  // Each cell list runs from a '<' up to, but not including, the next '>'. The search then resumes
  // one past that '<', so a '<' inside a list is checked again as the start of its own span.
  for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open + 1)) {
    const size_t close = text.find('>', open);
    // A '<' with no closing '>' fails the test at once; without this check the substring would run
    // to the end of the text.
    ASSERT_NE(close, std::string::npos);
    const std::string cells = text.substr(open, close - open);
    EXPECT_EQ(cells.find("//"), std::string::npos) << cells;
    EXPECT_EQ(cells.find("/*"), std::string::npos) << cells;
  }
  const std::string key = "hold-trigger-key-positions = <";
  int lists = 0;
  // `++lists` runs once per found key, so `lists` counts the trigger lists. The test expects
  // exactly two.
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1), ++lists) {
    const size_t start = at + key.size();
    const std::string list = text.substr(start, text.find('>', start) - start);
    // A trigger list may hold only digits and spaces, so names, macros and expressions are all
    // refused.
    EXPECT_EQ(list.find_first_not_of("0123456789 "), std::string::npos) << list;
  }
  EXPECT_EQ(lists, 2);
  EXPECT_EQ(text.find("#if"), std::string::npos);
}

}  // namespace
}  // namespace fg
