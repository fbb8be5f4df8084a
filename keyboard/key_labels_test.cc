/*
 * These tests check key labels and host characters against tables of keycode texts. Each case
 * parses a name with ParseKeycode, runs it through KeycodeLabel, KeyLabel, JisChar or HostChar,
 * and compares it with the expected wide string. Sweeps over every id and many modifier bytes
 * check that labels are never empty, that the hexadecimal fallback parses back to the same code,
 * and that the JIS table has a fixed size.
 */
#include "keyboard/key_labels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "keyboard/keycode.h"
#include "keyboard/keycode_names.h"
#include "platform/utf.h"

namespace fg {
namespace {

// An unparsable name fails the test and continues with keycode 0, so one bad entry does not stop
// the rest of the table.
Keycode KeycodeOf(const char* text) {
  const std::optional<Keycode> code = ParseKeycode(text);
  EXPECT_TRUE(code) << text;
  return code.value_or(0);
}

// Both sides of every comparison go through this, so a mismatch reports two UTF-8 strings.
std::string Printable(const std::wstring& text) { return WideToUtf8(text); }

// Shift is named only when the shifted label equals the plain one: LS(N2) reads "@" from kUsPairs,
// while letters are always upper case, so LS(A) needs "Shift+A". Keypad digits are hexadecimal
// here because only the host tables know them. LC(ATTENTION) shows the fallback keeps the modifier
// byte.
TEST(KeycodeLabel, ShowsUsLabelsWithModifierPrefixes) {
  const std::pair<const char*, std::wstring> cases[] = {
      {"A", L"A"},
      {"LS(A)", L"Shift+A"},            // the letter looks the same with Shift, so Shift is named
      {"RS(Z)", L"Shift+Z"},
      {"N2", L"2"},
      {"LS(N2)", L"@"},                 // the shifted character already says Shift
      {"AT", L"@"},
      {"LS(SQT)", L"\""},
      {"GRAVE", L"`"},
      {"LS(NUHS)", L"~"},
      {"LS(ENTER)", L"Shift+Enter"},
      {"LC(LS(Z))", L"Ctrl+Shift+Z"},
      {"LG(LA(RC(X)))", L"Ctrl+Alt+Win+X"},
      {"LC(EXCL)", L"Ctrl+!"},
      {"RA(F5)", L"Alt+F5"},
      {"F1", L"F1"}, {"F12", L"F12"}, {"F13", L"F13"}, {"F24", L"F24"},
      {"SPACE", L"Space"}, {"BSPC", L"Bs"}, {"CAPS", L"Caps"}, {"PSCRN", L"PrtSc"}, {"PG_DN", L"PgDn"},
      {"RIGHT", L"\u2192"}, {"UP", L"\u2191"},
      {"KP_NUM", L"NumLk"}, {"K_APP", L"Menu"},
      {"INT1", L"\u308D"},               // ろ
      {"INT3", L"\u00A5"},               // ¥
      {"INT_MUHENKAN", L"\u7121\u5909\u63DB"},
      {"LANG1", L"\u304B\u306A"}, {"LANG2", L"\u82F1\u6570"},
      {"LSHFT", L"Shift"}, {"RCTRL", L"Ctrl"}, {"RALT", L"Alt"}, {"LWIN", L"Win"},
      {"C_VOL_UP", L"Vol+"},
      {"C_VOL_DN", L"Vol\u2212"},
      {"C_BRI_UP", L"\u660E\u308B\u304F"},
      {"C_PP", L"Play"},
      {"LS(C_MUTE)", L"Shift+Mute"},    // outside the keyboard page Shift is always named
      {"LC(C_NEXT)", L"Ctrl+Next"},
      // No label: the whole value in hexadecimal and nothing else.
      {"0x000700E8", L"0x000700E8"},
      {"ATTENTION", L"0x0007009A"},
      {"LC(ATTENTION)", L"0x0107009A"},
      {"KP_N1", L"0x00070059"},
      {"SYS_PWR", L"0x00010081"},
      {"C_AL_CALC", L"0x000C0192"},
      {"0x00070104", L"0x00070104"},    // the usage id is 16 bits wide
      {"0", L"0x00000000"},
      {"0xFFFFFFFF", L"0xFFFFFFFF"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(Printable(KeycodeLabel(KeycodeOf(text))), Printable(expected)) << text;
  }
}

// Letters, space and other pages keep the US label. With Ctrl, Alt or Win held, KeyLabel strips
// them for the JisChar lookup and restores them as a prefix. It falls back to the US label when
// the bare key types nothing on JIS.
TEST(KeyLabel, ShowsWhatAJisHostTypes) {
  const std::pair<const char*, std::wstring> cases[] = {
      {"GRAVE", L"\u534A/\u5168"},      // 半/全
      {"SQT", L":"},
      {"LS(SQT)", L"*"},
      {"LS(N2)", L"\""},
      {"LS(N7)", L"'"},
      {"LS(N0)", L"\u306A\u3057"},      // なし: Shift+0 types nothing on JIS
      {"NON_US_BSLH", L"\u306A\u3057"},
      {"INT3", L"\\"},
      {"LS(INT3)", L"|"},
      {"INT1", L"\\"},
      {"LS(INT1)", L"_"},
      {"EQUAL", L"^"},
      {"LS(EQUAL)", L"~"},
      {"LBKT", L"@"},
      {"BSLH", L"]"},
      {"NUHS", L"]"},
      {"SEMI", L";"},
      {"LS(SEMI)", L"+"},
      {"LC(Z)", L"Ctrl+Z"},
      {"A", L"A"},
      {"LS(A)", L"Shift+A"},
      {"SPACE", L"Space"},
      {"LS(SPACE)", L"Shift+Space"},
      {"F21", L"F21"},
      {"ENTER", L"Enter"},
      {"LA(ENTER)", L"Alt+Enter"},
      {"C_VOL_UP", L"Vol+"},
      {"INT2", L"\u304B\u306A"},
      {"LSHFT", L"Shift"},
      // Ctrl, Alt or Win over a key that types a character on JIS: the JIS character.
      {"LC(LBKT)", L"Ctrl+@"},
      {"LC(LS(N2))", L"Ctrl+\""},
      {"RG(RA(LC(SQT)))", L"Ctrl+Alt+Win+:"},
      // ... unless it types nothing there: the US label.
      {"LC(GRAVE)", L"Ctrl+`"},
      {"LC(LS(N0))", L"Ctrl+)"},
      {"0x000700E8", L"0x000700E8"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(Printable(KeyLabel(KeycodeOf(text))), Printable(expected)) << text;
  }
}

// nullopt means the host's table does not know the key, or a modifier other than Shift is held. An
// empty string means a known key that types nothing. HostChar for kJis must match JisChar exactly.
// The US table stops at 0x38, so NON_US_BSLH and the INT keys are nullopt there.
TEST(HostChar, JisAndUsTables) {
  struct Case {
    const char* text;
    std::optional<std::wstring> jis;
    std::optional<std::wstring> us;
  };
  const Case cases[] = {
      {"A", L"a", L"a"},
      {"LS(A)", L"A", L"A"},
      {"RS(Z)", L"Z", L"Z"},
      {"N1", L"1", L"1"},
      {"LS(N2)", L"\"", L"@"},
      {"LS(N9)", L")", L"("},
      {"N0", L"0", L"0"},
      {"LS(N0)", L"", L")"},           // known key, types nothing on JIS
      {"SPACE", L" ", L" "},
      {"LS(SPACE)", L" ", L" "},
      {"MINUS", L"-", L"-"},
      {"LS(EQUAL)", L"~", L"+"},
      {"LBKT", L"@", L"["},
      {"LS(LBKT)", L"`", L"{"},
      {"NUHS", L"]", L"#"},
      {"SQT", L":", L"'"},
      {"LS(SQT)", L"*", L"\""},
      {"GRAVE", L"", L"`"},
      {"LS(FSLH)", L"?", L"?"},
      {"NON_US_BSLH", L"", std::nullopt},
      {"INT1", L"\\", std::nullopt},
      {"LS(INT1)", L"_", std::nullopt},
      {"INT3", L"\\", std::nullopt},
      {"LS(INT3)", L"|", std::nullopt},
      {"ENTER", std::nullopt, std::nullopt},
      {"TAB", std::nullopt, std::nullopt},
      {"KP_N1", L"1", L"1"},
      {"INT2", std::nullopt, std::nullopt},
      {"LC(A)", std::nullopt, std::nullopt},
      {"LA(N1)", std::nullopt, std::nullopt},
      {"RG(SPACE)", std::nullopt, std::nullopt},
      {"C_VOL_UP", std::nullopt, std::nullopt},
      {"0x00070104", std::nullopt, std::nullopt},
      {"0x01000004", std::nullopt, std::nullopt},  // letter id on another page
  };
  for (const Case& c : cases) {
    const Keycode code = KeycodeOf(c.text);
    EXPECT_EQ(JisChar(code), c.jis) << c.text;
    EXPECT_EQ(HostChar(code, HostKind::kJis), c.jis) << c.text;
    EXPECT_EQ(HostChar(code, HostKind::kUs), c.us) << c.text;
  }
}

// The keypad types as Windows types it with Num Lock on, on either host; with Shift its digits
// move the cursor and type nothing.
TEST(HostChar, KeypadKeysTypeWithNumLockOn) {
  // Both hosts share kKeypadRows through KeypadChar. KP_NUMLOCK is not in those rows, so it gives
  // nullopt.
  for (const HostKind host : {HostKind::kJis, HostKind::kUs}) {
    EXPECT_EQ(HostChar(*ParseKeycode("KP_N7"), host), std::optional<std::wstring>(L"7"));
    EXPECT_EQ(HostChar(*ParseKeycode("KP_N0"), host), std::optional<std::wstring>(L"0"));
    EXPECT_EQ(HostChar(*ParseKeycode("KP_DOT"), host), std::optional<std::wstring>(L"."));
    EXPECT_EQ(HostChar(*ParseKeycode("KP_PLUS"), host), std::optional<std::wstring>(L"+"));
    EXPECT_EQ(HostChar(*ParseKeycode("LS(KP_N7)"), host), std::optional<std::wstring>(L""));
    EXPECT_EQ(HostChar(*ParseKeycode("LS(KP_SLASH)"), host), std::optional<std::wstring>(L"/"));
    EXPECT_EQ(HostChar(*ParseKeycode("KP_NUMLOCK"), host), std::nullopt);
  }
  // Unlike KeycodeLabel, which prints keypad digits in hexadecimal, KeyLabel takes the JIS
  // reading.
  EXPECT_EQ(KeyLabel(*ParseKeycode("KP_N7")), L"7");
}

// Each id must be known both plain and shifted or in neither state. The count is 26 letters, 9
// kJisDigits and 17 kJisRows entries, which makes 52, plus 15 keypad rows. Any table edit changes
// it.
TEST(HostChar, JisTableCoversExactlyItsFiftyTwoUsagesAndTheKeypad) {
  int known = 0;
  for (uint16_t id = 0; id <= 0xFF; ++id) {
    const std::optional<std::wstring> plain = JisChar(MakeKeycode(0, kPageKeyboard, id));
    const std::optional<std::wstring> shifted = JisChar(MakeKeycode(kModRightShift, kPageKeyboard, id));
    EXPECT_EQ(plain.has_value(), shifted.has_value()) << id;
    if (plain) ++known;
  }
  EXPECT_EQ(known, 52 + 15);  // and the keypad's fifteen that type with Num Lock on
}

TEST(Labels, NeverEmptyAndHexadecimalFallbackReadsBack) {
  // Every name under every modifier set, and every id of the interesting pages and one other.
  std::vector<Keycode> codes;
  for (const KeycodeName& entry : KeycodeNames()) {
    // Modifier bytes 0x00, 0x11, ... 0xFF: sixteen values per name.
    for (int mods = 0; mods < 256; mods += 17) codes.push_back(entry.value | static_cast<Keycode>(mods) << 24);
  }
  for (const uint8_t page : {kPageGenericDesktop, kPageKeyboard, kPageConsumer, uint8_t{0x42}}) {
    for (uint32_t id = 0; id <= 0x300; ++id) codes.push_back(MakeKeycode(0x22, page, static_cast<uint16_t>(id)));
  }
  for (const Keycode code : codes) {
    const std::wstring label = KeycodeLabel(code);
    ASSERT_FALSE(label.empty()) << std::hex << code;
    ASSERT_FALSE(KeyLabel(code).empty()) << std::hex << code;
    if (label.starts_with(L"0x")) {
      EXPECT_EQ(ParseKeycode(WideToUtf8(label)), code);
    }
  }
}

// Surrounding spaces still parse as a keycode, so " LS(N2) " gets its JIS label instead of "@".
TEST(ParamLabel, KeycodesGetTheirKeyLabelOtherTextsStayAsWritten) {
  const ParamLabelResult shifted = ParamLabel(" LS(N2) ");
  EXPECT_EQ(Printable(shifted.label), "\"");
  EXPECT_TRUE(shifted.is_keycode);

  const ParamLabelResult layer = ParamLabel("symbol");
  EXPECT_EQ(Printable(layer.label), "symbol");
  EXPECT_FALSE(layer.is_keycode);

  const ParamLabelResult japanese = ParamLabel("\xE8\xA8\x98\xE5\x8F\xB7");  // 記号
  EXPECT_EQ(japanese.label, std::wstring(L"\u8A18\u53F7"));
  EXPECT_FALSE(japanese.is_keycode);

  const ParamLabelResult empty = ParamLabel("");
  EXPECT_TRUE(empty.label.empty());
  EXPECT_FALSE(empty.is_keycode);
}

}  // namespace
}  // namespace fg
