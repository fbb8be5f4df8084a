// The JIS plan as a user works through it: a keymap written with US symbol keycodes shows what
// types something else on a JIS PC and how to fix it; a key placed on purpose needs a reason; a
// symbol is dropped and brought back; the profile is exported; the recommended keymap passes every
// condition and is confirmed, which opens the symbol stages.
#include <gtest/gtest.h>

#include <algorithm>

#include "apps/fingrail/testing/window_journey.h"
#include "platform/files.h"
#include "platform/testing/source_files.h"
#include "practice/progress/practice_profile.h"

namespace fg {
namespace {

class JisPlanJourney : public testing::WindowJourney {
 protected:
  void SetUp() override {
    WindowJourney::SetUp();
    ASSERT_TRUE(EnsureDemoKeyboard(*db_, wall_));
    options_.choose_profile_file = [this](HWND) { return std::optional<std::wstring>(dir_.File(L"jis-profile.json")); };
  }
  JisPlanView& plan() { return *window_.jis_plan(); }
  bool Shows(const std::wstring& text) {
    return DrewText([&]() -> const std::vector<std::wstring>& { return plan().drawn_texts(); }, text);
  }
  bool Click(const std::wstring& text) { return ClickOn([&] { return plan().ButtonRect(text); }); }
};

TEST_F(JisPlanJourney, UsSymbolKeycodesAreShownWithTheirFixes) {
  options_.initial_keymap = fg::testing::ReadSourceFile("keyboard/testdata/jis_us_symbols.keymap");
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  window_.SwitchPage(3);
  window_.keymap_page()->ShowPlan();
  const std::vector<size_t> attention = plan().session().AttentionRows();
  ASSERT_EQ(attention.size(), 18u);
  EXPECT_TRUE(Shows(L"18か所は、JISのPCで別の字が出ます"));
  EXPECT_TRUE(Shows(L"LS(N7)"));  // the candidate for the quote key
  EXPECT_TRUE(Shows(L"× "));
  EXPECT_FALSE(plan().session().CanConfirm());
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"jis-plan-differences"));

  // The quote key: a character placed on purpose needs its reason.
  fg::testing::Render(window_, 1280, 800);
  ClickAt(plan().RowRect(attention[0]));
  EXPECT_TRUE(Shows(L"選んだ所: base 23（SQT）"));
  SetWindowTextW(plan().character_field(), L":");
  SetWindowTextW(plan().reason_field(), L"");
  ASSERT_TRUE(Click(L"わざとこの字を置く"));
  EXPECT_EQ(plan().session().profile().version, 0);
  SetWindowTextW(plan().reason_field(), L"コロンをここに置く");
  ASSERT_TRUE(Click(L"わざとこの字を置く"));
  EXPECT_EQ(plan().session().profile().version, 1);
  EXPECT_TRUE(plan().session().rows()[attention[0]].override);
  EXPECT_TRUE(Shows(L"置き換え"));

  // A symbol dropped from those that must be typeable, and brought back.
  SetWindowTextW(plan().character_field(), L"`");
  SetWindowTextW(plan().reason_field(), L"使わない");
  ASSERT_TRUE(Click(L"この記号を「必ず打てる記号」から外す"));
  EXPECT_TRUE(Shows(L"` — 使わない"));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"jis-plan-edited"));
  ASSERT_TRUE(Click(L"`を戻す"));
  EXPECT_TRUE(plan().session().profile().excluded.empty());

  ASSERT_TRUE(Click(L"JSONで書き出す"));
  EXPECT_TRUE(PathExists(dir_.File(L"jis-profile.json")));
}

TEST_F(JisPlanJourney, WithoutAKeyboardNothingThatWouldBeKeptCanBePressed) {
  const std::vector<LogicalKeyboard> keyboards = ListKeyboards(*db_).value();
  for (const LogicalKeyboard& k : keyboards) ASSERT_TRUE(DeleteKeyboard(*db_, k.id));
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  window_.SwitchPage(3);
  window_.keymap_page()->ShowPlan();
  EXPECT_TRUE(Shows(L"キーボードを登録するまで、決めたことは保存できません"));
  EXPECT_FALSE(Click(L"この記号を「必ず打てる記号」から外す"));
  EXPECT_FALSE(Click(L"この内容で確定する"));
  EXPECT_TRUE(Click(L"JSONで書き出す"));  // writing the file keeps nothing in the program
}

TEST_F(JisPlanJourney, TheRecommendedKeymapIsConfirmedAndOpensTheSymbolStages) {
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  window_.SwitchPage(3);
  window_.keymap_page()->ShowPlan();
  EXPECT_TRUE(plan().session().AttentionRows().empty());
  EXPECT_TRUE(Shows(L"記号と数字を出すキーは、すべてJIS配列のPCで出したい字が出ます。"));
  ASSERT_TRUE(plan().session().CanConfirm());
  EXPECT_EQ(ConfirmedJisVersion(*db_, "kb-001"), 0);
  ASSERT_TRUE(Click(L"この内容で確定する"));
  EXPECT_GT(ConfirmedJisVersion(*db_, "kb-001"), 0);
  EXPECT_FALSE(plan().session().CanConfirm());
  // The user stays on the plan, which says what the confirmation opened.
  EXPECT_TRUE(window_.keymap_page()->plan_mode());
  EXPECT_TRUE(Shows(L"確定しました。段5（記号・数字）を練習できます。"));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"jis-plan-confirmed"));
}

TEST_F(JisPlanJourney, TheKeymapPageExplainsKeysLayersAndRoutes) {
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  window_.SwitchPage(3);
  KeymapView& page = *window_.keymap_page();
  const auto shows = [&](const std::wstring& text) {
    return DrewText([&]() -> const std::vector<std::wstring>& { return page.drawn_texts(); }, text);
  };
  EXPECT_TRUE(shows(L"キーを押すと、割り当ての中身を出します。"));
  EXPECT_FALSE(shows(L"このレイヤーに入るには"));  // layer 0 is where the keyboard starts
  // Every layer pictured; layer 3 says how it is entered.
  for (size_t layer = 0; layer < 4; ++layer) {
    fg::testing::Render(window_, 1280, 800);
    ClickAt(page.TabRect(layer));
    EXPECT_EQ(page.current_layer(), static_cast<int>(layer));
    EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"keymap-layer-" + std::to_wstring(layer)));
  }
  EXPECT_TRUE(shows(L"このレイヤーに入るには"));

  // A home-row modifier: D when tapped, Shift when held.
  fg::testing::Render(window_, 1280, 800);
  ClickAt(page.TabRect(0));
  fg::testing::Render(window_, 1280, 800);
  ClickAt(page.KeyRect(15));
  EXPECT_EQ(page.selected_key(), std::optional<unsigned>(15));
  EXPECT_TRUE(shows(L"長押し"));
  EXPECT_TRUE(shows(L"左Shift"));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"keymap-hold-tap"));

  // The dot of the base layer morphs to a colon with Shift: both are named as characters, on the
  // key and in the panel.
  fg::testing::Render(window_, 1280, 800);
  ClickAt(page.KeyRect(32));
  fg::testing::Render(window_, 1280, 800);
  const std::vector<std::wstring>& dot = page.drawn_texts();
  const auto dot_position = std::find(dot.begin(), dot.end(), L"Shiftと押す");
  ASSERT_NE(dot_position, dot.end());
  ASSERT_NE(dot_position + 1, dot.end());
  EXPECT_EQ(*(dot_position + 1), L":");

  // Position 0 on layer 1 falls through to layer 0.
  fg::testing::Render(window_, 1280, 800);
  ClickAt(page.TabRect(1));
  fg::testing::Render(window_, 1280, 800);
  ClickAt(page.KeyRect(0));
  EXPECT_EQ(page.selected_key(), std::optional<unsigned>(0));
  EXPECT_TRUE(shows(L"下のレイヤーと同じ（半/全）"));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"keymap-selected-key"));

  // "A": hold the thumb Shift, tap A, on layer 0.
  SetWindowTextW(page.lookup_field(), L"A");
  ASSERT_FALSE(page.routes().empty());
  EXPECT_EQ(page.current_layer(), 0);
  EXPECT_EQ(page.routes()[0].hold_positions, std::vector<unsigned>{39});
  EXPECT_EQ(page.routes()[0].position, 13u);
  EXPECT_TRUE(shows(L"「A」の打ち方"));
  EXPECT_TRUE(shows(L"を押したまま → "));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"keymap-lookup"));
  EXPECT_TRUE(fg::testing::SaveAtSmallestSize(window_, L"keymap-lookup"));
  // A key the route holds is named by what holding it does.
  EXPECT_TRUE(shows(L"「A」の打ち方 左Shift（かな, 位置39）を押したまま → A（位置13）"));
  SetWindowTextW(page.lookup_field(), L"あ");
  EXPECT_TRUE(shows(L"今のキーマップでは打てません"));
}

TEST_F(JisPlanJourney, AFaultyKeymapListsWhatCouldNotBeRead) {
  std::string keymap = fg::testing::ReadResource("recommended.keymap");
  const size_t at = keymap.find("&kp Q");
  ASSERT_NE(at, std::string::npos);
  keymap.replace(at, 5, "&foo_bar Q");
  // Two more keys of the base layer: a keycode nobody knows, and a key that types nothing.
  const size_t w = keymap.find("&kp W");
  ASSERT_NE(w, std::string::npos);
  keymap.replace(w, 5, "&kp WQX");
  const size_t e = keymap.find("&kp E");
  ASSERT_NE(e, std::string::npos);
  keymap.replace(e, 5, "&none");
  options_.initial_keymap = keymap;
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  window_.SwitchPage(3);
  fg::testing::Render(window_, 1280, 800);
  const std::vector<std::wstring>& drawn = window_.keymap_page()->drawn_texts();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), L"キーマップの中で読めなかった所"), drawn.end());
  EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const std::wstring& t) { return t.find(L"foo_bar") != std::wstring::npos; }));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"keymap-diagnostics"));
  KeymapView& page = *window_.keymap_page();
  const auto selected_shows = [&](unsigned key, const std::wstring& text) {
    fg::testing::Render(window_, 1280, 800);
    ClickAt(page.KeyRect(key));
    fg::testing::Render(window_, 1280, 800);
    const std::vector<std::wstring>& now = page.drawn_texts();
    return std::find(now.begin(), now.end(), text) != now.end();
  };
  EXPECT_TRUE(selected_shows(2, L"Fingrailの知らないキーコード（WQX）です"));  // W's place
  EXPECT_TRUE(selected_shows(3, L"何も出ません（&none）"));                    // E's place
}

// A keymap file that no longer reads: the keyboard is still drawn, the page says why, and the plan
// does not claim that every character comes out.
TEST_F(JisPlanJourney, AKeymapThatDoesNotReadClaimsNothing) {
  options_.initial_keymap = "/ {\n  keymap {\n    compatible = \"zmk,keymap\";\n    base { bindings = <&kp A &kp";
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  window_.SwitchPage(3);
  KeymapView& page = *window_.keymap_page();
  fg::testing::Render(window_, 1280, 800);
  const std::vector<std::wstring>& drawn = page.drawn_texts();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), L"キーマップを読めませんでした。"), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), L"キーマップの中で読めなかった所"), drawn.end());
  const RECT key = page.KeyRect(0);
  EXPECT_GT(key.right - key.left, 20);
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"keymap-unreadable"));
  page.ShowPlan();
  EXPECT_TRUE(Shows(L"キーマップを読めないため、JISのPCで出る字を確かめられません。"));
  EXPECT_FALSE(Shows(L"記号と数字を出すキーは、すべてJIS配列のPCで出したい字が出ます。"));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"jis-plan-unreadable"));
  EXPECT_TRUE(fg::testing::SaveAtSmallestSize(window_, L"jis-plan-unreadable"));
}

// Combos are joined on the drawing and listed for the layer they work on; a macro's key shows the
// text it types.
TEST_F(JisPlanJourney, CombosAndMacrosAreShownOnTheirLayer) {
  std::string keymap =
      "/ {\n  macros {\n    gs: git_status { compatible = \"zmk,behavior-macro\"; #binding-cells = <0>;"
      " bindings = <&macro_tap &kp G &kp I &kp T &kp SPACE &kp S &kp ENTER>; };\n  };\n"
      "  combos {\n    compatible = \"zmk,combos\";\n"
      "    esc { key-positions = <1 2>; bindings = <&kp ESC>; layers = <0>; };\n"
      "    tab { timeout-ms = <30>; key-positions = <13 14 15>; bindings = <&kp TAB>; };\n"
      "    dash { key-positions = <25 26>; bindings = <&kp MINUS>; };\n"
      "    quote { key-positions = <3 4>; bindings = <&kp SQT>; };\n  };\n"
      "  keymap {\n    compatible = \"zmk,keymap\";\n    base { bindings = <&gs";
  for (int key = 1; key < 42; ++key) {
    keymap += key == 40 ? std::string(" &to 1") : std::string(" &kp ") + static_cast<char>('A' + key % 26);
  }
  keymap += ">; };\n    other { bindings = <&kp N5";
  for (int key = 1; key < 42; ++key) keymap += " &trans";
  options_.initial_keymap = keymap + ">; };\n  };\n};\n";
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  window_.SwitchPage(3);
  KeymapView& page = *window_.keymap_page();
  const auto drew = [&](const std::wstring& text) {
    fg::testing::Render(window_, 1280, 800);
    const std::vector<std::wstring>& drawn = page.drawn_texts();
    return std::find(drawn.begin(), drawn.end(), text) != drawn.end();
  };
  EXPECT_TRUE(drew(L"git s⏎"));
  EXPECT_TRUE(drew(L"このレイヤーのコンボ（同時に押すキー）"));
  EXPECT_TRUE(drew(L"B + C → Esc（50ミリ秒以内）"));
  EXPECT_TRUE(drew(L"N + O + P → Tab（30ミリ秒以内）"));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"keymap-combos"));
  EXPECT_TRUE(fg::testing::SaveAtSmallestSize(window_, L"keymap-combos"));
  // A character only a combo types is pressed with all its keys; one on a layer that a key moves
  // to is typed after tapping that key.
  const auto drew_part = [&](const std::wstring& part) {
    fg::testing::Render(window_, 1280, 800);
    const std::vector<std::wstring>& drawn = page.drawn_texts();
    return std::any_of(drawn.begin(), drawn.end(), [&](const std::wstring& t) { return t.find(part) != t.npos; });
  };
  SetWindowTextW(page.lookup_field(), L"-");
  EXPECT_TRUE(drew(L"「-」の打ち方 Z（位置25） + A（位置26）を同時に押す"));
  SetWindowTextW(page.lookup_field(), L"5");
  ASSERT_FALSE(page.routes().empty());
  EXPECT_EQ(page.routes()[0].latched, std::vector<unsigned>{40});
  EXPECT_TRUE(drew_part(L"を押して離し → 5（位置0）"));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"keymap-lookup-latched"));
  SetWindowTextW(page.lookup_field(), L"");
  // The other layer has only the combo that works everywhere.
  page.ShowLayer(1);
  EXPECT_FALSE(drew(L"B + C → Esc（50ミリ秒以内）"));
  EXPECT_TRUE(drew(L"N + O + P → Tab（30ミリ秒以内）"));
  // A combo that types a symbol is a row of the JIS plan, told by its keys pressed together.
  page.ShowPlan();
  EXPECT_TRUE(Shows(L"3+4"));
  ClickAt(plan().RowRect(plan().session().AttentionRows().at(0)));
  EXPECT_TRUE(Shows(L"選んだ所: base 3+4（SQT）"));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"jis-plan-combos"));
}

// Nine layers with long names, held from the thumbs: every tab stays on the page, wrapped onto
// another row, a long name shortened on its tab, and the plan tab is always there to press.
TEST_F(JisPlanJourney, NineLayersWithLongNamesKeepEveryTabReachable) {
  std::string keymap = "/ {\n  keymap {\n    compatible = \"zmk,keymap\";\n    base { bindings = <";
  const char* letters[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D", "F", "G", "H", "J",
                           "K", "L", "Z", "X", "C", "V", "B", "N", "M", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"};
  for (const char* letter : letters) keymap += std::string(" &kp ") + letter;
  keymap += " &lt 1 SPACE &lt 2 ENTER &mo 3 &mo 4 &lt 5 TAB &mo 6 &mo 7 &mo 8>; };\n";
  for (int layer = 1; layer <= 8; ++layer) {
    keymap += "    l" + std::to_string(layer) + " { display-name = \"symbols_and_punctuation_" + std::to_string(layer) +
              "\"; bindings = <";
    for (int key = 0; key < 42; ++key) keymap += key == 0 ? " &kp EXCL" : " &trans";
    keymap += ">; };\n";
  }
  options_.initial_keymap = keymap + "  };\n};\n";
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  window_.SwitchPage(3);
  KeymapView& page = *window_.keymap_page();
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{960, 600}}) {
    fg::testing::Render(window_, width, height);
    ASSERT_EQ(page.tab_count(), 10u);
    RECT client = {};
    GetClientRect(window_.hwnd(), &client);
    for (size_t i = 0; i < page.tab_count(); ++i) {
      EXPECT_LE(page.TabRect(i).right, client.right) << i << " at " << width;
      EXPECT_GT(page.TabRect(i).top, 0) << i;
    }
    EXPECT_GT(page.TabRect(9).top, page.TabRect(0).top) << "the tabs wrap onto another row at " << width;
  }
  EXPECT_EQ(page.TabLabel(1), L"symbol…ion_1");
  EXPECT_EQ(page.TabLabel(2), L"symbol…ion_2");
  ClickAt(page.TabRect(9));
  EXPECT_TRUE(page.plan_mode());
  ClickAt(page.TabRect(8));
  EXPECT_EQ(page.current_layer(), 8);
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"keymap-nine-layers"));
  EXPECT_TRUE(fg::testing::SaveAtSmallestSize(window_, L"keymap-nine-layers"));
}

}  // namespace
}  // namespace fg
