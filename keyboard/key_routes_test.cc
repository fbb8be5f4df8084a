// Routes as ZMK would type them: layers held through other layers, transparent keys falling
// through the layers a route holds, Shift keys that hold only where their trigger list allows,
// and characters that only a latching behaviour reaches told apart from untypable ones.
#include "keyboard/key_routes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/binding_view.h"
#include "keyboard/keymap.h"
#include "keyboard/testing/ostraval_model.h"
#include "keyboard/testing/test_keymaps.h"
#include "platform/testing/source_files.h"

namespace fg {
namespace {

using testing::RowOfKeys;

using Held = std::vector<unsigned>;

// A keymap of the given layers (each the inside of a bindings list), with `root` (behaviours,
// conditional layers) before the keymap node.
Keymap Read(const std::vector<std::string>& layers, const std::string& root = "") {
  std::string text = "/ {\n" + root + "  keymap {\n    compatible = \"zmk,keymap\";\n";
  for (size_t i = 0; i < layers.size(); ++i) {
    text += "    l" + std::to_string(i) + " { bindings = <" + layers[i] + ">; };\n";
  }
  const Keymap keymap = ParseKeymap(text + "  };\n};\n");
  EXPECT_TRUE(keymap.ok);
  EXPECT_TRUE(keymap.diagnostics.empty()) << keymap.diagnostics.front();
  return keymap;
}

// The cheapest route on that layer, if any.
std::optional<KeyRoute> FirstOnLayer(const std::vector<KeyRoute>& routes, int layer) {
  for (const KeyRoute& route : routes) {
    if (route.layer == layer) return route;
  }
  return std::nullopt;
}

// With lower and raise held the tri-layer is on; its transparent keys fall to raise, then to
// lower, then to the base, so a key can type lower's character there, not the base's. A key that
// falls through to a layer reached with fewer keys held is that shorter route, not another one.
TEST(KeyRoutes, TransparentKeysFallThroughTheLayersTheRouteHolds) {
  const Keymap km = Read(
      {"&kp A &mo 1 &mo 2 &kp X &kp Q &kp W &kp E &kp R &kp T &kp Y &kp U &kp I",
       "&kp B &trans &trans &trans &trans &trans &trans &trans &trans &trans &trans &trans",
       "&trans &trans &trans &kp C &trans &trans &trans &trans &trans &trans &trans &trans",
       "&trans &trans &trans &trans &trans &trans &trans &trans &trans &trans &trans &kp D"},
      "  cond { compatible = \"zmk,conditional-layers\"; tri { if-layers = <1 2>; then-layer = <3>; }; };\n");
  const PhysicalLayout layout = RowOfKeys();
  const int tri_base = 10 * 2 + 13 + FingerCost(layout, 1) + FingerCost(layout, 2);

  EXPECT_EQ(CharRoutes(km, layout, L'b', HostKind::kUs),
            (std::vector<KeyRoute>{{1, 0, Held{1}, false, 10 + 13 + FingerCost(layout, 1) + FingerCost(layout, 0)}}));
  EXPECT_EQ(CharRoutes(km, layout, L'c', HostKind::kUs),
            (std::vector<KeyRoute>{{2, 3, Held{2}, false, 10 + 13 + FingerCost(layout, 2) + FingerCost(layout, 3)}}));
  EXPECT_EQ(CharRoutes(km, layout, L'd', HostKind::kUs),
            (std::vector<KeyRoute>{{3, 11, Held{1, 2}, false, tri_base + FingerCost(layout, 11)}}));
  // Neither the base's "a" nor its "x" is typed there any more.
  EXPECT_EQ(FirstOnLayer(CharRoutes(km, layout, L'a', HostKind::kUs), 3), std::nullopt);
  EXPECT_EQ(FirstOnLayer(CharRoutes(km, layout, L'x', HostKind::kUs), 3), std::nullopt);
  // Nor is "q" typed again by holding a layer key through which it falls.
  EXPECT_EQ(CharRoutes(km, layout, L'q', HostKind::kUs).size(), 1u);
}

// A macro that types text shows it; one that types a single character is a way to type it, and
// a shortcut macro types nothing.
TEST(KeyRoutes, AMacroThatTypesOneCharacterIsARouteForIt) {
  const Keymap km = Read(
      {"&bang &gs &copy &kp A &kp B &kp C &kp D &kp E &kp F &kp G &kp H &kp I"},
      "  macros {\n"
      "    bang: bang { compatible = \"zmk,behavior-macro\"; #binding-cells = <0>;"
      " bindings = <&macro_press &kp LSHFT>, <&macro_tap &kp N1>, <&macro_release &kp LSHFT>; };\n"
      "    gs: git_status { compatible = \"zmk,behavior-macro\"; #binding-cells = <0>;"
      " bindings = <&macro_tap &kp G &kp I &kp T &kp SPACE &kp S &kp ENTER>; };\n"
      "    copy: copy { compatible = \"zmk,behavior-macro\"; #binding-cells = <0>;"
      " bindings = <&macro_press &kp LCTRL>, <&macro_tap &kp C>, <&macro_release &kp LCTRL>; };\n"
      "  };\n");
  const PhysicalLayout layout = RowOfKeys();
  const std::vector<KeyRoute> bang = CharRoutes(km, layout, L'!', HostKind::kUs);
  ASSERT_EQ(bang.size(), 1u);
  EXPECT_EQ(bang[0].position, 0u);
  EXPECT_TRUE(bang[0].hold_positions.empty());
  EXPECT_EQ(MacroText(*km.FindBehavior("gs"), false, HostKind::kUs), std::optional<std::wstring>(L"git s⏎"));
  EXPECT_EQ(MacroText(*km.FindBehavior("gs"), true, HostKind::kUs), std::optional<std::wstring>(L"GIT S⏎"));
  EXPECT_EQ(MacroText(*km.FindBehavior("copy"), false, HostKind::kUs), std::nullopt);
  EXPECT_EQ(BindingViewAt(km, 0, 1).tap_label, L"git s⏎");
  EXPECT_EQ(BindingViewAt(km, 0, 2).tap_label, L"マクロ");
  EXPECT_FALSE(BindingViewAt(km, 0, 2).unknown);
}

// Keys pressed together type what their combo types, on the layers it works on; holding more
// than the combo needs is no other way.
TEST(KeyRoutes, ACharacterOnlyAComboTypesIsTypable) {
  const std::string t8 = "&trans &trans &trans &trans &trans &trans &trans &trans ";
  const Keymap km = Read({"&kp A &kp B &kp C &mo 1 &kp E &kp F &kp G &kp H &kp I &kp J &kp K &kp L",
                          t8 + "&trans &trans &trans &trans"},
                         "  combos {\n    compatible = \"zmk,combos\";\n"
                         "    semi { key-positions = <0 1>; bindings = <&kp SEMI>; };\n"
                         "    q { key-positions = <4 5>; bindings = <&kp Q>; layers = <1>; };\n  };\n");
  const PhysicalLayout layout = RowOfKeys();
  EXPECT_EQ(CharRoutes(km, layout, L';', HostKind::kUs),
            (std::vector<KeyRoute>{{0, 0, Held{}, false, 14 + FingerCost(layout, 0) + FingerCost(layout, 1), {1}}}));
  EXPECT_EQ(CharRoutes(km, layout, L'q', HostKind::kUs),
            (std::vector<KeyRoute>{{1, 4, Held{3}, false,
                                    10 + FingerCost(layout, 3) + 17 + FingerCost(layout, 4) + FingerCost(layout, 5),
                                    {5}}}));
  EXPECT_EQ(CheckAsciiCoverage(km, layout).untypable.find(L';'), std::wstring::npos);
}

// Shift on a key that types the character without it is no other way to type it.
TEST(KeyRoutes, ShiftThatChangesNothingIsNoRoute) {
  const Keymap km = Read({"&kp SPACE &kp LSHIFT &kp N1 &kp A &kp B &kp C &kp D &kp E &kp F &kp G &kp H &kp I"});
  const PhysicalLayout layout = RowOfKeys();
  const std::vector<KeyRoute> space = CharRoutes(km, layout, L' ', HostKind::kUs);
  ASSERT_EQ(space.size(), 1u);
  EXPECT_FALSE(space[0].shift);
  const std::vector<KeyRoute> bang = CharRoutes(km, layout, L'!', HostKind::kUs);
  ASSERT_EQ(bang.size(), 1u);
  EXPECT_EQ(bang[0].hold_positions, Held{1});
}

// A layer whose key sits only on another layer is reached by holding both, up to three layer
// keys; a direct way costs less and comes first.
TEST(KeyRoutes, LayersAreReachedThroughOtherLayers) {
  const std::string t10 = "&trans &trans &trans &trans &trans &trans &trans &trans &trans &trans ";
  const Keymap km = Read({
      "&kp A &mo 1 &kp Q &kp W &kp E &mo 3 &kp R &kp T &kp Y &kp U &kp I &kp O",
      "&trans &trans &mo 2 &trans &trans &none &mo 3 &trans &trans &trans &trans &kp B",
      "&trans &trans &trans &mo 4 &trans &trans &trans &trans &trans &trans &trans &kp C",
      t10 + "&kp V &trans",
      "&trans &trans &trans &trans &mo 5 &trans &trans &trans &trans &trans &trans &kp D",
      t10 + "&trans &kp Z",
  });
  const PhysicalLayout layout = RowOfKeys();
  const auto cost = [&](const Held& held, unsigned tap) {
    int total = 13 + FingerCost(layout, tap);
    for (unsigned p : held) total += 10 + FingerCost(layout, p);
    return total;
  };
  // "v": its own key on the base, or lower and lower's key for it.
  const std::vector<KeyRoute> v = CharRoutes(km, layout, L'v', HostKind::kUs);
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v[0], (KeyRoute{3, 10, Held{5}, false, cost({5}, 10)}));
  const KeyRoute through_lower{3, 10, Held{1, 6}, false, cost({1, 6}, 10)};
  EXPECT_NE(std::find(v.begin(), v.end(), through_lower), v.end());
  // Layer 2 is two held keys away, layer 4 three.
  const std::vector<KeyRoute> c = CharRoutes(km, layout, L'c', HostKind::kUs);
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c[0], (KeyRoute{2, 11, Held{1, 2}, false, cost({1, 2}, 11)}));
  const std::vector<KeyRoute> d = CharRoutes(km, layout, L'd', HostKind::kUs);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0], (KeyRoute{4, 11, Held{1, 2, 3}, false, cost({1, 2, 3}, 11)}));
  // Layer 5 needs a fourth held key: no hand does that.
  EXPECT_TRUE(CharRoutes(km, layout, L'z', HostKind::kUs).empty());
  EXPECT_NE(UntypableAscii(km, layout).find(L'z'), std::wstring::npos);
}

// A Shift whose trigger list names only the other hand is no Shift for its own hand; a list that
// cannot be read at all leaves the key no Shift key, not a Shift for every key.
TEST(KeyRoutes, ShiftKeysHoldOnlyWhereTheirTriggerListsAllow) {
  const std::string behaviors =
      "  behaviors {\n"
      "    left { compatible = \"zmk,behavior-hold-tap\"; bindings = <&kp>, <&kp>;\n"
      "      hold-trigger-key-positions = <RIGHT>; };\n"
      "    lost { compatible = \"zmk,behavior-hold-tap\"; bindings = <&kp>, <&kp>;\n"
      "      hold-trigger-key-positions = <UNKNOWN_KEYS>; };\n"
      "  };\n";
  const std::string text = "#define RIGHT 6 7 8 9 10 11\n/ {\n" + behaviors +
                           "  keymap { compatible = \"zmk,keymap\"; base { bindings = <&kp A &left LSHFT B &kp C "
                           "&kp D &kp E &kp F &kp G &kp H &lost RSHFT I &kp J &kp K &kp L>; }; };\n};\n";
  const Keymap km = ParseKeymap(text);
  ASSERT_TRUE(km.ok);
  EXPECT_EQ(km.diagnostics, (std::vector<std::string>{"7 行: 数が読めない UNKNOWN_KEYS"}));
  const PhysicalLayout layout = RowOfKeys();
  // "a" on the left hand: no Shift at all; "g" on the right: only the left Shift.
  EXPECT_TRUE(CharRoutes(km, layout, L'A', HostKind::kUs).empty());
  const std::vector<KeyRoute> g = CharRoutes(km, layout, L'G', HostKind::kUs);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].hold_positions, Held{1});
  EXPECT_TRUE(ComboRoutes(km, layout, kModRightShift, L'a', HostKind::kUs).empty());
}

// Where only a sticky key, a sticky layer, a toggle, a move or a tap-dance reaches a character,
// the character is not called untypable; the behaviour is named instead.
TEST(KeyRoutes, CharactersOnlyALatchReachesAreToldApart) {
  const Keymap km = Read(
      {"&kp A &tog 1 &sl 2 &to 3 &sk LSHFT &td &kp B &none &none &none &none &none",
       "&trans &trans &trans &trans &trans &trans &kp C &trans &trans &trans &trans &trans",
       "&trans &trans &trans &trans &trans &trans &trans &kp D &trans &trans &trans &trans",
       "&to 0 &trans &trans &trans &trans &trans &trans &trans &kp E &trans &trans &trans",
       "&trans &trans &trans &trans &trans &trans &trans &trans &trans &kp F &trans &trans"},
      "  behaviors { td: td { compatible = \"zmk,behavior-tap-dance\"; bindings = <&kp X>, <&mo 4>; }; };\n");
  const PhysicalLayout layout = RowOfKeys();
  EXPECT_TRUE(CharRoutes(km, layout, L'A', HostKind::kJis).empty());
  EXPECT_TRUE(CharRoutes(km, layout, L'c', HostKind::kJis).empty());
  const AsciiCoverage coverage = CheckAsciiCoverage(km, layout);
  ASSERT_EQ(coverage.latch_only.size(), 5u);
  EXPECT_EQ(coverage.latch_only[0].behavior, "sk");
  EXPECT_EQ(coverage.latch_only[0].chars, L"ABX");
  EXPECT_EQ(coverage.latch_only[1].behavior, "tog");
  EXPECT_EQ(coverage.latch_only[1].chars, L"Cc");
  EXPECT_EQ(coverage.latch_only[2].behavior, "sl");
  EXPECT_EQ(coverage.latch_only[2].chars, L"Dd");
  EXPECT_EQ(coverage.latch_only[3].behavior, "to");
  EXPECT_EQ(coverage.latch_only[3].chars, L"Ee");
  EXPECT_EQ(coverage.latch_only[4].behavior, "td");
  EXPECT_EQ(coverage.latch_only[4].chars, L"Ff");
  for (const wchar_t ch : std::wstring(L"ABCDEFXabcdefx")) {
    EXPECT_EQ(coverage.untypable.find(ch), std::wstring::npos) << static_cast<char>(ch);
  }
  EXPECT_NE(coverage.untypable.find(L'g'), std::wstring::npos);
  EXPECT_EQ(UntypableAscii(km, layout), coverage.untypable);
  const std::vector<std::string> diagnostics = LatchOnlyDiagnostics(km, layout);
  ASSERT_EQ(diagnostics.size(), 5u);
  EXPECT_EQ(diagnostics[0], ".keymap: &sk でしか打てない字 A B X（打ち方の案内には出さない）");
  EXPECT_EQ(diagnostics[4], ".keymap: &td でしか打てない字 F f（打ち方の案内には出さない）");

  // Asked for every way, the keymap tells how: tap the latching key first. A toggle or a move
  // must be undone afterwards, which costs a second tap; a sticky layer lets go by itself.
  const auto step = [&](unsigned p) { return 10 + FingerCost(layout, p); };
  KeyRoute toggle(1, 6, {}, false, 2 * step(1) + 13 + FingerCost(layout, 6));
  toggle.latched = {1};
  toggle.latch = "tog";
  EXPECT_EQ(CharRoutesWithLatches(km, layout, L'c', HostKind::kJis).front(), toggle);
  KeyRoute sticky(2, 7, {}, false, step(2) + 13 + FingerCost(layout, 7));
  sticky.latched = {2};
  sticky.latch = "sl";
  EXPECT_EQ(CharRoutesWithLatches(km, layout, L'd', HostKind::kJis).front(), sticky);
  const std::vector<KeyRoute> moved = CharRoutesWithLatches(km, layout, L'e', HostKind::kJis);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.front().latched, Held{3});
  EXPECT_EQ(moved.front().latch, "to");
  EXPECT_EQ(moved.front().cost, 2 * step(3) + 13 + FingerCost(layout, 8));
  // What needs no latch says so, from either finder.
  EXPECT_EQ(CharRoutesWithLatches(km, layout, L'a', HostKind::kJis), CharRoutes(km, layout, L'a', HostKind::kJis));
}

// ZMK holds at most 32 layers; a keymap of that many, every layer holding 23 others, still
// routes every layer's own character, and the number of ways kept does not grow with the
// number of ways there are.
TEST(KeyRoutes, ThirtyTwoInterlinkedLayersAreAllReached) {
  const std::string chars = "abcdefghijklmnopqrstuvwxyz012345";
  const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P",
                         "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "N0", "N1", "N2", "N3", "N4", "N5"};
  std::vector<std::string> layers;
  for (int layer = 0; layer < 32; ++layer) {
    std::string bindings;
    for (int k = 1; k <= 23; ++k) bindings += "&mo " + std::to_string((layer + k) % 32) + " ";
    layers.push_back(bindings + "&kp " + names[layer]);
  }
  const Keymap km = Read(layers);
  const PhysicalLayout layout = RowOfKeys(24);
  const CharRouteFinder finder(km, layout, HostKind::kUs);
  for (int layer = 0; layer < 32; ++layer) {
    const std::vector<KeyRoute> routes = finder.Find(static_cast<wchar_t>(chars[layer]));
    ASSERT_FALSE(routes.empty()) << layer;
    EXPECT_EQ(routes[0].layer, layer);
    EXPECT_EQ(routes[0].position, 23u);
    EXPECT_LE(routes[0].hold_positions.size(), 2u) << layer;
    // The base's 23 layer keys, and at most four longer ways to each highest layer.
    EXPECT_LE(routes.size(), 23u + 4u) << layer;
  }
}

TEST(KeyRoutes, LightingAndPowerKeysAreStandardBehaviours) {
  const Keymap km = Read({"&rgb_ug RGB_TOG &ext_power EP_TOG &bl BL_INC &rgb_ug"});
  EXPECT_EQ(BindingViewAt(km, 0, 0).tap_label, L"RGB_TOG");
  EXPECT_FALSE(BindingViewAt(km, 0, 0).unknown);
  EXPECT_EQ(BindingViewAt(km, 0, 1).tap_label, L"EP_TOG");
  EXPECT_EQ(BindingViewAt(km, 0, 2).tap_label, L"BL_INC");
  EXPECT_TRUE(BindingViewAt(km, 0, 3).unknown);
}

// A user configuration on the real keyboard: the adjust layer is held from the lower layer, and
// a home-row Shift never serves a key of its own hand.
TEST(KeyRoutes, UserConfigOnTheOstraval) {
  const Keymap km = ParseKeymap(testing::ReadSourceFile("keyboard/testdata/user_config.keymap"));
  ASSERT_TRUE(km.ok);
  const PhysicalLayout& layout = testing::OstravalLayout();
  const std::vector<KeyRoute> tilde = CharRoutes(km, layout, L'~', HostKind::kJis);
  ASSERT_FALSE(tilde.empty());
  EXPECT_EQ(tilde[0], (KeyRoute{3, 1, Held{35, 40}, false,
                                20 + 13 + FingerCost(layout, 1) + FingerCost(layout, 35) + FingerCost(layout, 40)}));
  // Capital S (left ring finger) takes the right-hand Shift only.
  const std::vector<KeyRoute> s = CharRoutes(km, layout, L'S', HostKind::kJis);
  ASSERT_FALSE(s.empty());
  for (const KeyRoute& route : s) {
    ASSERT_FALSE(route.hold_positions.empty());
    EXPECT_EQ(route.hold_positions.back(), 20u);
  }
  EXPECT_EQ(s[0], (KeyRoute{0, 14, Held{20}, true, 10 + 10 + 2 + FingerCost(layout, 14) + FingerCost(layout, 20)}));
}

}  // namespace
}  // namespace fg
