/*
 * Tests ParseKeymap end to end by feeding it keymap text and checking ok, the layers, behaviours,
 * combos, and the exact diagnostic texts, each with its line number. No test passes include files,
 * so every #include other than the firmware's own is reported as unreadable. WithLayer wraps layer
 * body lines in a minimal keymap, so each test writes only the part it checks. Several tests
 * compare the whole diagnostic list, which checks both the order and the line numbering together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/keymap.h"

namespace fg {
namespace {

using Texts = std::vector<std::string>;

// A keymap node with one layer around the given layer body lines, and `empty_layers` more
// layers without bindings after it.
std::string WithLayer(const std::string& before, const std::string& layer_body, int empty_layers = 0) {
  std::string text = before + "/ {\n  keymap {\n    compatible = \"zmk,keymap\";\n    base {\n" + layer_body + "    };\n";
  // Empty layers l1, l2, … make layer numbers up to empty_layers valid for the range checks.
  for (int i = 0; i < empty_layers; ++i) text += "    l" + std::to_string(i + 1) + " { };\n";
  return text + "  };\n};\n";
}

// The second layer's empty display-name and the third's numeric one both leave the node name as
// the display name. The third layer has no bindings property, so its bindings are empty.
TEST(KeymapReader, ReadsLayersInTextOrder) {
  const Keymap keymap = ParseKeymap(
      "/ {\n"
      "  keymap {\n"
      "    compatible = \"zmk,keymap\";\n"
      "    first { display-name = \"One\"; bindings = <&kp A &mo 1>; sensor-bindings = <&inc_dec_kp UP DOWN>; };\n"
      "    second { display-name = \"\"; bindings = <&trans &none>; };\n"
      "    third { display-name = <1>; };\n"
      "  };\n"
      "};\n");
  ASSERT_TRUE(keymap.ok);
  EXPECT_TRUE(keymap.diagnostics.empty());
  ASSERT_EQ(keymap.layers.size(), 3u);
  EXPECT_EQ(keymap.layers[0].display_name, "One");
  // Parameters stay as text, so "&mo 1" gives the parameter "1", not a number.
  EXPECT_EQ(keymap.layers[0].bindings, (std::vector<Binding>{{"kp", {"A"}}, {"mo", {"1"}}}));
  EXPECT_EQ(keymap.layers[0].sensor_bindings, (std::vector<Binding>{{"inc_dec_kp", {"UP", "DOWN"}}}));
  EXPECT_EQ(keymap.layers[1].display_name, "second");
  EXPECT_EQ(keymap.layers[1].bindings, (std::vector<Binding>{{"trans", {}}, {"none", {}}}));
  EXPECT_EQ(keymap.layers[2].display_name, "third");
  EXPECT_TRUE(keymap.layers[2].bindings.empty());
  EXPECT_FALSE(keymap.intent_jis);
}

TEST(KeymapReader, FindsTheJisMarkerAnywhere) {
  // The text has no keymap, so reading fails, but the marker is still found.
  EXPECT_TRUE(ParseKeymap("// fingrail: intent=jis\n").intent_jis);
  EXPECT_TRUE(ParseKeymap(WithLayer("", "/* fingrail: intent=jis */\n")).intent_jis);
  // A similar comment with another value does not match the marker.
  EXPECT_FALSE(ParseKeymap("// fingrail: intent=us\n").intent_jis);
}

TEST(KeymapReader, InterpretationDiagnostics) {
  // Each case compares ok and the whole diagnostic list in order; line numbers count from the
  // start of the case text.
  const struct {
    const char* name;
    std::string text;
    bool ok;
    Texts diagnostics;
  } cases[] = {
      {"unknown root child", "/ {\n  chosen { };\n  sensors {\n compatible = \"zmk,keymap-sensors\"; };\n};\n" +
                                 WithLayer("", ""),
       true, {"3 行: v1 では読まない節 sensors（zmk,keymap-sensors）"}},
      {"keymap without layers", "/ {\n keymap {\n compatible = \"zmk,keymap\";\n };\n};\n", false,
       {"keymap の節にレイヤーが無い"}},
      {"no keymap", "/ { behaviors { }; };", false, {"keymap の節（compatible = \"zmk,keymap\"）が無い"}},
      {"empty text", "", false, {"keymap の節（compatible = \"zmk,keymap\"）が無い"}},
      {"unknown behaviour", "/ {\n behaviors {\n  sk2: sticky {\n compatible = \"zmk,behavior-sticky-key\"; };\n"
                            "  plain { };\n  tri: tri_state { compatible = \"zmk,behavior-tri-state\"; };\n };\n};\n" +
                                WithLayer("", ""),
       true, {"5 行: 読めない behavior plain（）", "6 行: 読めない behavior tri（zmk,behavior-tri-state）"}},
      {"bad mods", "/ {\n behaviors {\n  mm { compatible = \"zmk,behavior-mod-morph\";\n"
                   "   mods = <(MOD_LSFT|)>;\n   keep-mods = <MOD_NOPE>;\n };\n };\n};\n" + WithLayer("", ""),
       true, {"4 行: 修飾が読めない (MOD_LSFT|)", "5 行: 修飾が読めない MOD_NOPE"}},
      {"bad conditional layers",
       "/ {\n cond {\n  compatible = \"zmk,conditional-layers\";\n"
       "  two_then { if-layers = <1 2>; then-layer = <3 4>; };\n"
       "  no_if { then-layer = <3>; };\n"
       "  word {\n if-layers = <1 X>;\n then-layer = <3>; };\n };\n};\n" + WithLayer("", "", 3),
       true,
       {"4 行: conditional layer が読めない two_then", "5 行: conditional layer が読めない no_if",
        "7 行: 数が読めない X"}},
      {"bad numbers", "/ {\n behaviors {\n  ht { compatible = \"zmk,behavior-hold-tap\";\n"
                      "   hold-trigger-key-positions = <1 1000000 2>;\n   tapping-term-ms = <fast>; };\n };\n};\n" +
                          WithLayer("", ""),
       true, {"4 行: 数が読めない 1000000", "5 行: 数が読めない fast"}},
      {"layer binding problems", WithLayer("", "      bindings = <A &kp B>, \"C\";\n"), true,
       {"5 行: & の前に引数 A", "5 行: bindings に文字列"}},
  };
  // c.name labels the failures of each case.
  for (const auto& c : cases) {
    const Keymap keymap = ParseKeymap(c.text);
    EXPECT_EQ(keymap.ok, c.ok) << c.name;
    EXPECT_EQ(keymap.diagnostics, c.diagnostics) << c.name;
  }
}

// What real keymaps hold besides layers and the four modelled behaviours: instances of the
// firmware's own behaviours, a macros section, conditional layers among the behaviours, combos,
// the chosen node, layers kept free for editing on the keyboard, older layer labels.
TEST(KeymapReader, TheFirmwaresOwnPiecesReadWithoutADiagnostic) {
  // No diagnostic is expected here, so each piece listed above must be read without one.
  const Keymap keymap = ParseKeymap(
      "/ {\n"
      "  chosen { zmk,kscan = &kscan0; };\n"
      "  behaviors {\n"
      "    cw: caps_word_custom { compatible = \"zmk,behavior-caps-word\"; #binding-cells = <0>; };\n"
      "    skq: sticky_quick { compatible = \"zmk,behavior-sticky-key\"; #binding-cells = <1>; bindings = <&kp>;"
      " quick-release; };\n"
      "    sll: sticky_layer { compatible = \"zmk,behavior-sticky-key\"; #binding-cells = <1>; bindings = <&mo>; };\n"
      "    enc: enc_rot { compatible = \"zmk,behavior-sensor-rotate\"; #sensor-binding-cells = <0>;"
      " bindings = <&kp C_VOL_UP>, <&kp C_VOL_DN>; };\n"
      "    tri { compatible = \"zmk,conditional-layers\"; t { if-layers = <1 2>; then-layer = <3>; }; };\n"
      "  };\n"
      "  macros {\n"
      "    hi: hi { compatible = \"zmk,behavior-macro\"; #binding-cells = <0>; bindings = <&macro_tap &kp H &kp I>; };\n"
      "    one: one { compatible = \"zmk,behavior-macro-one-param\"; #binding-cells = <1>;"
      " bindings = <&macro_param_1to1 &kp MACRO_PLACEHOLDER>; };\n"
      "  };\n"
      "  combos {\n"
      "    compatible = \"zmk,combos\";\n"
      "    esc { timeout-ms = <40>; key-positions = <0 1>; bindings = <&kp ESC>; layers = <0 1>; };\n"
      "    tab { key-positions = <2 3 4>; bindings = <&kp TAB>; };\n"
      "  };\n"
      "  keymap {\n"
      "    compatible = \"zmk,keymap\";\n"
      "    base { label = \"Base\"; bindings = <&cw &skq LSHIFT &sll 1 &hi &one A &mkp LCLK &mmv MOVE_UP"
      " &msc SCRL_DOWN &soft_off &kt LCTRL &kp KP_N7 &cp C_VOL_UP>; sensor-bindings = <&enc>; };\n"
      "    l1 { label = \"old\"; display-name = \"Lower\"; bindings = <&trans>; };\n"
      "    l2 { bindings = <&trans>; };\n"
      "    l3 { bindings = <&trans>; };\n"
      "    spare { status = \"reserved\"; };\n"
      "  };\n"
      "};\n");
  ASSERT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics, Texts{});
  // The reserved layer still counts, so there are five layers and it is number 4.
  ASSERT_EQ(keymap.layers.size(), 5u);
  EXPECT_EQ(keymap.layers[0].display_name, "Base");
  // display-name overrides the older label "old".
  EXPECT_EQ(keymap.layers[1].display_name, "Lower");
  EXPECT_TRUE(keymap.layers[4].reserved);
  EXPECT_FALSE(keymap.layers[3].reserved);
  const std::vector<Binding>& base = keymap.layers[0].bindings;
  // Twelve bindings, one per & in the base list.
  ASSERT_EQ(base.size(), 12u);
  EXPECT_EQ(base[11], (Binding{"kp", {"C_VOL_UP"}}));  // the older name of the consumer keys
  EXPECT_EQ(base[11].written_as, "cp");
  // The cw label is renamed to its standard behaviour, and written_as keeps what the text said.
  EXPECT_EQ(base[0], (Binding{"caps_word", {}}));
  EXPECT_EQ(base[0].written_as, "cw");
  // A sticky key bound to &kp reads as sk, and one bound to &mo reads as sl.
  EXPECT_EQ(base[1], (Binding{"sk", {"LSHIFT"}}));
  EXPECT_EQ(base[2], (Binding{"sl", {"1"}}));
  // A macro defined in the keymap keeps its own name, so written_as is empty.
  EXPECT_EQ(base[3], (Binding{"hi", {}}));
  EXPECT_EQ(base[3].written_as, "");
  ASSERT_NE(keymap.FindBehavior("one"), nullptr);
  EXPECT_EQ(keymap.FindBehavior("one")->kind, BehaviorKind::kMacro);
  // The conditional layers inside behaviors give exactly one entry, and then-layer 3 is valid
  // among five layers.
  ASSERT_EQ(keymap.conditional_layers.size(), 1u);
  EXPECT_EQ(keymap.conditional_layers[0].then_layer, 3);
  ASSERT_EQ(keymap.combos.size(), 2u);
  EXPECT_EQ(keymap.combos[0].key_positions, (std::vector<int>{0, 1}));
  EXPECT_EQ(keymap.combos[0].binding, (Binding{"kp", {"ESC"}}));
  EXPECT_EQ(keymap.combos[0].layers, (std::vector<int>{0, 1}));
  EXPECT_EQ(keymap.combos[0].timeout_ms, 40);
  EXPECT_EQ(keymap.combos[1].key_positions, (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(keymap.combos[1].layers.empty());
  // The tab combo has no timeout-ms, so it gets the default of 50.
  EXPECT_EQ(keymap.combos[1].timeout_ms, 50);
}

// The firmware's own headers say nothing; another header is named once, and the key names only
// it defines are one diagnostic, not one per key.
TEST(KeymapReader, KeyNamesOfAnUnknownHeaderAreOneDiagnostic) {
  // These five headers are the firmware's own, so including them is silent.
  const std::string firmware_only =
      "#include <behaviors.dtsi>\n#include <dt-bindings/zmk/keys.h>\n#include <input/processors.dtsi>\n"
      "#include <zephyr/dt-bindings/input/input-event-codes.h>\n#include <behaviors/mouse_keys.dtsi>\n";
  EXPECT_EQ(ParseKeymap(WithLayer(firmware_only, "      bindings = <&kp A>;\n")).diagnostics, Texts{});
  const Keymap keymap = ParseKeymap(WithLayer(
      firmware_only + "#include <locale/keys_de.h>\n",
      "      bindings = <&kp DE_A &kp DE_O &kp DE_A &kp B\n        &kp DE_U &kp DE_SS &kp DE_Z &kp DE_Y &kp DE_X>;\n"));
  ASSERT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics,
            (Texts{"6 行: 読めない #include <locale/keys_de.h>",
                   "11 行: キーコード 7 種を読めない（<locale/keys_de.h> などで定義されているはず）: DE_A, DE_O, DE_U, "
                   "DE_SS, DE_Z ほか"}));
  // Without such a header, every unknown key is still named where it is.
  EXPECT_EQ(ParseKeymap(WithLayer("", "      bindings = <&kp NOPE &kp B &kp NADA>;\n")).diagnostics,
            (Texts{"5 行: 読めないキーコード NOPE", "5 行: 読めないキーコード NADA"}));
}

TEST(KeymapReader, AComboThatCannotBeReadIsNamed) {
  // lone has one key position and two has two bindings, so both are rejected. far is kept, so one
  // combo remains. Its layers = <7> is then caught by the range check, since only layer 0 exists.
  const Keymap keymap = ParseKeymap(
      "/ {\n combos {\n  compatible = \"zmk,combos\";\n  lone { key-positions = <0>; bindings = <&kp A>; };\n"
      "  two { key-positions = <0 1>; bindings = <&kp A &kp B>; };\n  far { key-positions = <0 1>;"
      " bindings = <&kp A>; layers = <7>; };\n };\n};\n" +
      WithLayer("", "      bindings = <&kp A &kp B>;\n"));
  ASSERT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.combos.size(), 1u);
  EXPECT_EQ(keymap.diagnostics, (Texts{"4 行: combo が読めない lone", "5 行: combo が読めない two",
                                       "6 行: 無いレイヤー 7（レイヤーは 0 から 0 まで）"}));
}

TEST(KeymapReader, ConditionalLayersAndBehaviourFields) {
  // TERM expands to (150), and only the first tapping-term value counts, so 99 is ignored. POS_R
  // expands to 6, giving trigger positions 6 and 7.
  const Keymap keymap = ParseKeymap(
      "#define POS_R 6\n#define TERM (150)\n"
      "/ {\n"
      "  behaviors {\n"
      "    hm: homerow {\n"
      "      compatible = \"zmk,behavior-hold-tap\";\n"
      "      #binding-cells = <2>;\n"
      "      flavor = \"balanced\";\n"
      "      tapping-term-ms = <TERM 99>;\n"
      "      bindings = <&kp>, <&kp>;\n"
      "      hold-trigger-key-positions = <POS_R 7>;\n"
      "      hold-trigger-on-release;\n"
      "    };\n"
      "    morph {\n"
      "      compatible = \"zmk,behavior-mod-morph\";\n"
      "      bindings = <&kp COMMA>, <&kp SEMI>;\n"
      "      mods = <(MOD_LSFT|MOD_RSFT)>;\n"
      "      keep-mods = <MOD_RSFT>;\n"
      "    };\n"
      "    td { compatible = \"zmk,behavior-tap-dance\"; bindings = <&kp A>, <&kp B>; };\n"
      "  };\n"
      "  cond { compatible = \"zmk,conditional-layers\"; tri { if-layers = <1 (2)>; then-layer = <3>; }; };\n"
      "};\n" +
      WithLayer("", "", 3));
  ASSERT_TRUE(keymap.ok);
  EXPECT_TRUE(keymap.diagnostics.empty());
  ASSERT_EQ(keymap.behaviors.size(), 3u);
  const Behavior& hm = keymap.behaviors[0];
  EXPECT_EQ(hm.name, "hm");
  EXPECT_EQ(hm.kind, BehaviorKind::kHoldTap);
  EXPECT_EQ(hm.binding_cells, 2);
  EXPECT_EQ(hm.flavor, "balanced");
  EXPECT_EQ(hm.tapping_term_ms, 150);
  // <&kp>, <&kp> gives two bindings without parameters.
  EXPECT_EQ(hm.bindings, (std::vector<Binding>{{"kp", {}}, {"kp", {}}}));
  EXPECT_EQ(hm.hold_trigger_key_positions, (std::vector<int>{6, 7}));
  EXPECT_TRUE(hm.hold_trigger_on_release);
  const Behavior& morph = keymap.behaviors[1];
  EXPECT_EQ(morph.name, "morph");
  EXPECT_EQ(morph.kind, BehaviorKind::kModMorph);
  // 0x22 is what LSFT|RSFT gives here, and 0x20 is RSFT alone.
  EXPECT_EQ(morph.mods, 0x22);
  EXPECT_EQ(morph.keep_mods, 0x20);
  // Fields that mod-morph does not set stay at zero and false.
  EXPECT_EQ(morph.tapping_term_ms, 0);
  EXPECT_FALSE(morph.hold_trigger_on_release);
  EXPECT_EQ(keymap.behaviors[2].kind, BehaviorKind::kTapDance);
  ASSERT_EQ(keymap.conditional_layers.size(), 1u);
  // The parenthesised (2) reads as 2.
  EXPECT_EQ(keymap.conditional_layers[0].if_layers, (std::vector<int>{1, 2}));
  EXPECT_EQ(keymap.conditional_layers[0].then_layer, 3);
  // FindBehavior returns a pointer to the stored element, not a copy.
  EXPECT_EQ(keymap.FindBehavior("td"), &keymap.behaviors[2]);
}

// The layer-indicator macros and the hold-taps that use them, as in the recommended keymap.
const char kIndicatorBehaviors[] =
    "#define SYMBOL 1\n"
    "/ {\n"
    "  behaviors {\n"
    "    ind1: indicator_one {\n"
    "      compatible = \"zmk,behavior-macro\";\n"
    "      bindings = <&macro_press &mo SYMBOL &kp F21>, <&macro_pause_for_release>,\n"
    "                 <&macro_release &mo 1 &kp F21>;\n"
    "    };\n"
    "    ind2: indicator_two {\n"
    "      compatible = \"zmk,behavior-macro\";\n"
    "      bindings = <&macro_tap &kp F24 &macro_press &kp F22 &mo 2 &macro_release &kp F23>;\n"
    "    };\n"
    "    lt1: layer_tap_one {\n"
    "      compatible = \"zmk,behavior-hold-tap\";\n"
    "      bindings = <&ind1>, <&kp>;\n"
    "    };\n"
    "    lt2: layer_tap_two {\n"
    "      compatible = \"zmk,behavior-hold-tap\";\n"
    "      bindings = <&ind2>, <&kp>;\n"
    "    };\n"
    "    three { compatible = \"zmk,behavior-hold-tap\"; bindings = <&ind1>, <&kp>, <&kp>; };\n"
    "  };\n"
    "};\n";

TEST(KeymapReader, LinksLayerMacrosToHoldTaps) {
  // lt1 takes SYMBOL, which is layer 1, and lt2 takes (2); two empty layers make layer 2 valid.
  const Keymap keymap = ParseKeymap(
      WithLayer(kIndicatorBehaviors, "      bindings = <&lt1 SYMBOL SPACE &lt2 (2) RET &three 1 A>;\n", 2));
  ASSERT_TRUE(keymap.ok);
  EXPECT_TRUE(keymap.diagnostics.empty());
  ASSERT_EQ(keymap.layer_indicators.size(), 2u);
  EXPECT_EQ(keymap.layer_indicators[0].layer, 1);
  // The indicator key is the key in ind1's press step, F21.
  EXPECT_EQ(keymap.layer_indicators[0].key, "F21");
  EXPECT_EQ(keymap.layer_indicators[1].layer, 2);
  // For ind2 it is F22, the pressed key, not the tapped F24 or the released F23.
  EXPECT_EQ(keymap.layer_indicators[1].key, "F22");
  EXPECT_EQ(keymap.FindBehavior("ind1")->macro_layer, 1);
  // In a layer-tap, the hold binding becomes mo, and the macro no longer appears in the binding
  // list.
  EXPECT_EQ(keymap.FindBehavior("lt1")->bindings, (std::vector<Binding>{{"mo", {}}, {"kp", {}}}));
  EXPECT_EQ(keymap.FindBehavior("lt2")->bindings[0].behavior, "mo");
  // Only a two-binding hold-tap is a layer-tap.
  EXPECT_EQ(keymap.FindBehavior("three")->bindings[0].behavior, "ind1");
}

// A use of such a hold-tap must name the macro's layer; a missing parameter names none.
TEST(KeymapReader, LayerTapThroughAMacroMustNameItsLayer) {
  const Keymap keymap =
      ParseKeymap(WithLayer(kIndicatorBehaviors, "      bindings = <&lt1 2 SPACE &lt2 X &lt1>;\n", 2));
  ASSERT_TRUE(keymap.ok);
  // Only the unreadable X carries a line. The three mismatch messages have none and follow in
  // binding order; the parameterless &lt1 shows empty parentheses.
  EXPECT_EQ(keymap.diagnostics, (Texts{"28 行: レイヤーの番号が読めない X", "lt1 の段（2）が macro の段（1）と違う",
                                       "lt2 の段（X）が macro の段（2）と違う", "lt1 の段（）が macro の段（1）と違う"}));
}

// Macro steps without the parameter they need give no layer and no key, and no out-of-range read.
TEST(KeymapReader, MacroStepsWithMissingParametersAreIgnored) {
  const Keymap keymap = ParseKeymap(WithLayer(
      "/ { behaviors {\n"
      "  a { compatible = \"zmk,behavior-macro\"; bindings = <&macro_press &mo &kp>; };\n"
      "  b { compatible = \"zmk,behavior-macro\"; bindings = <&macro_press &mo 1 2 &kp A B &mo -1>; };\n"
      "  c { compatible = \"zmk,behavior-macro\"; bindings = <&mo 1 &kp F21>; };\n"
      "  d { compatible = \"zmk,behavior-macro\"; bindings = <&macro_press &mo 3>; };\n"
      "  ht { compatible = \"zmk,behavior-hold-tap\"; bindings = <&d>, <&kp>; };\n"
      "}; };\n",
      "      bindings = <&ht 3 A &kp &lt 1>;\n", 3));
  ASSERT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics, (Texts{"3 行: レイヤーの番号が読めない -1"}));
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_FALSE(keymap.FindBehavior(name)->macro_layer) << name;
    EXPECT_EQ(keymap.FindBehavior(name)->macro_key, "") << name;
  }
  // A layer without a key is no indicator, but still turns the hold-tap into a layer-tap.
  EXPECT_EQ(keymap.FindBehavior("d")->macro_layer, 3);
  EXPECT_TRUE(keymap.layer_indicators.empty());
  EXPECT_EQ(keymap.FindBehavior("ht")->bindings[0].behavior, "mo");
  // The layer's own bindings keep a parameterless &kp and an unknown &lt with their parameters as
  // written.
  EXPECT_EQ(keymap.layers[0].bindings,
            (std::vector<Binding>{{"ht", {"3", "A"}}, {"kp", {}}, {"lt", {"1"}}}));
}

TEST(KeymapReader, EdgeCases) {
  // An ifdef of a name the file does not define is read as untrue, and the user is told.
  Keymap keymap = ParseKeymap(WithLayer("#ifdef MAC\n#define COPY 1\n#endif\n", "      bindings = <&kp A>;\n"));
  EXPECT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics,
            (Texts{"1 行: 決められない条件 #ifdef MAC（成り立たないものとして読んだので、違うかもしれない）"}));
  EXPECT_TRUE(keymap.definitions.empty());

  // A reference node setting another behaviour's options reads silently and is not used.
  keymap = ParseKeymap(WithLayer("&sk {\n  release-after-ms = <900>;\n};\n", ""));
  EXPECT_TRUE(keymap.ok);
  EXPECT_TRUE(keymap.diagnostics.empty());
  EXPECT_TRUE(keymap.behaviors.empty());

  // A modifier function written with spaces stays one parameter.
  keymap = ParseKeymap(WithLayer("", "      bindings = <&kp LS( LC( N2 ) ) &trans>;\n"));
  // The inner spaces of the modifier function are kept in the single parameter.
  EXPECT_EQ(keymap.layers[0].bindings, (std::vector<Binding>{{"kp", {"LS( LC( N2 ) )"}}, {"trans", {}}}));

  // A comment opened inside the keymap node and never closed stops the reading.
  keymap = ParseKeymap("/ {\n  keymap {\n    compatible = \"zmk,keymap\";\n    /* open\n  };\n};\n");
  EXPECT_FALSE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics, (Texts{"4 行: 閉じないコメント", "4 行: 節の中に読めない物"}));
  EXPECT_TRUE(keymap.layers.empty());
}

// Row comments inside a bindings list: neither the "&" nor the ">" in them may change the keys.
TEST(KeymapReader, CommentsInsideBindingsDoNotChangeTheKeys) {
  // The "&" and ">" inside the line and block comments must not start a binding or end the list.
  const Keymap keymap = ParseKeymap(WithLayer("",
                                              "      bindings = <\n"
                                              "        // row 1: &kp Q -> left\n"
                                              "        &kp A /* & > */ &kp B\n"
                                              "        /* thumbs: &mo 1\n"
                                              "           > &lt 2 */ &kp C\n"
                                              "      >;\n"
                                              "      display-name = \"after\";\n"));
  ASSERT_TRUE(keymap.ok);
  EXPECT_TRUE(keymap.diagnostics.empty());
  EXPECT_EQ(keymap.layers[0].bindings, (std::vector<Binding>{{"kp", {"A"}}, {"kp", {"B"}}, {"kp", {"C"}}}));
  // display-name is read after the list, so the list ended at the real ">".
  EXPECT_EQ(keymap.layers[0].display_name, "after");
}

// Line numbers after comments and strings that span lines stay right.
TEST(KeymapReader, LinesAreCountedThroughMultilineItems) {
  const Keymap keymap = ParseKeymap(
      "/ {\n"
      "  keymap {\n"
      "    compatible = \"zmk,keymap\";\n"
      "    base {\n"
      "      display-name = \"two\n"
      "lines\";\n"
      "      bindings = <&kp A\n"
      "        // note\n"
      "      >;\n"
      "      sensor-bindings = <X>;\n"
      "    };\n"
      "  };\n"
      "};\n");
  EXPECT_EQ(keymap.diagnostics, (Texts{"10 行: & の前に引数 X"}));
}

TEST(KeymapReader, SyntaxErrorsStopTheReading) {
  const Keymap keymap = ParseKeymap(WithLayer("#define BASE 0\n", "      bindings = <&kp A>\n"));
  EXPECT_FALSE(keymap.ok);
  EXPECT_TRUE(keymap.layers.empty());
  EXPECT_EQ(keymap.diagnostics, (Texts{"7 行: ; が無い"}));
  // Definitions come from the lexer, so they survive the syntax failure.
  EXPECT_EQ(keymap.definitions, (Definitions{{"BASE", "0"}}));
}

// "#define KEYS_R 6 7 8 ..." used inside a trigger list is the common way to write one; the list
// is what the preprocessor makes of it. A list that still cannot be read says so.
TEST(KeymapReader, DefinitionsExpandInsideTriggerLists) {
  const Keymap keymap = ParseKeymap(WithLayer(
      "#define KEYS_R 6 7 8\n#define THUMBS 10 (11)\n"
      "/ { behaviors {\n"
      "  both { compatible = \"zmk,behavior-hold-tap\"; bindings = <&kp>, <&kp>;\n"
      "    hold-trigger-key-positions = <KEYS_R THUMBS>; };\n"
      "  part { compatible = \"zmk,behavior-hold-tap\"; bindings = <&kp>, <&kp>;\n"
      "    hold-trigger-key-positions = <KEYS_R\n      KEYS_LEFT>; };\n"
      "  none { compatible = \"zmk,behavior-hold-tap\"; bindings = <&kp>, <&kp>;\n"
      "    hold-trigger-key-positions = <KEYS_LEFT>; };\n"
      "}; };\n",
      ""));
  ASSERT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics, (Texts{"8 行: 数が読めない KEYS_LEFT", "10 行: 数が読めない KEYS_LEFT"}));
  const Behavior& both = *keymap.FindBehavior("both");
  // KEYS_R and THUMBS expand in place, and the parenthesised 11 reads as 11.
  EXPECT_EQ(both.hold_trigger_key_positions, (std::vector<int>{6, 7, 8, 10, 11}));
  EXPECT_FALSE(both.hold_trigger_list_unread);
  EXPECT_EQ(keymap.FindBehavior("part")->hold_trigger_key_positions, (std::vector<int>{6, 7, 8}));
  // When part of a list cannot be read, the readable numbers are kept and the list is flagged as
  // unread.
  EXPECT_TRUE(keymap.FindBehavior("part")->hold_trigger_list_unread);
  EXPECT_TRUE(keymap.FindBehavior("none")->hold_trigger_key_positions.empty());
  EXPECT_TRUE(keymap.FindBehavior("none")->hold_trigger_list_unread);
}

// A layer inside "#if 0" is no layer: the layers after it keep their numbers. A name defined
// twice has its last value, as the preprocessor gives it.
TEST(KeymapReader, ConditionalBlocksAndRedefinitionsAsThePreprocessorSeesThem) {
  const Keymap keymap = ParseKeymap(
      "#define GAMING\n"
      "#define NAV 5\n"
      "#define NAV 2\n"
      "/ {\n"
      "  keymap {\n"
      "    compatible = \"zmk,keymap\";\n"
      "    base { bindings = <&mo NAV &kp A>; };\n"
      "#if 0\n"
      "    old { bindings = <&kp B &kp B>; };\n"
      "#endif\n"
      "#ifdef GAMING\n"
      "    game { bindings = <&kp C &kp C>; };\n"
      "#else\n"
      "    work { bindings = <&kp D &kp D>; };\n"
      "#endif\n"
      "#ifndef GAMING\n"
      "    other { };\n"
      "#endif\n"
      "    nav { bindings = <&trans &kp E>; };\n"
      "  };\n"
      "};\n");
  ASSERT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics, (Texts{"3 行: 二度目の #define NAV（後の値を使う）"}));
  ASSERT_EQ(keymap.layers.size(), 3u);
  // old is under #if 0, so game becomes layer 1. #ifdef GAMING chooses game over work, and #ifndef
  // GAMING leaves out other.
  EXPECT_EQ(keymap.layers[1].name, "game");
  EXPECT_EQ(keymap.layers[2].name, "nav");
  // &mo NAV has become "2", the later value.
  EXPECT_EQ(keymap.layers[0].bindings[0], (Binding{"mo", {"2"}}));
}

// Older configurations set the scan matrix in a "chosen" node with a plain reference, and a
// display name may hold escaped quotes; neither may stop the reading.
TEST(KeymapReader, ValidDevicetreeIsNeverFatal) {
  // The chosen node's plain references are silent.
  const Keymap keymap = ParseKeymap(
      "/ {\n"
      "  chosen {\n"
      "    zmk,kscan = &kscan0;\n"
      "    zmk,matrix_transform = &default_transform;\n"
      "  };\n"
      "  keymap {\n"
      "    compatible = \"zmk,keymap\";\n"
      "    base {\n"
      "      display-name = \"Base \\\"main\\\"\";\n"
      "      bindings = &kscan0;\n"
      "      sensor-bindings = /bits/ 8 <1>;\n"
      "    };\n"
      "    second { display-name = &label; bindings = <&kp A>; };\n"
      "  };\n"
      "};\n");
  ASSERT_TRUE(keymap.ok);
  // The bindings reference outside < > and the /bits/ form are each reported, but reading goes on.
  EXPECT_EQ(keymap.diagnostics, (Texts{"10 行: bindings に < > の外の参照 &kscan0", "11 行: 値が読めない sensor-bindings"}));
  ASSERT_EQ(keymap.layers.size(), 2u);
  // The escaped quotes come back as plain quote characters.
  EXPECT_EQ(keymap.layers[0].display_name, "Base \"main\"");
  // display-name = &label is not a string, so the node name is kept.
  EXPECT_EQ(keymap.layers[1].display_name, "second");
  EXPECT_EQ(keymap.layers[1].bindings, (std::vector<Binding>{{"kp", {"A"}}}));
}

// Diagnostics come in line order, whichever stage found them, and a word inside a bindings list
// is reported on its own line.
TEST(KeymapReader, DiagnosticsAreInLineOrder) {
  const Keymap keymap = ParseKeymap(
      "/ {\n"
      "  keymap {\n"
      "    compatible = \"zmk,keymap\";\n"
      "    base {\n"
      "      bindings = <\n"
      "        &kp A &kp B\n"
      "        &kp NOPE /* a comment\n"
      "        over lines */ &nothing\n"
      "      >;\n"
      "    };\n"
      "  };\n"
      "  late { };\n"
      "};\n"
      "#include \"mine.h\"\n");
  EXPECT_EQ(keymap.diagnostics, (Texts{"7 行: 読めないキーコード NOPE", "8 行: 定義の無い behavior &nothing",
                                       "12 行: v1 では読まない節 late", "14 行: 読めない #include \"mine.h\""}));
}

TEST(KeymapReader, DeepNestingIsReportedNotRecursed) {
  std::string text = "/ {\n";
  for (int i = 0; i < 100000; ++i) text += "n{";
  const Keymap keymap = ParseKeymap(text);
  EXPECT_FALSE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics, (Texts{"2 行: 節が深すぎる"}));
}

}  // namespace
}  // namespace fg
