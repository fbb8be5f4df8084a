// The JIS plan and its conditions on the recommended keymap and on small keymaps that show what
// goes wrong on a JIS PC: US symbol keycodes, mod-morphs on symbol keys, symbols left out.
#include "keyboard/jis_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/jis_checks.h"
#include "keyboard/jis_profile.h"
#include "keyboard/keymap.h"
#include "keyboard/testing/ostraval_model.h"
#include "keyboard/testing/test_keymaps.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {
namespace {

using testing::SampleKeymap;

using testing::OstravalLayout;
using testing::ReadResource;
using testing::ReadSourceFile;
using testing::RecommendedKeymap;


// "1:2:tap LS(N2) @>\" LBKT": key, keycode, intended > actual, candidate.
std::string Describe(const JisPlanRow& row) {
  // Wide characters are converted to UTF-8 so the result compares with narrow literals; an empty
  // actual leaves the text ending in ">", as in ")> LS(N9)".
  std::string text = RowKey(row) + " " + row.keycode + " " + WideToUtf8(row.intended) + ">" + WideToUtf8(row.actual);
  if (!row.candidate.empty()) text += " " + row.candidate;
  return text;
}

// Also checks, on every row, that ok means actual equals intended and that an ok row offers no
// candidate, before filtering to the differences when asked.
std::vector<std::string> Describe(const std::vector<JisPlanRow>& rows, bool only_differences) {
  std::vector<std::string> out;
  for (const JisPlanRow& row : rows) {
    EXPECT_EQ(row.ok, row.actual == row.intended) << Describe(row);
    if (row.ok) {
      EXPECT_TRUE(row.candidate.empty()) << Describe(row);
    }
    if (!only_differences || !row.ok) out.push_back(Describe(row));
  }
  return out;
}

TEST(JisPlan, RecommendedKeymapTypesEverySymbolAsMeantAndPassesEveryCondition) {
  const Keymap& keymap = RecommendedKeymap();
  ASSERT_TRUE(keymap.ok);
  const std::vector<JisPlanRow> rows = BuildJisPlan(keymap, OstravalLayout());
  // With only differences listed, an empty result means every row types what it is meant to type.
  EXPECT_TRUE(Describe(rows, true).empty());
  // base: @ - ¥ | , ; . : / ; symbol: 29 keys; numnav: ten digits and + - * / =.
  EXPECT_EQ(rows.size(), 9u + 29u + 15u);
  // find returning 0 would mean a keycode starting with GRAVE; none may.
  for (const JisPlanRow& row : rows) EXPECT_NE(row.keycode.find("GRAVE"), 0u) << Describe(row);

  const JisChecks checks = ComputeJisChecks(rows, keymap, OstravalLayout(), JisProfile{});
  EXPECT_TRUE(checks.AllPass());
  // All 32 symbols are required while nothing is excluded; excluding two lowers this to 30, as in
  // the missing-symbols test.
  EXPECT_EQ(checks.required_symbols, 32);
  EXPECT_FALSE(checks.confirmed);
  const std::vector<JisCheckLine> lines = JisCheckLines(checks);
  ASSERT_EQ(lines.size(), 5u);
  const int texts[] = {kTextJisDigitsAll, kTextJisSymbolsAll, kTextJisKeysMatch, kTextJisReasonsAll, kTextJisNotConfirmed};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(lines[i].text, texts[i]);
    // The first four lines pass; the fifth reports no confirmation, since the empty profile was
    // never confirmed.
    EXPECT_EQ(lines[i].pass, i < 4);
  }
  EXPECT_EQ(lines[1].argument, L"32");
}

TEST(JisPlan, WithoutTheMarkerTheDotMorphsShiftMeansAnApostrophe) {
  std::string text = ReadResource("recommended.keymap");
  const size_t marker = text.find("fingrail: intent=jis");
  ASSERT_NE(marker, std::string::npos);
  // The marker and its replacement are both 20 characters long, so the text keeps its length and
  // only the marker is lost.
  text.replace(marker, 20, "no marker here      ");
  const Keymap keymap = ParseKeymap(text);
  // Losing the marker turns intent_jis off.
  ASSERT_FALSE(keymap.intent_jis);
  const std::vector<std::string> differences = Describe(BuildJisPlan(keymap, OstravalLayout()), true);
  // Without the marker SQT is read as the US apostrophe, while JIS types a colon there, so the row
  // differs and LS(N7) is offered.
  EXPECT_NE(std::find(differences.begin(), differences.end(), "0:32:shift SQT '>: LS(N7)"), differences.end());
}

TEST(JisPlan, UsSymbolKeycodesGetTheJisKeycodeOfTheirCharacter) {
  const Keymap keymap = SampleKeymap("jis_us_symbols.keymap");
  ASSERT_TRUE(keymap.ok) << keymap.diagnostics.front();
  const std::vector<JisPlanRow> rows = BuildJisPlan(keymap, OstravalLayout());
  // For 1:2, for example: US Shift+2 is meant as "@", a JIS host types a double quote, and LBKT is
  // the keycode that gives "@" on JIS.
  EXPECT_EQ(Describe(rows, true), (std::vector<std::string>{
                                      "0:23:tap SQT '>: LS(N7)",
                                      "1:2:tap LS(N2) @>\" LBKT",
                                      "1:6:tap LS(N6) ^>& EQL",
                                      "1:7:tap LS(N7) &>' LS(N6)",
                                      "1:8:tap LS(N8) *>( LS(SQT)",
                                      "1:9:tap LS(N9) (>) LS(N8)",
                                      "1:10:tap LS(N0) )> LS(N9)",
                                      "1:13:tap EQUAL =>^ LS(MINUS)",
                                      "1:14:tap LS(EQUAL) +>~ LS(SCLN)",
                                      "1:15:tap LBKT [>@ RBKT",
                                      "1:16:tap RBKT ]>[ BSLH",
                                      "1:17:tap LS(LBKT) {>` LS(RBKT)",
                                      "1:18:tap LS(RBKT) }>{ LS(BSLH)",
                                      "1:19:tap BSLH \\>] INT1",
                                      "1:20:tap LS(BSLH) |>} LS(INT3)",
                                      "1:21:tap LS(MINUS) _>= LS(INT1)",
                                      "1:22:tap LS(SEMI) :>+ SQT",
                                      "1:23:tap LS(SQT) \">* LS(N2)",
                                  }));
  // Grave in any form is the 半角/全角 key: never a row. The rest types what it means.
  EXPECT_EQ(rows.size(), 6u + 24u + 10u);
  // npos here: GRAVE may appear nowhere in any keycode, not only at its start.
  for (const JisPlanRow& row : rows) EXPECT_EQ(row.keycode.find("GRAVE"), std::string::npos);

  const JisChecks checks = ComputeJisChecks(rows, keymap, OstravalLayout(), JisProfile{});
  // 18 matches the 18 rows listed as differences above.
  EXPECT_EQ(checks.fix_count, 18);
  EXPECT_EQ(checks.missing_numbers, L"");
  // What JIS types from these keys leaves no way to the characters the US keycodes were meant for.
  EXPECT_EQ(checks.missing_symbols, L"\\_|");
  EXPECT_FALSE(checks.AllPass());
}

TEST(JisPlan, ModMorphsGiveATapAndAShiftRowAndPlainShiftedKeysOnlyATap) {
  const Keymap keymap = SampleKeymap("jis_mod_morphs.keymap");
  ASSERT_TRUE(keymap.ok) << keymap.diagnostics.front();
  const std::vector<JisPlanRow> rows = BuildJisPlan(keymap, OstravalLayout());
  EXPECT_EQ(Describe(rows, false), (std::vector<std::string>{
                                       "0:11:tap MINUS ->-",          // a Ctrl morph: no Shift row
                                       "0:13:shift LS(N1) !>!",       // the letter tap makes no row
                                       "0:22:tap LS(N2) @>\" LBKT",  // Shift is part of the keycode
                                       "0:31:tap COMMA ,>,",
                                       "0:31:shift SEMI ;>;",
                                       "0:32:tap DOT .>.",
                                       "0:32:shift LS(SEMI) :>+ SQT",
                                       "0:33:tap SLASH />/",
                                       "0:33:shift N2 @>\" LBKT",     // keep-mods keeps Shift
                                   }));
  const JisChecks checks = ComputeJisChecks(rows, keymap, OstravalLayout(), JisProfile{});
  // Three differences: the three rows above that carry a candidate.
  EXPECT_EQ(checks.fix_count, 3);
}

TEST(JisPlan, AKeymapWithoutSomeSymbolsFailsTheTypingConditions) {
  const Keymap keymap = SampleKeymap("jis_missing_symbols.keymap");
  ASSERT_TRUE(keymap.ok) << keymap.diagnostics.front();
  // The marker must be on, since the expected rows read keys by what JIS types.
  ASSERT_TRUE(keymap.intent_jis);
  const std::vector<JisPlanRow> rows = BuildJisPlan(keymap, OstravalLayout());
  // Under the marker a key means what JIS types, except where JIS types nothing: Shift+0 still
  // means ")".
  EXPECT_EQ(Describe(rows, true), (std::vector<std::string>{"1:10:tap LS(N0) )> LS(N9)"}));
  EXPECT_EQ(rows.size(), 6u + 9u + 1u + 2u);

  JisProfile profile;
  JisChecks checks = ComputeJisChecks(rows, keymap, OstravalLayout(), profile);
  EXPECT_EQ(checks.missing_numbers, L"0");
  EXPECT_EQ(checks.missing_symbols, L"[\\]_{|}");
  EXPECT_EQ(checks.required_symbols, 32);
  std::vector<JisCheckLine> lines = JisCheckLines(checks);
  EXPECT_EQ(lines[0].text, kTextJisDigitsMissing);
  EXPECT_EQ(lines[0].argument, L"0");
  EXPECT_EQ(lines[1].text, kTextJisSymbolsMissing);
  // The check line separates the missing symbols with spaces, while missing_symbols holds them run
  // together.
  EXPECT_EQ(lines[1].argument, L"[ \\ ] _ { | }");
  EXPECT_EQ(lines[2].text, kTextJisKeysDiffer);
  // The argument counts differing keys: the single Shift+0 row.
  EXPECT_EQ(lines[2].argument, L"1");

  // Dropping symbols takes them out of what must be typeable; one without a reason counts.
  profile.excluded = {{L'[', L"JISでは使わない"}, {L'{', L""}};
  checks = ComputeJisChecks(rows, keymap, OstravalLayout(), profile);
  EXPECT_EQ(checks.missing_symbols, L"\\]_|}");
  // 32 required, less the two excluded.
  EXPECT_EQ(checks.required_symbols, 30);
  EXPECT_EQ(checks.missing_reason_count, 1);
  lines = JisCheckLines(checks);
  EXPECT_EQ(lines[3].text, kTextJisReasonsMissing);
  EXPECT_EQ(lines[3].argument, L"1");
}

// Digits on a layer entered only by tapping into it are typed all the same; without that key
// they are not.
TEST(JisPlan, DigitsReachedByMovingToTheirLayerAreTyped) {
  const auto keymap_with = [](const std::string& way_in) {
    // Builds a 42-key base layer of letters with key 36 as the way into layer 1; layer 1 holds the
    // ten digits on keys 0 to 9 and &to 0 on key 36 to go back.
    std::string text = "/ { keymap { compatible = \"zmk,keymap\";\n base { bindings = <";
    for (int i = 0; i < 42; ++i) text += i == 36 ? " " + way_in : " &kp A";
    text += ">; };\n num { bindings = <&kp N1 &kp N2 &kp N3 &kp N4 &kp N5 &kp N6 &kp N7 &kp N8 &kp N9 &kp N0";
    for (int i = 10; i < 42; ++i) text += i == 36 ? " &to 0" : " &trans";
    return ParseKeymap(text + ">; };\n}; };\n");
  };
  // Each of &to, &tog and &sl on key 36 makes layer 1 reachable, so no digit may be missing.
  for (const std::string way_in : {"&to 1", "&tog 1", "&sl 1"}) {
    const Keymap keymap = keymap_with(way_in);
    ASSERT_TRUE(keymap.ok);
    EXPECT_EQ(ComputeJisChecks(BuildJisPlan(keymap, OstravalLayout()), keymap, OstravalLayout(), {}).missing_numbers,
              L"")
        << way_in;
  }
  // With &none on key 36 layer 1 cannot be reached, and all ten digits are reported missing.
  const Keymap none = keymap_with("&none");
  EXPECT_EQ(ComputeJisChecks(BuildJisPlan(none, OstravalLayout()), none, OstravalLayout(), {}).missing_numbers,
            L"0123456789");
}

// A combo types on the host as a key does: its symbols are rows of the plan, told by the keys
// pressed together, and its decisions are kept by its name, whatever keys it moves to.
TEST(JisPlan, CombosThatTypeSymbolsAreRowsOfThePlan) {
  // Three combos: c_quote types SQT on layer 1 only, c_letter types a letter and so makes no row,
  // and c_hidden sits on keys 0 and 12.
  std::string text = "/ {\n combos {\n  compatible = \"zmk,combos\";\n"
                     "  c_quote { key-positions = <1 2>; bindings = <&kp SQT>; layers = <1>; };\n"
                     "  c_letter { key-positions = <3 4>; bindings = <&kp A>; };\n"
                     "  c_hidden { key-positions = <0 12>; bindings = <&kp LBKT>; };\n"
                     " };\n keymap {\n  compatible = \"zmk,keymap\";\n  base { bindings = <";
  // A base layer of 42 letter keys and a second layer of 42 transparent keys, so only the combos
  // can type symbols.
  for (int i = 0; i < 42; ++i) text += " &kp A";
  text += ">; };\n  two { bindings = <";
  for (int i = 0; i < 42; ++i) text += " &trans";
  text += ">; };\n };\n};\n";
  const Keymap keymap = ParseKeymap(text);
  ASSERT_TRUE(keymap.ok);
  // folded is its own PhysicalLayout, so the call on the last line still sees the outer columns.
  PhysicalLayout folded = OstravalLayout();
  ApplyKeyboardConfig(folded, {true, "none", "{}"});  // the outer columns, keys 0 and 12, are gone
  const std::vector<JisPlanRow> rows = BuildJisPlan(keymap, folded);
  // Only c_quote makes a row on the folded layout: c_letter types no symbol and c_hidden's keys
  // are hidden.
  EXPECT_EQ(Describe(rows, false), (std::vector<std::string>{"combo:c_quote:tap SQT '>: LS(N7)"}));
  ASSERT_EQ(rows.size(), 1u);
  // The combo's row takes its layer from its layers list.
  EXPECT_EQ(rows[0].layer, 1);
  // The place shows the combo's key positions joined with a plus.
  EXPECT_EQ(RowPlace(rows[0]), L"1+2");
  EXPECT_EQ(BuildJisPlan(keymap, OstravalLayout()).size(), 2u);  // with the outer columns, the bracket too
}

TEST(JisPlan, HiddenKeysAndTransparentKeysMakeNoRows) {
  PhysicalLayout folded = OstravalLayout();
  ApplyKeyboardConfig(folded, {true, "none", "{}"});
  const std::vector<JisPlanRow> all = BuildJisPlan(RecommendedKeymap(), OstravalLayout());
  const std::vector<JisPlanRow> shown = BuildJisPlan(RecommendedKeymap(), folded);
  EXPECT_LT(shown.size(), all.size());
  // No row may come from a key the folded layout hides, and none from a transparent binding of the
  // full plan.
  for (const JisPlanRow& row : shown) EXPECT_FALSE(folded.keys[row.position].hidden) << Describe(row);
  for (const JisPlanRow& row : all) {
    EXPECT_NE(RecommendedKeymap().layers[row.layer].bindings[row.position].behavior, "trans") << Describe(row);
  }
}

TEST(JisPlan, SentKeycodeFollowsUserBehavioursAndStopsAtDepth) {
  // Defines a user hold-tap, a tap-dance and a chain of five mod-morphs, m1 to m5, each pointing
  // to the next.
  const Keymap keymap = ParseKeymap(R"(
#include <behaviors.dtsi>
/ { behaviors {
  ht: ht { compatible = "zmk,behavior-hold-tap"; #binding-cells = <2>; bindings = <&kp>, <&kp>; };
  td: td { compatible = "zmk,behavior-tap-dance"; #binding-cells = <0>; bindings = <&kp LS(N3)>, <&kp N4>; };
  m1: m1 { compatible = "zmk,behavior-mod-morph"; #binding-cells = <0>; bindings = <&m2>, <&m2>; mods = <MOD_LSFT>; };
  m2: m2 { compatible = "zmk,behavior-mod-morph"; #binding-cells = <0>; bindings = <&m3>, <&m3>; mods = <MOD_LSFT>; };
  m3: m3 { compatible = "zmk,behavior-mod-morph"; #binding-cells = <0>; bindings = <&m4>, <&m4>; mods = <MOD_LSFT>; };
  m4: m4 { compatible = "zmk,behavior-mod-morph"; #binding-cells = <0>; bindings = <&m5>, <&m5>; mods = <MOD_LSFT>; };
  m5: m5 { compatible = "zmk,behavior-mod-morph"; #binding-cells = <0>; bindings = <&kp DOT>, <&kp DOT>; mods = <MOD_LSFT>; };
}; keymap { compatible = "zmk,keymap"; l { bindings = <&kp A>; }; }; };
)");
  // Each case gives a binding, whether the variant is asked for, and the expected text and value;
  // kp N2 with the variant expects the same value as LS(N2), so the value carries a Shift the text
  // does not show.
  struct Case {
    Binding binding;
    bool variant;
    std::string text;  // empty: nothing
    Keycode value;
  } cases[] = {
      {{"kp", {"LS(N2)"}}, false, "LS(N2)", 0x0207001F},
      {{"kp", {"N2"}}, true, "N2", 0x0207001F},
      {{"lt", {"1", "SQT"}}, false, "SQT", 0x00070034},
      {{"mt", {"LSHFT", "FSLH"}}, false, "FSLH", 0x00070038},
      {{"ht", {"LCTRL", "EQUAL"}}, false, "EQUAL", 0x0007002E},
      {{"td", {}}, false, "LS(N3)", 0x02070020},
      {{"kp", {"NOT_A_KEY"}}, false, "", 0},
      {{"mo", {"1"}}, false, "", 0},
      {{"m2", {}}, false, "DOT", 0x00070037},  // four morphs deep
      {{"m1", {}}, false, "", 0},              // five: too deep
  };
  for (const Case& c : cases) {
    // nullopt when the binding sends no keycode, as for an unknown key name, a layer key or a
    // morph chain nested too deep.
    const std::optional<SentKey> sent = SentKeycode(keymap, c.binding, c.variant);
    if (c.text.empty()) {
      EXPECT_FALSE(sent) << c.binding.behavior;
      continue;
    }
    ASSERT_TRUE(sent) << c.binding.behavior;
    EXPECT_EQ(sent->text, c.text);
    EXPECT_EQ(sent->value, c.value) << c.text;
  }
}

TEST(JisPlan, CandidatesAndShortestNames) {
  // JisCandidate gives the keycode that types each character on a JIS host; ¥ and the empty string
  // have none.
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"\"", "LS(N2)"}, {L":", "SQT"},   {L"@", "LBKT"},     {L"[", "RBKT"},   {L"]", "BSLH"},
      {L"\\", "INT1"},   {L"_", "LS(INT1)"}, {L"|", "LS(INT3)"}, {L"+", "LS(SCLN)"}, {L"0", "N0"},
      {L"~", "LS(EQL)"}, {L"a", "A"},     {L"A", "LS(A)"},    {L"¥", nullptr},  {L"", nullptr},
  };
  for (const auto& [ch, candidate] : cases) {
    const std::optional<std::string> found = JisCandidate(ch);
    if (candidate == nullptr) {
      EXPECT_FALSE(found) << WideToUtf8(ch);
    } else {
      // value_or("-") turns a missing candidate into a mismatch with the expected name.
      EXPECT_EQ(found.value_or("-"), candidate) << WideToUtf8(ch);
    }
  }
  EXPECT_EQ(ShortestKeycodeName(0x00070034), "SQT");
  EXPECT_EQ(ShortestKeycodeName(0x00070033), "SCLN");  // SCLN and SEMI: the smaller in byte order
  EXPECT_EQ(ShortestKeycodeName(0x000700E1), "LSFT");
  // A value with no name gives an empty string.
  EXPECT_EQ(ShortestKeycodeName(0x0007FFFF), "");
}

TEST(JisPlan, OneCharacterMeansOneCodePointThatIsNoControl) {
  EXPECT_TRUE(IsOneCharacter(L"a"));
  EXPECT_TRUE(IsOneCharacter(L"¥"));
  EXPECT_TRUE(IsOneCharacter(L"字"));
  EXPECT_TRUE(IsOneCharacter(Utf8ToWide("\xF0\x9F\x98\x80")));  // outside the BMP: a pair on Windows
  EXPECT_FALSE(IsOneCharacter(L""));
  EXPECT_FALSE(IsOneCharacter(L"ab"));
  EXPECT_FALSE(IsOneCharacter(L"\n"));
  EXPECT_FALSE(IsOneCharacter(L"\x7F"));
  // A lone high surrogate is not a character.
  EXPECT_FALSE(IsOneCharacter(std::wstring(1, static_cast<wchar_t>(0xD800))));
}

TEST(JisProfile, ADecisionFollowsTheKeyItWasMadeOnNotItsPosition) {
  JisPlanRow row;
  row.layer = 1;
  row.position = 2;
  row.keycode = "N2";
  row.intended = row.actual = L"2";
  row.ok = true;
  JisProfile profile;
  // The edit is recorded as made on keycode N2 at row key 1:2:tap.
  profile.intent_edits["1:2:tap"] = L"\"";
  profile.decided_on["1:2:tap"] = "N2";
  // Same row key and same keycode: the edit applies and nothing is dropped.
  EXPECT_TRUE(ApplyJisProfile({row}, profile)[0].intent_edited);
  EXPECT_TRUE(DroppedJisDecisions({row}, profile).empty());

  // Another keymap types a quote there: the edit made for the digit is not turned on it.
  row.keycode = "SQT";
  row.intended = row.actual = L"'";
  const std::vector<JisPlanRow> applied = ApplyJisProfile({row}, profile);
  // decided_on still says N2, so the edit is not applied and the row keeps its own intended quote.
  EXPECT_FALSE(applied[0].intent_edited);
  EXPECT_EQ(applied[0].intended, L"'");
  const std::vector<DroppedJisDecision> dropped = DroppedJisDecisions({row}, profile);
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].row_key, "1:2:tap");
  // Stripping the dropped decision removes both its intent edit and its decided_on entry.
  const JisProfile kept = WithoutDroppedDecisions(profile, {row});
  EXPECT_TRUE(kept.intent_edits.empty());
  EXPECT_TRUE(kept.decided_on.empty());

  // A decision from a file that did not record its key stays on its position.
  profile.decided_on.clear();
  // With no recorded keycode the edit applies by row key alone, even on SQT.
  EXPECT_TRUE(ApplyJisProfile({row}, profile)[0].intent_edited);
}

}  // namespace
}  // namespace fg
