/*
 * Checks the keycode name table and the keycode texts parsers against fixed expectations. The
 * table tests pin its total size, byte order, per-group counts and sample values, so a dropped,
 * duplicated or misplaced entry fails at least one of them. The parser tests feed ParseKeycode and
 * ParseMods tables of accepted and refused texts. They also use Nested to build deeply nested
 * texts, showing that the nesting cap holds exactly and that input far past it comes back as
 * nothing. IsShiftName is checked against its six names and near misses.
 */
#include "keyboard/keycode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "keyboard/keycode_names.h"

namespace fg {
namespace {

TEST(KeycodeNames, TableHasEveryNameOnceInByteOrder) {
  const auto names = KeycodeNames();
  // Fixed totals: any change to the table has to update these counts together with the group sizes
  // below.
  EXPECT_EQ(names.size(), 644u);
  std::set<Keycode> values;
  for (size_t i = 0; i < names.size(); ++i) {
    values.insert(names[i].value);
    if (i > 0) {
      // Strictly increasing neighbours prove byte order and that no name appears twice in one
      // check.
      EXPECT_LT(names[i - 1].name, names[i].name) << "at " << names[i].name;
    }
  }
  // 644 names over 373 distinct values means 271 of the names are aliases of a value named earlier
  // in some other way.
  EXPECT_EQ(values.size(), 373u);
  EXPECT_EQ(names.front().name, "A");
  EXPECT_EQ(names.back().name, "Z");
}

TEST(KeycodeNames, EveryGroupHasItsSize) {
  // (implicit modifiers, page) -> (names, distinct values): a dropped or misplaced line shows up
  // in its group.
  std::map<std::pair<int, int>, std::set<std::string_view>> names;
  std::map<std::pair<int, int>, std::set<Keycode>> values;
  for (const KeycodeName& entry : KeycodeNames()) {
    // The top byte and the page byte form the group; for example EXCL, 0x0207001E, falls in group
    // (0x02, 0x07).
    const std::pair<int, int> group{KeycodeMods(entry.value), KeycodePage(entry.value)};
    names[group].insert(entry.name);
    values[group].insert(entry.value);
  }
  // The four groups add up to the totals above: names 362+53+223+6 = 644 and values 194+24+152+3 =
  // 373.
  const std::map<std::pair<int, int>, std::pair<size_t, size_t>> expected = {
      {{0x00, kPageKeyboard}, {362, 194}},
      {{0x02, kPageKeyboard}, {53, 24}},
      {{0x00, kPageConsumer}, {223, 152}},
      {{0x00, kPageGenericDesktop}, {6, 3}},
  };
  // An extra group means some value carries a wrong modifier or page byte. Stopping here keeps the
  // loop's operator[] from hiding that by inserting empty sets.
  ASSERT_EQ(names.size(), expected.size());
  for (const auto& [group, sizes] : expected) {
    EXPECT_EQ(names[group].size(), sizes.first) << group.first << "/" << group.second;
    EXPECT_EQ(values[group].size(), sizes.second) << group.first << "/" << group.second;
  }
}

TEST(KeycodeNames, SpotChecksAcrossEveryGroup) {
  const std::pair<const char*, Keycode> cases[] = {
      // Keyboard page, first and last of runs, and whole alias groups.
      {"A", 0x00070004}, {"Z", 0x0007001D}, {"N1", 0x0007001E}, {"NUMBER_1", 0x0007001E}, {"NUM_1", 0x0007001E},
      {"N0", 0x00070027}, {"NUM_0", 0x00070027}, {"ENTER", 0x00070028}, {"RET", 0x00070028},
      {"RETURN", 0x00070028}, {"APOS", 0x00070034}, {"APOSTROPHE", 0x00070034}, {"QUOT", 0x00070034},
      {"SINGLE_QUOTE", 0x00070034}, {"SQT", 0x00070034}, {"GRAVE", 0x00070035}, {"NUHS", 0x00070032},
      {"NON_US_BSLH", 0x00070064}, {"F1", 0x0007003A}, {"F12", 0x00070045}, {"F13", 0x00070068},
      {"F24", 0x00070073}, {"GUI", 0x00070065}, {"K_CONTEXT_MENU", 0x00070065}, {"KP_NLCK", 0x00070053},
      {"KP_NUMBER_0", 0x00070062}, {"INT_RO", 0x00070087}, {"INT_YEN", 0x00070089},
      {"INT_KATAKANAHIRAGANA", 0x00070088}, {"LANG_HANGEUL", 0x00070090}, {"LANGUAGE_9", 0x00070098},
      {"ATTENTION", 0x0007009A}, {"SYSREQ", 0x0007009A}, {"CURU", 0x000700B4}, {"KSPC", 0x000700CD},
      {"KP_CLEAR", 0x000700D8}, {"LCTRL", 0x000700E0}, {"LEFT_SHIFT", 0x000700E1}, {"LSFT", 0x000700E1},
      {"LSHFT", 0x000700E1}, {"LSHIFT", 0x000700E1}, {"LCMD", 0x000700E3}, {"LEFT_COMMAND", 0x000700E3},
      {"LEFT_GUI", 0x000700E3}, {"LEFT_META", 0x000700E3}, {"LEFT_WIN", 0x000700E3}, {"LGUI", 0x000700E3},
      {"LMETA", 0x000700E3}, {"LWIN", 0x000700E3}, {"RSFT", 0x000700E5}, {"RIGHT_SHIFT", 0x000700E5},
      {"RWIN", 0x000700E7}, {"K_PP", 0x000700E8}, {"K_VOL_DN2", 0x000700EE}, {"K_CALCULATOR", 0x000700FB},
      // Implicit left Shift.
      {"EXCL", 0x0207001E}, {"BANG", 0x0207001E}, {"AT", 0x0207001F}, {"ATSN", 0x0207001F},
      {"CARET", 0x02070023}, {"LPAR", 0x02070026}, {"RPRN", 0x02070027}, {"UNDER", 0x0207002D},
      {"PLUS", 0x0207002E}, {"LEFT_BRACE", 0x0207002F}, {"RCUR", 0x02070030}, {"PIPE", 0x02070031},
      {"TILDE2", 0x02070032}, {"COLON", 0x02070033}, {"DQT", 0x02070034}, {"TILDE", 0x02070035},
      {"LT", 0x02070036}, {"RABT", 0x02070037}, {"QMARK", 0x02070038}, {"CLEAR2", 0x02070053},
      {"PIPE2", 0x02070064},
      // Consumer page.
      {"C_POWER", 0x000C0030}, {"C_PWR", 0x000C0030}, {"C_BRI_UP", 0x000C006F},
      {"C_BRIGHTNESS_DEC", 0x000C0070}, {"C_NEXT", 0x000C00B5}, {"M_NEXT", 0x000C00B5},
      {"C_PP", 0x000C00CD}, {"M_PLAY", 0x000C00CD}, {"C_MUTE", 0x000C00E2}, {"C_VOLUME_UP", 0x000C00E9},
      {"C_VOL_UP", 0x000C00E9}, {"M_VOLU", 0x000C00E9}, {"C_VOL_DN", 0x000C00EA},
      {"C_ALT_AUDIO_INC", 0x000C0173}, {"C_AL_CALC", 0x000C0192}, {"C_AL_MUSIC", 0x000C01B7},
      {"C_AL_TUTORIAL", 0x000C01BD}, {"C_AC_FAVOURITES", 0x000C022A}, {"GLOBE", 0x000C029D},
      {"C_KEYBOARD_INPUT_ASSIST_CANCEL", 0x000C02CC},
      // Generic desktop page.
      {"SYSTEM_POWER", 0x00010081}, {"SYS_PWR", 0x00010081}, {"SYS_SLEEP", 0x00010082},
      {"SYSTEM_WAKE_UP", 0x00010083},
  };
  // Each case goes through both the table lookup and ParseKeycode, so parsing a bare name must
  // agree with the table.
  for (const auto& [name, value] : cases) {
    EXPECT_EQ(LookupKeycodeName(name), std::optional<Keycode>(value)) << name;
    EXPECT_EQ(ParseKeycode(name), std::optional<Keycode>(value)) << name;
  }
}

TEST(KeycodeNames, LookupFindsEveryEntryAndNothingNearby) {
  for (const KeycodeName& entry : KeycodeNames()) {
    EXPECT_EQ(LookupKeycodeName(entry.name), std::optional<Keycode>(entry.value)) << entry.name;
  }
  // The misses cover case variants, one character added or dropped, and texts that sort before "A"
  // ("", "0") or after "Z" ("ZZ", "_").
  for (const char* miss : {"", "a", "lshft", "Lshft", "AA", "A_", "LSHF", "LSHFTX", "ZZ", "_", "0"}) {
    EXPECT_EQ(LookupKeycodeName(miss), std::nullopt) << miss;
  }
}

TEST(ParseKeycode, AcceptsNamesNumbersAndModifierFunctions) {
  // Modifier functions OR their bit into the top byte and keep page and id. For example, LC(LS(Z))
  // gives 0x01|0x02 = 0x03 over 0x0007001D, which is 0x0307001D, and RA(RG(C_VOL_UP)) gives 0xC0
  // over 0x000C00E9. A number keeps its own page, so LS(0x1E) has page 0.
  const std::pair<std::string, std::optional<Keycode>> cases[] = {
      {"LS(N2)", 0x0207001F},
      {" ( LS ( N2 ) ) ", 0x0207001F},
      {"\tLS (\n N2\r)\v\f", 0x0207001F},
      {"((A))", 0x00070004},
      {"LC(LS(Z))", 0x0307001D},
      {"LS(LS(A))", 0x02070004},      // applying a function twice is applying it once
      {"LS(EXCL)", 0x0207001E},
      {"LC(EXCL)", 0x0307001E},
      {"RA(RG(C_VOL_UP))", 0xC00C00E9},
      {"LC(LA(LG(RC(RS(RA(RG(LS(A))))))))", 0xFF070004},
      {"LS(0x1E)", 0x0200001E},       // numbers stand anywhere a name does
      {"0x70004", 0x00070004},
      {"0X70004", 0x00070004},
      {"0x0", 0},
      {"0xfffFFFFF", 0xFFFFFFFF},
      {"0x000000000000000000070004", 0x00070004},
      {"458756", 0x00070004},
      {"4294967295", 0xFFFFFFFF},
      {"007", 7},
      // Refused.
      {"", std::nullopt},
      {" \t\n", std::nullopt},
      {"0x", std::nullopt},           // too short for hexadecimal, and x is no decimal digit
      {"0xg", std::nullopt},
      {"0x100000000", std::nullopt},
      {"4294967296", std::nullopt},
      {"99999999999999999999999999", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"-1", std::nullopt},
      {"a", std::nullopt},            // names are case-sensitive
      {"lshft", std::nullopt},
      {"ls(A)", std::nullopt},
      {"A B", std::nullopt},
      {std::string("A\0", 2), std::nullopt},
      {"\xC3\x89", std::nullopt},
      {"()", std::nullopt},
      {"(", std::nullopt},
      {")", std::nullopt},
      {"(A", std::nullopt},
      {"A)", std::nullopt},
      {"LS()", std::nullopt},
      {"LS(A", std::nullopt},
      {"LS(A)B", std::nullopt},
      {"LS(A)(B)", std::nullopt},
      {"XX(A)", std::nullopt},
      {"(LS)(A)", std::nullopt},
      {"LS(LS)", std::nullopt},
      {"LS(a)", std::nullopt},
      {"MOD_LSFT(A)", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ParseKeycode(text), expected) << '"' << text << '"';
  }
}

// `open` repeated `depth` times around `inner`, each closed by as many ")" as it opens.
std::string Nested(const std::string& open, const std::string& inner, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  // Counts the "(" in open, so an opener with two parentheses is closed twice per level:
  // Nested("LC((", "A", 2) is "LC((LC((A))))".
  text.append(depth * std::count(open.begin(), open.end(), '('), ')');
  return text;
}

TEST(ParseKeycode, NestingIsCappedAndNeverExhaustsTheStack) {
  // Exactly kMaxKeycodeNesting levels parse and one more is refused, for bare parentheses and
  // modifier functions alike.
  EXPECT_EQ(ParseKeycode(Nested("(", "A", kMaxKeycodeNesting)), 0x00070004u);
  EXPECT_EQ(ParseKeycode(Nested("(", "A", kMaxKeycodeNesting + 1)), std::nullopt);
  EXPECT_EQ(ParseKeycode(Nested("LS(", "A", kMaxKeycodeNesting)), 0x02070004u);
  EXPECT_EQ(ParseKeycode(Nested("LS(", "A", kMaxKeycodeNesting + 1)), std::nullopt);
  // Both kinds of parentheses count toward one limit.
  EXPECT_EQ(ParseKeycode(Nested("LC((", "A", kMaxKeycodeNesting / 2)), 0x01070004u);
  EXPECT_EQ(ParseKeycode(Nested("(", Nested("LC((", "A", kMaxKeycodeNesting / 2), 1)), std::nullopt);
  // Far beyond the limit: refused quickly, without deep recursion.
  EXPECT_EQ(ParseKeycode(Nested("(", "A", 200000)), std::nullopt);
  EXPECT_EQ(ParseKeycode(Nested("LS(", "A", 200000)), std::nullopt);
  EXPECT_EQ(ParseKeycode(std::string(200000, '(')), std::nullopt);
}

TEST(ParseMods, AcceptsNamesAndSmallNumbersJoinedByBars) {
  // Parts are ORed together, so a repeated part is harmless ("MOD_LSFT|MOD_LSFT" is 0x02). Numbers
  // mix with names: "3|MOD_RALT" is 0x03|0x40 = 0x43.
  const std::pair<std::string, std::optional<uint8_t>> cases[] = {
      {"MOD_LSFT", 0x02},
      {"(MOD_LSFT|MOD_RSFT)", 0x22},
      {" ( ( MOD_LCTL | MOD_LALT ) ) ", 0x05},
      {"MOD_LGUI|MOD_RCTL|MOD_RALT|MOD_RGUI", 0xD8},
      {"MOD_LSFT|MOD_LSFT", 0x02},
      {"3|MOD_RALT", 0x43},
      {"0xFF", 0xFF},
      {"255", 0xFF},
      {"0", 0},
      // Refused.
      {"", std::nullopt},
      {"()", std::nullopt},
      {"( )", std::nullopt},
      {"(", std::nullopt},
      {"MOD_LSFT|", std::nullopt},    // empty last part
      {"|MOD_LSFT", std::nullopt},
      {"MOD_LSFT||MOD_RSFT", std::nullopt},
      {"MOD_LSFT| |MOD_RSFT", std::nullopt},
      {"0x100", std::nullopt},        // not below 256
      {"256", std::nullopt},
      {"0x", std::nullopt},
      {"mod_lsft", std::nullopt},
      {"MOD_LSFT MOD_RSFT", std::nullopt},
      {"LSHFT", std::nullopt},
      {"LS", std::nullopt},
      {"(MOD_LSFT)|(MOD_RSFT)", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ParseMods(text), expected) << '"' << text << '"';
  }
}

TEST(ParseMods, DeepParenthesesAreHandledWithoutRecursion) {
  // ParseMods has no nesting cap here: 200000 balanced parentheses around one name still give its
  // bit, 0x80, while the same count left unclosed is refused.
  EXPECT_EQ(ParseMods(Nested("(", "MOD_RGUI", 200000)), 0x80);
  EXPECT_EQ(ParseMods(std::string(200000, '(')), std::nullopt);
}

TEST(IsShiftName, KnowsExactlyTheSixShiftNames) {
  // Each accepted name must also parse to the left or right Shift usage, 0x000700E1 or 0x000700E5,
  // which keeps the two functions consistent.
  for (const char* name : {"LSHFT", "RSHFT", "LSHIFT", "RSHIFT", "LEFT_SHIFT", "RIGHT_SHIFT"}) {
    EXPECT_TRUE(IsShiftName(name)) << name;
    const std::optional<Keycode> code = ParseKeycode(name);
    ASSERT_TRUE(code) << name;
    EXPECT_TRUE(*code == 0x000700E1 || *code == 0x000700E5) << name;
  }
  // LSFT and RSFT parse to Shift values yet are refused here. Matching is exact, with no trimming
  // ("LSHFT ") and no look inside modifier functions.
  for (const char* name : {"LSFT", "RSFT", "lshft", "LSHFT ", "LS(LSHFT)", "MOD_LSFT", "", "SHIFT"}) {
    EXPECT_FALSE(IsShiftName(name)) << name;
  }
}

}  // namespace
}  // namespace fg
