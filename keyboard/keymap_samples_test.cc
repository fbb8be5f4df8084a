// Keymaps written in the styles people use (testdata/): what the reader can read must be exactly
// right, and everything else must be a diagnostic, never an invented binding.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "keyboard/keymap.h"
#include "platform/testing/source_files.h"

namespace fg {
namespace {

using Texts = std::vector<std::string>;

std::string ReadSample(const char* name) {
  std::string text = testing::ReadSourceFile(std::string("keyboard/testdata/") + name);
  EXPECT_FALSE(text.empty()) << name;
  return text;
}

// The line (from 1) of the first occurrence of `needle`, so that expected diagnostics follow
// edits of the sample files.
std::string LineOf(std::string_view text, std::string_view needle) {
  const size_t at = text.find(needle);
  EXPECT_NE(at, std::string_view::npos) << needle;
  int line = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n';
  return std::to_string(line);
}

Binding B(std::string behavior, std::vector<std::string> params = {}) {
  return Binding{std::move(behavior), std::move(params)};
}

void ExpectLayer(const Keymap& keymap, size_t index, const char* name, const char* display_name, size_t size) {
  ASSERT_LT(index, keymap.layers.size());
  EXPECT_EQ(keymap.layers[index].name, name);
  EXPECT_EQ(keymap.layers[index].display_name, display_name);
  EXPECT_EQ(keymap.layers[index].bindings.size(), size) << name;
}

TEST(KeymapSamples, Split36WithRowCommentsInsideBindings) {
  const Keymap keymap = ParseKeymap(ReadSample("split36.keymap"));
  ASSERT_TRUE(keymap.ok);
  EXPECT_TRUE(keymap.diagnostics.empty());
  ASSERT_EQ(keymap.layers.size(), 4u);
  ExpectLayer(keymap, 0, "base", "Base", 36);
  ExpectLayer(keymap, 1, "lower", "Num", 36);
  ExpectLayer(keymap, 2, "raise", "Sym", 36);
  ExpectLayer(keymap, 3, "adjust", "adjust", 36);
  const auto& base = keymap.layers[0].bindings;
  EXPECT_EQ(base[0], B("kp", {"Q"}));
  EXPECT_EQ(base[10], B("hml", {"LGUI", "A"}));
  EXPECT_EQ(base[19], B("hmr", {"RGUI", "SEMI"}));
  EXPECT_EQ(base[29], B("kp", {"FSLH"}));
  EXPECT_EQ(base[31], B("lt", {"1", "SPACE"}));
  EXPECT_EQ(base[35], B("kp", {"DEL"}));
  const auto& lower = keymap.layers[1].bindings;
  EXPECT_EQ(lower[14], B("trans"));
  EXPECT_EQ(lower[19], B("kp", {"LS(N1)"}));
  EXPECT_EQ(lower[20], B("kp", {"LC( Z )"}));
  EXPECT_EQ(lower[24], B("none"));
  const auto& raise = keymap.layers[2].bindings;
  EXPECT_EQ(raise[20], B("bt", {"BT_SEL", "0"}));
  EXPECT_EQ(raise[22], B("bt", {"BT_CLR"}));
  EXPECT_EQ(raise[25], B("kp", {"UNDER"}));
  const auto& adjust = keymap.layers[3].bindings;
  EXPECT_EQ(adjust[11], B("kp", {"F12"}));
  EXPECT_EQ(adjust[21], B("bootloader"));
  ASSERT_EQ(keymap.behaviors.size(), 2u);
  EXPECT_EQ(keymap.behaviors[0].name, "hml");
  EXPECT_EQ(keymap.behaviors[0].tapping_term_ms, 280);
  EXPECT_EQ(keymap.behaviors[0].hold_trigger_key_positions.size(), 21u);
  EXPECT_EQ(keymap.behaviors[1].hold_trigger_key_positions.front(), 0);
  ASSERT_EQ(keymap.conditional_layers.size(), 1u);
  EXPECT_EQ(keymap.conditional_layers[0].if_layers, (std::vector<int>{1, 2}));
  EXPECT_EQ(keymap.conditional_layers[0].then_layer, 3);
}

TEST(KeymapSamples, Split34WithCombosAndNamedLayers) {
  const std::string text = ReadSample("split34.keymap");
  const Keymap keymap = ParseKeymap(text);
  ASSERT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics, Texts{});
  // Combos with positions and layers written as definitions.
  ASSERT_EQ(keymap.combos.size(), 2u);
  EXPECT_EQ(keymap.combos[0].timeout_ms, 40);
  EXPECT_EQ(keymap.combos[1].binding, B("caps_word"));
  EXPECT_EQ(keymap.combos[1].layers, (std::vector<int>{0}));
  EXPECT_EQ(keymap.combos[1].key_positions.size(), 2u);
  ASSERT_EQ(keymap.layers.size(), 4u);
  ExpectLayer(keymap, 0, "default_layer", "Colemak", 34);
  ExpectLayer(keymap, 1, "nav_layer", "Nav", 34);
  ExpectLayer(keymap, 2, "sym_layer", "Sym", 34);
  ExpectLayer(keymap, 3, "fun_layer", "fun_layer", 34);
  const auto& base = keymap.layers[0].bindings;
  EXPECT_EQ(base[9], B("kp", {"SQT"}));
  EXPECT_EQ(base[13], B("kp", {"T"}));
  // Layer names are replaced by the numbers they stand for, as the preprocessor does.
  EXPECT_EQ(base[30], B("lt", {"1", "SPACE"}));
  EXPECT_EQ(base[33], B("lt", {"2", "BSPC"}));
  // One cell list per row.
  const auto& nav = keymap.layers[1].bindings;
  EXPECT_EQ(nav[3], B("kp", {"LA(TAB)"}));
  EXPECT_EQ(nav[10], B("sk", {"LGUI"}));
  EXPECT_EQ(nav[29], B("kp", {"PSCRN"}));
  EXPECT_EQ(nav[30], B("trans"));
  EXPECT_EQ(keymap.layers[2].bindings[29], B("kp", {"QMARK"}));
  EXPECT_EQ(keymap.layers[3].bindings[5], B("bt", {"BT_SEL", "0"}));
  EXPECT_EQ(keymap.layers[3].bindings[29], B("bootloader"));
  ASSERT_EQ(keymap.conditional_layers.size(), 1u);
  EXPECT_EQ(keymap.conditional_layers[0].if_layers, (std::vector<int>{1, 2}));
  EXPECT_EQ(keymap.conditional_layers[0].then_layer, 3);
  EXPECT_TRUE(keymap.behaviors.empty());
}

TEST(KeymapSamples, ManyBehaviours) {
  const std::string text = ReadSample("many_behaviors.keymap");
  const Keymap keymap = ParseKeymap(text);
  ASSERT_TRUE(keymap.ok);
  EXPECT_TRUE(keymap.intent_jis);
  EXPECT_EQ(keymap.diagnostics,
            (Texts{LineOf(text, "mods = <(MOD_LSFT|MOD_SHIFT)>") + " 行: 修飾が読めない (MOD_LSFT|MOD_SHIFT)",
                   "lt_sym の段（2）が macro の段（1）と違う"}));
  ASSERT_EQ(keymap.layers.size(), 3u);
  ExpectLayer(keymap, 0, "base", "基本", 42);
  ExpectLayer(keymap, 1, "symbol", "記号", 42);
  ExpectLayer(keymap, 2, "adjust", "調整", 42);
  const auto& base = keymap.layers[0].bindings;
  EXPECT_EQ(base[11], B("bspc_del"));
  EXPECT_EQ(base[12], B("caps_word"));
  EXPECT_EQ(base[15], B("hm", {"LSHFT", "D"}));
  EXPECT_EQ(base[20], B("hm_r", {"RSHFT", "K"}));
  EXPECT_EQ(base[23], B("td_quote"));
  EXPECT_EQ(base[24], B("sk", {"LSHFT"}));
  EXPECT_EQ(base[32], B("comma_morph"));
  // The user's own sticky key is read as the sticky key it is, and named as written.
  EXPECT_EQ(base[35], B("sk", {"RSHFT"}));
  EXPECT_EQ(base[35].written_as, "skq");
  EXPECT_EQ(base[37], B("lt_sym", {"1", "SPACE"}));
  EXPECT_EQ(base[41], B("lt_sym", {"2", "TAB"}));
  EXPECT_EQ(keymap.layers[0].sensor_bindings, (std::vector<Binding>{B("inc_dec_kp", {"C_VOL_UP", "C_VOL_DN"})}));
  EXPECT_EQ(keymap.layers[1].bindings[25], B("email"));
  EXPECT_EQ(keymap.layers[1].bindings[26], B("kp", {"LS(LC(N1))"}));
  EXPECT_EQ(keymap.layers[2].bindings[6], B("rgb_ug", {"RGB_TOG"}));
  EXPECT_EQ(keymap.layers[2].bindings[35], B("sys_reset"));

  // Sticky keys and caps word are not among the behaviours read.
  Texts names;
  for (const Behavior& behavior : keymap.behaviors) names.push_back(behavior.name);
  EXPECT_EQ(names, (Texts{"hm", "hm_r", "comma_morph", "bspc_del", "dot_morph", "td_quote", "sym_ind", "lt_sym", "email"}));
  const Behavior& hm = *keymap.FindBehavior("hm");
  // The list is a definition of several numbers, expanded where it is used.
  EXPECT_EQ(hm.hold_trigger_key_positions,
            (std::vector<int>{6, 7, 8, 9, 10, 11, 18, 19, 20, 21, 22, 23, 30, 31, 32, 33, 34, 35, 39, 40, 41}));
  EXPECT_FALSE(hm.hold_trigger_list_unread);
  EXPECT_EQ(hm.tapping_term_ms, 190);
  EXPECT_EQ(hm.flavor, "tap-preferred");
  EXPECT_EQ(keymap.FindBehavior("hm_r")->tapping_term_ms, 220);
  EXPECT_TRUE(keymap.FindBehavior("hm_r")->hold_trigger_on_release);
  EXPECT_EQ(keymap.FindBehavior("comma_morph")->mods, 0x22);
  EXPECT_EQ(keymap.FindBehavior("bspc_del")->keep_mods, 0x20);
  EXPECT_EQ(keymap.FindBehavior("dot_morph")->mods, 0);
  EXPECT_EQ(keymap.FindBehavior("td_quote")->bindings, (std::vector<Binding>{B("kp", {"SQT"}), B("kp", {"DQT"})}));
  EXPECT_EQ(keymap.FindBehavior("sym_ind")->macro_layer, 1);
  EXPECT_FALSE(keymap.FindBehavior("email")->macro_layer);
  EXPECT_EQ(keymap.FindBehavior("lt_sym")->bindings[0], B("mo"));
  ASSERT_EQ(keymap.layer_indicators.size(), 1u);
  EXPECT_EQ(keymap.layer_indicators[0].layer, 1);
  EXPECT_EQ(keymap.layer_indicators[0].key, "F21");
}

TEST(KeymapSamples, HeavyPreprocessorUse) {
  const std::string text = ReadSample("macros_heavy.keymap");
  const Keymap keymap = ParseKeymap(text);
  ASSERT_TRUE(keymap.ok);
  // Definitions with parameters, one of them over continued lines, are read; what depends on
  // files and settings from outside the file is reported.
  EXPECT_EQ(keymap.diagnostics,
            (Texts{LineOf(text, "#include \"") + " 行: 読めない #include \"helpers/key_positions.h\"",
                   LineOf(text, "#ifdef") + " 行: 決められない条件 #ifdef CONFIG_ZMK_MOUSE" +
                       "（成り立たないものとして読んだので、違うかもしれない）",
                   LineOf(text, "#if defined") + " 行: 決められない条件 #if defined(HOST_MAC)" +
                       "（成り立たないものとして読んだので、違うかもしれない）"}));
  // The trailing comment of "#define ADJUST 3" is not part of its value. Blocks that depend on
  // names from outside the file are read as untrue: the #else branch, and no mouse layer.
  EXPECT_EQ(ParseNumber("ADJUST", keymap.definitions), 3);
  EXPECT_EQ(ResolveDefinition("U_UND", keymap.definitions), "&kp LC(Z)");
  EXPECT_EQ(ResolveDefinition("MOUSE_LAYER", keymap.definitions), "MOUSE_LAYER");
  for (const auto& [name, value] : keymap.definitions) EXPECT_EQ(name.find('('), std::string::npos) << name;

  ASSERT_EQ(keymap.layers.size(), 4u);
  // The home-row keys written through "HRM(mod, key)" are the hold-taps it stands for.
  ExpectLayer(keymap, 0, "base_layer", "Base", 42);
  const auto& base = keymap.layers[0].bindings;
  EXPECT_EQ(base[11], B("kp", {"BSPC"}));
  EXPECT_EQ(base[12], B("kp", {"LCTRL"}));
  EXPECT_EQ(base[13], B("hrm", {"LGUI", "A"}));
  EXPECT_EQ(base[16], B("hrm", {"LCTRL", "F"}));
  EXPECT_EQ(base[17], B("kp", {"G"}));
  EXPECT_EQ(base[37], B("mo", {"1"}));
  ExpectLayer(keymap, 1, "lower_layer", "Lower", 42);
  ExpectLayer(keymap, 2, "raise_layer", "Raise", 42);
  ExpectLayer(keymap, 3, "adjust_layer", "Adjust", 42);
  // Definitions that stand for whole bindings read as those bindings.
  const auto& lower = keymap.layers[1].bindings;
  EXPECT_EQ(lower[0], B("trans"));
  EXPECT_EQ(lower[13], B("kp", {"LC(Z)"}));
  EXPECT_EQ(lower[14], B("kp", {"LC(C)"}));
  EXPECT_EQ(lower[15], B("kp", {"LC(V)"}));
  EXPECT_EQ(lower[16], B("none"));
  EXPECT_EQ(lower[18], B("kp", {"LEFT"}));
  EXPECT_EQ(lower[40], B("mo", {"3"}));
  EXPECT_EQ(keymap.layers[2].bindings[23], B("kp", {"GRAVE"}));
  EXPECT_EQ(keymap.layers[3].bindings[12], B("sys_reset"));
  EXPECT_EQ(keymap.layers[3].bindings[41], B("trans"));
  ASSERT_EQ(keymap.behaviors.size(), 2u);  // the hold-tap, and the macro of the "macros" node
  EXPECT_EQ(keymap.behaviors[0].name, "hrm");
  EXPECT_EQ(keymap.behaviors[1].name, "arrow");
  EXPECT_EQ(keymap.behaviors[1].kind, BehaviorKind::kMacro);
  ASSERT_EQ(keymap.conditional_layers.size(), 1u);
  EXPECT_EQ(keymap.conditional_layers[0].if_layers, (std::vector<int>{1, 2}));
  EXPECT_EQ(keymap.conditional_layers[0].then_layer, 3);
}

// The common style of user configurations: key positions named by definitions, a layer left out
// with "#if 0", the older "chosen" node, a quotation mark inside a layer's name.
TEST(KeymapSamples, UserConfigWithNamedPositions) {
  const std::string text = ReadSample("user_config.keymap");
  const Keymap keymap = ParseKeymap(text);
  ASSERT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics, Texts{});  // the "chosen" node is the firmware's, and says nothing here
  ASSERT_EQ(keymap.layers.size(), 4u);
  ExpectLayer(keymap, 0, "base_layer", "Base \"main\"", 42);
  ExpectLayer(keymap, 1, "lower_layer", "Lower", 42);
  ExpectLayer(keymap, 2, "raise_layer", "Raise", 42);
  ExpectLayer(keymap, 3, "adjust_layer", "Adjust", 42);
  EXPECT_EQ(keymap.layers[0].bindings[35], B("mo", {"1"}));
  EXPECT_EQ(keymap.layers[1].bindings[40], B("mo", {"3"}));
  EXPECT_EQ(keymap.layers[3].bindings[6], B("rgb_ug", {"RGB_TOG"}));
  EXPECT_EQ(keymap.FindBehavior("hml")->hold_trigger_key_positions,
            (std::vector<int>{6, 7, 8, 9, 10, 11, 18, 19, 20, 21, 22, 23, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                              40, 41}));
  EXPECT_EQ(keymap.FindBehavior("hmr")->hold_trigger_key_positions.size(), 25u);
}

// The helper library's macros build the nodes they are documented to build, also where the
// library itself lies outside the keymap's folder.
TEST(KeymapSamples, HelperMacrosReadAsTheNodesTheyBuild) {
  const Keymap keymap = ParseKeymap(ReadSample("zmk_helpers.keymap"));
  ASSERT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics, Texts{});
  ASSERT_EQ(keymap.layers.size(), 4u);
  EXPECT_EQ(keymap.layers[0].name, "layer_base");
  EXPECT_EQ(keymap.layers[0].display_name, "base");
  EXPECT_EQ(keymap.layers[0].bindings,
            (std::vector<Binding>{B("kp", {"Q"}), B("hml", {"LSHFT", "A"}), B("td_esc", {}), B("git_status", {})}));
  const Behavior* hml = keymap.FindBehavior("hml");
  ASSERT_NE(hml, nullptr);
  EXPECT_EQ(hml->kind, BehaviorKind::kHoldTap);
  EXPECT_EQ(hml->tapping_term_ms, 280);
  EXPECT_EQ(hml->hold_trigger_key_positions, (std::vector<int>{6, 7, 8, 9, 10, 11, 18, 19, 20, 21, 22, 23}));
  ASSERT_NE(keymap.FindBehavior("td_esc"), nullptr);
  EXPECT_EQ(keymap.FindBehavior("td_esc")->kind, BehaviorKind::kTapDance);
  ASSERT_NE(keymap.FindBehavior("ae"), nullptr);  // a Unicode character, typed through the host
  EXPECT_EQ(keymap.layers[3].bindings[0], B("ae", {}));
  ASSERT_NE(keymap.FindBehavior("git_status"), nullptr);
  EXPECT_EQ(keymap.FindBehavior("git_status")->kind, BehaviorKind::kMacro);
  EXPECT_EQ(keymap.FindBehavior("git_status")->bindings.size(), 12u);

  ASSERT_EQ(keymap.combos.size(), 3u);
  EXPECT_EQ(keymap.combos[0].key_positions, (std::vector<int>{4, 3}));
  EXPECT_TRUE(keymap.combos[0].layers.empty());  // every layer
  EXPECT_EQ(keymap.combos[0].timeout_ms, 50);
  EXPECT_EQ(keymap.combos[1].binding, B("kp", {"UNDER"}));
  EXPECT_EQ(keymap.combos[1].layers, (std::vector<int>{2}));
  EXPECT_EQ(keymap.combos[2].key_positions, (std::vector<int>{38, 39}));
  EXPECT_EQ(keymap.combos[2].layers, (std::vector<int>{0, 1}));
  EXPECT_EQ(keymap.combos[2].timeout_ms, 30);
  ASSERT_EQ(keymap.conditional_layers.size(), 2u);
  for (const ConditionalLayer& conditional : keymap.conditional_layers) {
    EXPECT_EQ(conditional.then_layer, 3);
    EXPECT_EQ(conditional.if_layers.size(), 2u);
  }
}

// A user's own definitions that write nodes are expanded where they are called, as the
// preprocessor does; a call that does not fit its definition is said, not guessed.
TEST(KeymapSamples, OwnDefinitionsWriteNodes) {
  const Keymap keymap = ParseKeymap(
      "#define COMBO(name, keypress, keypos) combo_##name { timeout-ms = <30>; bindings = <keypress>; "
      "key-positions = <keypos>; };\n"
      "#define LAYER(name, ...) name { display-name = #name; bindings = <__VA_ARGS__>; };\n"
      "/ {\n  combos {\n    compatible = \"zmk,combos\";\n    COMBO(tab, &kp TAB, 0 1)\n"
      "    COMBO(bad, &kp X)\n  };\n"
      "  keymap {\n    compatible = \"zmk,keymap\";\n    LAYER(Base, &kp A &kp LS(B))\n  };\n};\n");
  ASSERT_TRUE(keymap.ok);
  ASSERT_EQ(keymap.combos.size(), 1u);
  EXPECT_EQ(keymap.combos[0].name, "combo_tab");
  EXPECT_EQ(keymap.combos[0].timeout_ms, 30);
  ASSERT_EQ(keymap.layers.size(), 1u);
  EXPECT_EQ(keymap.layers[0].display_name, "Base");
  EXPECT_EQ(keymap.layers[0].bindings, (std::vector<Binding>{B("kp", {"A"}), B("kp", {"LS(B)"})}));
  EXPECT_EQ(keymap.diagnostics, (Texts{"7 行: 引数の数が合わない COMBO"}));

  // A kind of behaviour the helper library does not have is named as the user wrote it.
  const Keymap unknown = ParseKeymap("#include <zmk-helpers/helper.h>\nZMK_BEHAVIOR(rse, mod_morpth, mods = <1>;)\n");
  EXPECT_EQ(unknown.diagnostics.front(), "2 行: ZMK_BEHAVIOR の知らない種類 mod_morpth");
}

}  // namespace
}  // namespace fg
