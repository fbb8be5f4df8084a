/*
 * Exercises the keymap model through ParseKeymap on a small keymap. The tests check the labels of
 * each binding, the ways into each layer, the characters and modifiers produced, and the key
 * routes over a one-row layout. Further tests cover how the keymap text in force is chosen, read
 * from disk with a size limit, and recorded as numbered versions in a database. Each test parses
 * the keymap anew, so none depends on another's state. Positions count from zero along each
 * layer's bindings list, so position 7 is "&lt 1" and 8 is "&sft_o RSHFT O".
 */
#include <gtest/gtest.h>

#include "keyboard/binding_view.h"
#include "keyboard/key_output.h"
#include "keyboard/key_routes.h"
#include "keyboard/keymap.h"
#include "keyboard/keymap_source.h"
#include "keyboard/layer_access.h"
#include "keyboard/testing/test_keymaps.h"
#include "platform/testing/scratch_folder.h"
#include "platform/text_ids.h"
#include "platform/utf.h"
#include "storage/schema.h"

namespace fg {
namespace {

using testing::RowOfKeys;

// A small keymap unlike the recommended one: US intent, built-in hold-taps, a tap-dance into a
// layer, a toggle, a sticky layer, and bindings with their parameters missing.
constexpr char kOtherKeymap[] = R"(
#include <behaviors.dtsi>
#include <dt-bindings/zmk/keys.h>
/ {
    behaviors {
        td_nav: td_nav {
            compatible = "zmk,behavior-tap-dance";
            #binding-cells = <0>;
            bindings = <&kp ESC>, <&mo 2>;
        };
        td_none: td_none {
            compatible = "zmk,behavior-tap-dance";
            #binding-cells = <0>;
            bindings = <&none>, <&kp Q>;
        };
        sft_o: shift_on_o {
            compatible = "zmk,behavior-hold-tap";
            #binding-cells = <2>;
            hold-trigger-key-positions = <3>;
            bindings = <&kp>, <&kp>;
        };
        ctl_a: ctl_a {
            compatible = "zmk,behavior-hold-tap";
            #binding-cells = <2>;
            hold-trigger-key-positions = <2>;
            bindings = <&kp>, <&kp>;
        };
        keep: keep_shift {
            compatible = "zmk,behavior-mod-morph";
            #binding-cells = <0>;
            bindings = <&kp N1>, <&kp N2>;
            mods = <(MOD_LSFT)>;
            keep-mods = <(MOD_LSFT)>;
        };
    };
    keymap {
        compatible = "zmk,keymap";
        base {
            bindings = <&lt 1 A &mt LSHFT B &kp C &td_nav &tog 1 &sl 2 &kp &lt 1 &sft_o RSHFT O &ctl_a LCTRL X &keep &td_none>;
        };
        upper {
            display-name = "";
            bindings = <&trans &trans &kp LS(N2) &to 0 &caps_word &bt BT_SEL 1 &bt BT_CLR &out OUT_USB &trans &trans &trans &trans>;
        };
        nav {
            display-name = "nav";
            bindings = <&kp LEFT &trans &kp DOWN &trans &trans &trans &trans &trans &trans &trans &trans &trans>;
        };
    };
};
)";

TEST(KeymapModel, DescribesBuiltInAndUserBehaviours) {
  const Keymap km = ParseKeymap(kOtherKeymap);
  // On failure, the first diagnostic is printed so that the reason for the failed parse shows.
  ASSERT_TRUE(km.ok) << (km.diagnostics.empty() ? "" : km.diagnostics.front());
  struct Case {
    int layer;
    unsigned position;
    const wchar_t* tap;
    const wchar_t* hold;
    bool unknown;
  };
  // Position 5 is "&sl 2", labelled with the layer and a one-time hold. Position 11 is td_none,
  // whose label comes from "&kp Q" with a second-tap hold.
  const Case cases[] = {
      {0, 0, L"A", L"upper", false},     // lt: an empty display name falls back to the node name
      {0, 1, L"B", L"Shift", false},     // mt
      {0, 3, L"Esc", L"", false},        // tap-dance: its first binding
      {0, 4, L"⇄upper", L"", false},
      {0, 5, L"nav", L"1回", false},
      {0, 6, L"&kp", L"", true},         // kp without its key
      {0, 7, L"&lt", L"", true},         // lt without its tap key
      {0, 8, L"O", L"Shift", false},
      {0, 10, L"1", L"", false},         // mod-morph: its first binding
      {0, 11, L"Q", L"2回", false},      // tap-dance skipping a none
      {1, 2, L"\"", L"", false},
      {1, 3, L"→base", L"", false},
      {1, 4, L"Caps Word", L"", false},
      {1, 5, L"BT 1", L"", false},
      {1, 6, L"BTクリア", L"", false},
      {1, 7, L"OUT_USB", L"", false},
  };
  for (const Case& c : cases) {
    const BindingView view = BindingViewAt(km, c.layer, c.position);
    EXPECT_EQ(view.tap_label, c.tap) << c.layer << ":" << c.position;
    EXPECT_EQ(view.hold_label, c.hold) << c.layer << ":" << c.position;
    EXPECT_EQ(view.unknown, c.unknown) << c.layer << ":" << c.position;
  }
  // Layer 2 position 1 is "&trans", so the view is marked transparent and shows the base binding
  // beneath it, "&mt LSHFT B".
  const BindingView trans = BindingViewAt(km, 2, 1);
  EXPECT_TRUE(trans.transparent);
  EXPECT_EQ(trans.tap_label, L"B");
  // An out-of-range position gives an empty label, and layer 7, which does not exist, is labelled
  // by its number.
  EXPECT_EQ(BindingViewAt(km, 0, 99).tap_label, L"");
  EXPECT_EQ(LayerLabel(km, 7), L"7");
}

// Ways come back in base-layer order. upper is reached by "&lt" at 0, "&tog" at 4 and the bare
// "&lt 1" at 7. nav is reached by td_nav at 3, whose second binding is "&mo 2", and by "&sl" at 5.
// base is reached only by "&to 0" on layer 1, which is the layer the way records.
TEST(KeymapModel, FindsEveryWayIntoALayer) {
  const Keymap km = ParseKeymap(kOtherKeymap);
  const auto upper = WaysToLayer(km, 1);
  ASSERT_EQ(upper.size(), 3u);
  EXPECT_EQ(upper[0].kind, AccessKind::kMomentary);
  EXPECT_EQ(upper[0].position, 0u);
  EXPECT_EQ(upper[1].kind, AccessKind::kToggle);
  EXPECT_EQ(upper[1].position, 4u);
  EXPECT_EQ(upper[2].kind, AccessKind::kMomentary);  // "&lt 1" without its key still holds the layer
  EXPECT_EQ(upper[2].position, 7u);
  const auto nav = WaysToLayer(km, 2);
  ASSERT_EQ(nav.size(), 2u);
  EXPECT_EQ(nav[0].kind, AccessKind::kTapDance);
  EXPECT_EQ(nav[0].position, 3u);
  EXPECT_EQ(nav[1].kind, AccessKind::kSticky);
  const auto base = WaysToLayer(km, 0);
  ASSERT_EQ(base.size(), 1u);
  EXPECT_EQ(base[0].kind, AccessKind::kTo);
  EXPECT_EQ(base[0].layer, 1);
}

// Layer 1 position 2 is "&kp LS(N2)", so the same key gives @ for a US host and " for JIS.
// Positions 6 and 7 lack their parameters and 4 is a toggle, so none of them yields a character.
TEST(KeymapModel, OutputsModifiersAndRolesFollowTheBinding) {
  const Keymap km = ParseKeymap(kOtherKeymap);
  EXPECT_EQ(OutputAt(km, 0, 2, false, HostKind::kUs), std::wstring(L"c"));
  EXPECT_EQ(OutputAt(km, 0, 2, true, HostKind::kUs), std::wstring(L"C"));
  EXPECT_EQ(OutputAt(km, 1, 2, false, HostKind::kUs), std::wstring(L"@"));
  EXPECT_EQ(OutputAt(km, 1, 2, false, HostKind::kJis), std::wstring(L"\""));
  // A morph that keeps Shift passes it on to its second binding.
  EXPECT_EQ(OutputAt(km, 0, 10, true, HostKind::kUs), std::wstring(L"@"));
  EXPECT_EQ(OutputAt(km, 0, 6, false, HostKind::kUs), std::nullopt);
  EXPECT_EQ(OutputAt(km, 0, 7, false, HostKind::kUs), std::nullopt);
  EXPECT_EQ(OutputAt(km, 0, 4, false, HostKind::kUs), std::nullopt);
  // The tap keycode is found through a user hold-tap (O at 8) and through a tap-dance's first
  // binding (ESC at 3); "&kp" with no key has none.
  EXPECT_EQ(TapKeycodeAt(km, 0, 8), ParseKeycode("O"));
  EXPECT_EQ(TapKeycodeAt(km, 0, 3), ParseKeycode("ESC"));
  EXPECT_EQ(TapKeycodeAt(km, 0, 6), std::nullopt);
  // The holds give LSHFT from the mt, RSHFT from sft_o and LCTRL from ctl_a, while a plain "&kp"
  // holds no modifier.
  EXPECT_EQ(HoldModifiersAt(km, 0, 1), kModLeftShift);
  EXPECT_EQ(HoldModifiersAt(km, 0, 8), kModRightShift);
  EXPECT_EQ(HoldModifiersAt(km, 0, 9), kModLeftCtrl);
  EXPECT_EQ(HoldModifiersAt(km, 0, 2), 0);
  // Layer 5 does not exist and still answers "other", the same class a tap-dance gets.
  EXPECT_STREQ(BehaviorAt(km, 0, 0), "layer");
  EXPECT_STREQ(BehaviorAt(km, 0, 1), "hold_tap");
  EXPECT_STREQ(BehaviorAt(km, 0, 3), "other");
  EXPECT_STREQ(BehaviorAt(km, 1, 4), "caps_word");
  EXPECT_STREQ(BehaviorAt(km, 5, 0), "other");
}

TEST(KeymapModel, RoutesRespectTriggerPositionsAndHiddenKeys) {
  const Keymap km = ParseKeymap(kOtherKeymap);
  PhysicalLayout layout = RowOfKeys();
  // "c" at 2: Shift from the mt at 1 (any key) but not from 8, whose trigger list names only 3.
  const auto capital = CharRoutes(km, layout, L'C', HostKind::kUs);
  ASSERT_EQ(capital.size(), 1u);
  EXPECT_EQ(capital[0].hold_positions, (std::vector<unsigned>{1}));
  // The expected cost is fixed terms plus the finger costs of both the typed position 2 and the
  // held position 1.
  EXPECT_EQ(capital[0].cost, 10 + 10 + 2 + FingerCost(layout, 2) + FingerCost(layout, 1));
  // The only Ctrl key holds before position 2 alone, and either side's Ctrl is asked for alike.
  const auto ctrl_c = ComboRoutes(km, layout, kModRightCtrl, L'c', HostKind::kUs);
  ASSERT_EQ(ctrl_c.size(), 1u);
  // The single route holds position 9, ctl_a, whose trigger list names only position 2, where c
  // sits.
  EXPECT_EQ(ctrl_c[0], (KeyRoute{0, 2, {9}, false, 20 + FingerCost(layout, 2) + FingerCost(layout, 9)}));
  // Ctrl with o finds nothing because O lies only at 8, outside ctl_a's trigger list. Asking with
  // no modifier at all also finds nothing.
  EXPECT_TRUE(ComboRoutes(km, layout, kModLeftCtrl, L'o', HostKind::kUs).empty());
  EXPECT_TRUE(ComboRoutes(km, layout, 0, L'c', HostKind::kUs).empty());
  const auto left = UsageRoutes(km, layout, 0x50);
  EXPECT_TRUE(left.empty());  // nav is only reached by a tap-dance and a sticky key
  // Hiding position 2, the only c, removes every route to it and puts c among the untypable
  // characters.
  layout.keys[2].hidden = true;
  EXPECT_TRUE(CharRoutes(km, layout, L'c', HostKind::kUs).empty());
  EXPECT_NE(UntypableAscii(km, layout).find(L'c'), std::wstring::npos);
  // With the full row, every layer's count matches; popping the last key makes all three layers
  // disagree, and the third message names nav with 12 bindings against 11 keys.
  EXPECT_EQ(KeyCountDiagnostics(km, layout).size(), 0u);
  layout.keys.pop_back();
  const auto counts = KeyCountDiagnostics(km, layout);
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[2], ".keymap: nav の割り当ての数 12 が キーの数 11 と違う");
}

TEST(KeymapModel, AnUnreadKeymapAnswersNothing) {
  const Keymap km = ParseKeymap("not a keymap");
  EXPECT_FALSE(km.ok);
  PhysicalLayout layout = RowOfKeys();
  EXPECT_TRUE(CharRoutes(km, layout, L'a', HostKind::kJis).empty());
  EXPECT_TRUE(WaysToLayer(km, 1).empty());
  // Every printable character from 0x20 up to, not including, 0x7F is untypable: 95 of them.
  EXPECT_EQ(UntypableAscii(km, layout).size(), 0x7Fu - 0x20u);
}

// With no choice, the bundled text is used under the default label. Choosing the recommended path
// adds a not-written-yet notice, which clears once the stored left-image hash equals the hash of
// the recommended text. A chosen file is read through the callback, and when it cannot be read the
// bundled text is used under the unreadable-copy label.
TEST(KeymapSource, SelectsTheTextInForce) {
  const std::string recommended = "recommended text";
  const auto no_file = [](const std::string&) { return std::optional<std::string>(); };
  const auto file = [](const std::string& path) { return std::optional<std::string>("file:" + path); };

  KeymapSelection s = SelectKeymapText({}, recommended, file);
  EXPECT_EQ(s.text, recommended);
  EXPECT_EQ(s.source, "bundled");
  EXPECT_EQ(s.label_text, kTextDefaultKeymap);

  KeymapChoice choice{true, std::string(kRecommendedKeymapPath), std::nullopt};
  s = SelectKeymapText(choice, recommended, file);
  EXPECT_EQ(s.label_text, kTextRecommendedJis);
  EXPECT_EQ(s.notice_text, kTextNotWrittenYet);
  choice.left_image_keymap_hash = KeymapHash(recommended);
  EXPECT_EQ(SelectKeymapText(choice, recommended, file).notice_text, 0);

  choice = {true, std::string("C:/zmk/ostraval.keymap"), std::nullopt};
  s = SelectKeymapText(choice, recommended, file);
  EXPECT_EQ(s.text, "file:C:/zmk/ostraval.keymap");
  EXPECT_EQ(s.source, "keymap_file");
  EXPECT_EQ(s.label_argument, "C:/zmk/ostraval.keymap");
  s = SelectKeymapText(choice, recommended, no_file);
  EXPECT_EQ(s.text, recommended);
  EXPECT_EQ(s.source, "bundled");
  EXPECT_EQ(s.label_text, kTextUnreadableCopy);
}

TEST(KeymapSource, ReadsAtMostOneMebibyte) {
  fg::testing::ScratchFolder dir;
  const std::wstring small = dir.File(L"small.keymap"), big = dir.File(L"big.keymap");
  ASSERT_TRUE(fg::testing::WriteTestFile(small, "/ { };"));
  // One byte over kMaxKeymapFileBytes makes the read give nothing at all rather than a shortened
  // text.
  ASSERT_TRUE(fg::testing::WriteTestFile(big, std::string(kMaxKeymapFileBytes + 1, ' ')));
  EXPECT_EQ(ReadKeymapFile(WideToUtf8(small)), std::optional<std::string>("/ { };"));
  EXPECT_EQ(ReadKeymapFile(WideToUtf8(big)), std::nullopt);
  EXPECT_EQ(KeymapHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Recording the same text again for the same keyboard returns the first version unchanged, keeping
// its source and ignoring the new path. New text gets the next number, and numbering starts again
// at 1 for another keyboard, even for text that keyboard has not stored before.
TEST(KeymapSource, VersionsNumberEachNewTextOnce) {
  fg::testing::ScratchFolder dir;
  OpenResult opened = Database::Open(dir.File(L"fingrail.db"), SchemaSteps());
  ASSERT_EQ(opened.status, OpenStatus::kOk);
  Database& db = *opened.database;
  const auto first = RecordKeymapVersion(db, "kb-001", "bundled", std::nullopt, "one", 100);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->number, 1);
  EXPECT_EQ(first->path, std::nullopt);
  EXPECT_EQ(first->created_at, 100);
  const auto again = RecordKeymapVersion(db, "kb-001", "keymap_file", std::string("x"), "one", 200);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, first->id);
  EXPECT_EQ(again->source, "bundled");
  const auto second = RecordKeymapVersion(db, "kb-001", "keymap_file", std::string("C:/k.keymap"), "two", 300);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->number, 2);
  EXPECT_EQ(second->path, std::optional<std::string>("C:/k.keymap"));
  const auto other = RecordKeymapVersion(db, "kb-002", "bundled", std::nullopt, "two", 400);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->number, 1);
}

}  // namespace
}  // namespace fg
