// Whole practice rounds as a user types them, on the stand-in keyboard: choosing stage and filter,
// a correct round, mistakes, a timed round ended by the clock, pausing, stopping, the result
// buttons and a Japanese round through the input method seam; each stored and pictured.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cwctype>

#include "apps/fingrail/main_window.h"
#include "apps/fingrail/testing/screenshot.h"
#include "devices/demo_keyboard.h"
#include "platform/testing/scratch_folder.h"
#include "platform/utf.h"
#include "practice/progress/practice_profile.h"
#include "storage/schema.h"

namespace fg {
namespace {

constexpr DeviceHandle kKeyboard = 5;

LPARAM Centre(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

class PracticeJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterMainWindowClass(GetModuleHandleW(nullptr)));
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk);
    db_ = std::move(opened.database);
    ASSERT_TRUE(EnsureDemoKeyboard(*db_, wall_));
    corpus_ = TextCorpus({{CorpusSet::kJa, "j1", "t", Difficulty::kEasy, u"[雨|あめ]が降る。"},
                          {CorpusSet::kEn, "e1", "t", Difficulty::kEasy, u"the quick fox"}});
    options_.database = db_.get();
    options_.live_modifier_state = false;
    options_.describe_raw_device = [](DeviceHandle) { return DemoDeviceInfo(); };
    options_.list_raw_keyboards = [] { return std::vector<DeviceHandle>{kKeyboard}; };
    options_.now_ms = [this] { return wall_; };
    options_.monotonic_ms = [this] { return clock_; };
    options_.corpus = &corpus_;
    options_.ime_name = [] { return std::string("Microsoft IME"); };
    ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
    window_.SwitchPage(1);
    Render();
  }

  void Render(int width = 1280, int height = 800) { fg::testing::Render(window_, width, height); }
  // `where` is asked after a fresh paint: hit areas are those of what the user sees now.
  template <typename Where>
  void Click(Where where) {
    Render();
    const RECT r = where();
    ASSERT_GT(r.right, r.left);
    SendMessageW(window_.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Centre(r));
    Render();
  }
  void Key(uint16_t vk, bool up) {
    const uint16_t make = static_cast<uint16_t>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    window_.OnRawKeystroke(kKeyboard, RawKeystroke{make, false, up, vk, clock_});
  }
  void Type(wchar_t ch) {
    clock_ += 180;
    wall_ += 180;
    const uint16_t vk = ch == L' ' ? VK_SPACE : static_cast<uint16_t>(std::towupper(ch));
    const bool shift = std::iswupper(ch);
    if (shift) Key(VK_LSHIFT, false);
    Key(vk, false);
    Key(vk, true);
    if (shift) Key(VK_LSHIFT, true);
  }
  void TypeItem(const DrillItem& item) {
    if (item.kind == DrillItemKind::kChar) Type(item.ch);
  }
  void Save(const std::wstring& name) { EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"practice-" + name)); }
  void SaveSmall(const std::wstring& name) {
    EXPECT_TRUE(fg::testing::SaveAtSmallestSize(window_, L"practice-" + name));
  }
  int64_t Count(const char* sql) {
    sqlite3* raw = nullptr;
    int64_t n = -1;
    if (sqlite3_open_v2(WideToUtf8(dir_.File(L"fingrail.db")).c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(raw, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        n = sqlite3_column_int64(s, 0);
      }
      sqlite3_finalize(s);
    }
    sqlite3_close(raw);
    return n;
  }
  bool Shows(const std::wstring& text) {
    for (const std::wstring& line : window_.practice()->shown_lines()) {
      if (line.find(text) != std::wstring::npos) return true;
    }
    return false;
  }
  PracticeView& view() { return *window_.practice(); }

  fg::testing::ScratchFolder dir_;
  std::unique_ptr<Database> db_;
  TextCorpus corpus_;
  MainWindowOptions options_;
  MainWindow window_;
  int64_t clock_ = 100000;
  int64_t wall_ = 1'765'000'000'000;
};

TEST_F(PracticeJourney, ACorrectRoundIsTypedShownAndStored) {
  // A choice the database refuses is used and said not to be kept.
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'full'); END"), 0);
  Click([&] { return view().filter_button(PracticeFilter::kHome); });
  EXPECT_EQ(view().filter(), PracticeFilter::kHome);
  EXPECT_TRUE(Shows(L"この選び方は保存できませんでした"));
  ASSERT_EQ(db_->Exec("DROP TRIGGER refuse"), 0);
  Click([&] { return view().filter_button(PracticeFilter::kHome); });
  EXPECT_FALSE(Shows(L"この選び方は保存できませんでした"));
  EXPECT_EQ(view().filter(), PracticeFilter::kHome);
  Save(L"idle");
  SaveSmall(L"idle");
  EXPECT_TRUE(Shows(L"始める"));
  Click([&] { return view().start_button(); });
  ASSERT_EQ(view().engine().state(), RoundState::kRunning);
  const std::vector<DrillItem> items = view().engine().round()->items;
  ASSERT_GT(items.size(), 10u);
  for (size_t i = 0; i < 5; ++i) TypeItem(items[i]);
  EXPECT_EQ(view().engine().round()->cursor, 5u);
  Render();
  EXPECT_TRUE(Shows(L"次: "));  // the hint names the next key and where it is
  // A keystroke repaints a few keys and the lines of the round, not the page.
  RECT whole = {};
  GetClientRect(window_.hwnd(), &whole);
  for (const RECT& r : view().last_invalidated()) {
    EXPECT_LT((r.right - r.left) * (r.bottom - r.top), whole.right * whole.bottom / 2);
  }
  Save(L"running-hint");
  SaveSmall(L"running-hint");
  for (size_t i = 5; i < items.size(); ++i) TypeItem(items[i]);
  ASSERT_EQ(view().engine().state(), RoundState::kResult);
  // An Enter already on its way as the last key landed does not skip the result.
  SendMessageW(window_.hwnd(), WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_EQ(view().engine().state(), RoundState::kResult);
  Render();
  EXPECT_TRUE(Shows(L"練習の結果"));
  EXPECT_TRUE(Shows(L"間違いはありませんでした"));
  Save(L"result");
  SaveSmall(L"result");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE completed = 1 AND filter = 'home'"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events"), static_cast<int64_t>(items.size()));
  EXPECT_GT(Count("SELECT SUM(xp) FROM sessions"), 0);
  EXPECT_GT(Count("SELECT COUNT(*) FROM key_stats_daily"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE endpoint_kind = 'usb_hid'"), 1);

  // "もう一度": the same text again, with mistakes this time.
  Click([&] { return view().result_button(1); });
  ASSERT_EQ(view().engine().state(), RoundState::kRunning);
  EXPECT_EQ(view().engine().round()->items, items);
  for (size_t i = 0; i < items.size(); ++i) {
    if (i % 7 == 3) Type(L'z' == items[i].ch ? L'q' : L'z');
    TypeItem(items[i]);
  }
  ASSERT_EQ(view().engine().state(), RoundState::kResult);
  Render();
  EXPECT_TRUE(Shows(L"間違えた字"));
  EXPECT_FALSE(Shows(L"間違いはありませんでした"));
  Save(L"result-mistakes");
  EXPECT_GT(Count("SELECT COUNT(*) FROM key_events WHERE kind <> 'correct'"), 0);
  EXPECT_EQ(view().trend().size(), 2u);  // the chart has both rounds of this kind

  // "次の練習" starts a new text, "段と絞り込みを選ぶ" goes back to choosing.
  Click([&] { return view().result_button(0); });
  EXPECT_EQ(view().engine().state(), RoundState::kRunning);
  SendMessageW(window_.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(view().engine().state(), RoundState::kIdle);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions"), 2);  // nothing typed: nothing stored

  // Esc as a key of the stand-in keyboard, then its key message: the round stops, without Esc
  // stored as a mistake, and a round with nothing typed leaves nothing.
  for (const bool typed : {false, true}) {
    Click([&] { return view().start_button(); });
    ASSERT_EQ(view().engine().state(), RoundState::kRunning);
    if (typed) TypeItem(view().engine().round()->items[0]);
    Key(VK_ESCAPE, false);
    SendMessageW(window_.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    Key(VK_ESCAPE, true);
    EXPECT_EQ(view().engine().state(), RoundState::kIdle);
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events WHERE session_id = (SELECT MAX(id) FROM sessions)"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events WHERE produced = '[27]'"), 0);

  // Enter once the result was seen is "次の練習".
  Click([&] { return view().start_button(); });
  for (const DrillItem& item : view().engine().round()->items) TypeItem(item);
  ASSERT_EQ(view().engine().state(), RoundState::kResult);
  clock_ += 1000;
  SendMessageW(window_.hwnd(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(view().engine().state(), RoundState::kRunning);
}

TEST_F(PracticeJourney, TheTextStaysWhereItWasPlacedWhileTyping) {
  Click([&] { return view().filter_button(PracticeFilter::kHome); });
  Click([&] { return view().start_button(); });
  ASSERT_EQ(view().engine().state(), RoundState::kRunning);
  const std::vector<DrillItem> items = view().engine().round()->items;
  ASSERT_GT(items.size(), 20u);
  for (size_t i = 0; i < 8; ++i) TypeItem(items[i]);
  const fg::testing::Picture before = fg::testing::Render(window_, 1280, 800);
  TypeItem(items[8]);
  const fg::testing::Picture after = fg::testing::Render(window_, 1280, 800);
  // Only the letter typed and the new cursor letter change; every other letter is drawn exactly
  // where it was, typed or not.
  size_t compared = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const RECT r = view().item_rect(i);
    if (i == 8 || i == 9 || r.right <= r.left) continue;
    bool same = true;
    for (int y = r.top; y < r.bottom && same; ++y) {
      for (int x = r.left; x < r.right && same; ++x) same = before.At(x, y) == after.At(x, y);
    }
    EXPECT_TRUE(same) << "item " << i;
    ++compared;
  }
  EXPECT_GT(compared, 20u);

  // A wrong key on the cursor letter turns it red at once.
  const DrillItem& next = items[9];
  Type(next.ch == L'j' ? L'f' : L'j');
  ASSERT_EQ(view().engine().round()->cursor, 9u);
  const fg::testing::Picture wrong = fg::testing::Render(window_, 1280, 800);
  const RECT cursor = view().item_rect(9);
  EXPECT_EQ(wrong.At(cursor.left + 2, cursor.bottom + 3), 0xF85149u);  // the underline, in red
}

TEST_F(PracticeJourney, TheScreenAfterARoundOfPartialRepaintsIsWhatAFullPaintDraws) {
  // Shown for real: each keystroke repaints only what it changed, as on the user's screen.
  HWND hwnd = window_.hwnd();
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  SetWindowPos(hwnd, nullptr, 0, 0, 1280, 800, SWP_NOZORDER | SWP_NOACTIVATE);
  const auto settle = [hwnd] {
    UpdateWindow(hwnd);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  };
  settle();
  Click([&] { return view().filter_button(PracticeFilter::kHome); });
  Click([&] { return view().start_button(); });
  ASSERT_EQ(view().engine().state(), RoundState::kRunning);
  const std::vector<DrillItem> items = view().engine().round()->items;
  settle();
  for (const DrillItem& item : items) {
    TypeItem(item);
    settle();
  }
  ASSERT_EQ(view().engine().state(), RoundState::kResult);
  RECT client;
  GetClientRect(hwnd, &client);
  HDC screen_dc = GetDC(hwnd);
  const fg::testing::Picture screen = fg::testing::RenderWith(
      [&](HDC dc, const RECT&) { BitBlt(dc, 0, 0, client.right, client.bottom, screen_dc, 0, 0, SRCCOPY); },
      client.right, client.bottom);
  ReleaseDC(hwnd, screen_dc);
  const fg::testing::Picture full = fg::testing::Render(window_, client.right, client.bottom);
  int differing = 0;
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) differing += screen.At(x, y) != full.At(x, y) ? 1 : 0;
  }
  // A key's stroke left from a look it no longer has would show here (it did, under the last key).
  EXPECT_EQ(differing, 0);
  ShowWindow(hwnd, SW_HIDE);
}

TEST_F(PracticeJourney, ClosedStagesSayWhyAndLeadToTheJisPlan) {
  // Stages up to 4 opened by hand; the JIS fixes are not confirmed.
  ASSERT_TRUE(OpenStageManually(*db_, "kb-001", 4, wall_));
  window_.SwitchPage(0);
  window_.SwitchPage(1);
  Click([&] { return view().stage_button(4); });
  ASSERT_EQ(view().stage(), 4);
  // Passes of stage 4 open nothing: the page says what does, not "three passes".
  EXPECT_TRUE(Shows(L"段5・6は、キーマップの「JISで直す所」を確定すると開きます"));
  EXPECT_FALSE(Shows(L"段4の合格"));
  Click([&] { return view().stage_button(3); });
  EXPECT_TRUE(Shows(L"段3の次の段は開いています（この段の合格はまだありません）"));
  // A click on a closed stage explains it, and the way to the plan is one click.
  Click([&] { return view().stage_button(6); });
  EXPECT_EQ(view().stage(), 3);
  EXPECT_TRUE(Shows(L"段5・6は、キーマップの「JISで直す所」を確定すると開きます"));
  Save(L"closed-stage");
  Click([&] { return view().jis_button(); });
  EXPECT_EQ(window_.current_page(), 3);
  EXPECT_TRUE(window_.keymap_page()->plan_mode());
}

TEST_F(PracticeJourney, TimedPausedAndStoppedRounds) {
  Click([&] { return view().filter_button(PracticeFilter::kHome); });
  Click([&] { return view().length_button(); });
  EXPECT_TRUE(view().seconds_mode());
  Click([&] { return view().start_button(); });
  ASSERT_EQ(view().engine().state(), RoundState::kRunning);
  const std::vector<DrillItem> items = view().engine().round()->items;
  for (size_t i = 0; i < 6; ++i) TypeItem(items[i]);
  // Focus goes elsewhere: the round pauses and its clock stops.
  SendMessageW(window_.hwnd(), WM_ACTIVATE, WA_INACTIVE, 0);
  ASSERT_TRUE(view().engine().round()->paused);
  clock_ += 30000;
  Render();
  EXPECT_TRUE(Shows(L"一時停止"));
  Save(L"paused");
  Type(items[6].ch);  // keys while paused are not judged
  EXPECT_EQ(view().engine().round()->cursor, 6u);
  SendMessageW(window_.hwnd(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(view().engine().round()->paused);
  TypeItem(items[6]);
  clock_ += 50000;
  view().Tick();
  EXPECT_EQ(view().engine().state(), RoundState::kRunning);  // the pause did not count
  clock_ += 10000;
  view().Tick();
  ASSERT_EQ(view().engine().state(), RoundState::kResult);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE completed = 1 AND length_mode = 'seconds60' AND pauses = 1"), 1);

  Click([&] { return view().result_button(2); });
  EXPECT_EQ(view().engine().state(), RoundState::kIdle);
  Click([&] { return view().start_button(); });
  ASSERT_EQ(view().engine().state(), RoundState::kRunning);
  const std::vector<DrillItem> next = view().engine().round()->items;
  TypeItem(next[0]);
  TypeItem(next[1]);
  Click([&] { return view().stop_button(); });
  EXPECT_EQ(view().engine().state(), RoundState::kIdle);
  EXPECT_TRUE(Shows(L"止めました"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE completed = 0"), 1);
  // Leaving the page mid-round stores the round as stopped, whole.
  Click([&] { return view().start_button(); });
  ASSERT_EQ(view().engine().state(), RoundState::kRunning);
  TypeItem(view().engine().round()->items[0]);
  window_.SwitchPage(0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE completed = 0"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events WHERE session_id = (SELECT MAX(id) FROM sessions)"), 1);
  window_.SwitchPage(1);
  Render();
  EXPECT_TRUE(Shows(L"ページを離れたので、この回を止めました（この回は分析に入れません）。"));
}

TEST_F(PracticeJourney, TheHalvesSeenOutliveARoundOfOneHand) {
  // A left-hand round started and stopped after right-hand keys came earlier: no warning.
  Type(L'j');
  Type(L'f');
  Click([&] { return view().filter_button(PracticeFilter::kLeft); });
  Click([&] { return view().start_button(); });
  TypeItem(view().engine().round()->items[0]);
  SendMessageW(window_.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  Render();
  EXPECT_FALSE(Shows(L"右手側のキーがまだ届いていません"));
  EXPECT_TRUE(Shows(L"✓ 届いています"));
}

TEST_F(PracticeJourney, AJapaneseRoundThroughTheInputMethod) {
  Click([&] { return view().filter_button(PracticeFilter::kJp); });
  Click([&] { return view().start_button(); });
  ASSERT_TRUE(view().japanese().running());
  EXPECT_EQ(view().japanese().sentence()->target(), u"雨が降る.");
  view().OnImeStart();
  for (wchar_t c : std::wstring(L"amegafuru")) Type(c);
  view().OnImeComposition(std::nullopt, u"あめがふる");
  view().OnImeComposition(u"飴が降る", std::nullopt);
  view().OnImeEnd();
  Render();
  EXPECT_TRUE(Shows(L"雨が降る。"));
  EXPECT_TRUE(Shows(L"飴が降る"));
  Save(L"japanese-running");
  for (int i = 0; i < 4; ++i) view().OnFieldBackspace();
  view().OnImeStart();
  view().OnImeComposition(std::nullopt, u"あめがふる。");
  Render();
  EXPECT_TRUE(Shows(L"あめがふる。"));  // as long as the sentence, still composing: the round goes on
  ASSERT_TRUE(view().japanese().running());
  clock_ += 4000;
  view().OnImeComposition(u"雨が降る。", std::nullopt);
  view().OnImeEnd();
  ASSERT_FALSE(view().japanese().running());
  ASSERT_TRUE(view().japanese().result());
  Render();
  EXPECT_TRUE(Shows(L"最初の確定"));
  Save(L"japanese-result");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE filter = 'jp' AND completed = 1 AND ime_name = 'Microsoft IME' "
                  "AND target_chars = 5 AND corrections = 4 AND commits = 2 AND candidate_opens = 0"),
            1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events WHERE kind = 'physical'"), 9);
}

TEST_F(PracticeJourney, JapaneseRoundsInARowThroughTheFieldWindow) {
  // The field window itself, as the input method off sends it characters and keys.
  Click([&] { return view().filter_button(PracticeFilter::kJp); });
  const auto type_into_field = [&](std::wstring_view text) {
    for (wchar_t c : text) {
      clock_ += 200;
      SendMessageW(view().ime_field(), WM_CHAR, c, 0);
    }
  };
  for (int round = 0; round < 3; ++round) {
    if (round == 0) Click([&] { return view().start_button(); });
    if (round == 1) Click([&] { return view().result_button(1); });  // もう一度
    if (round == 2) SendMessageW(window_.hwnd(), WM_KEYDOWN, VK_RETURN, 0);  // 次の練習
    ASSERT_TRUE(view().japanese().running()) << round;
    ASSERT_TRUE(IsWindow(view().ime_field()));
    EXPECT_EQ(GetFocus(), view().ime_field());
    type_into_field(L"雨が降");
    SendMessageW(view().ime_field(), WM_KEYDOWN, VK_BACK, 0);
    SendMessageW(view().ime_field(), WM_CHAR, VK_BACK, 0);  // the key's character is no text
    type_into_field(L"降る");
    EXPECT_TRUE(view().japanese().running());  // one character short
    type_into_field(L"。");
    ASSERT_FALSE(view().japanese().running()) << round;
    // The field lets the focus go once the message that ended the round is done.
    for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&m);
    EXPECT_NE(GetFocus(), view().ime_field());
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE filter = 'jp' AND completed = 1 AND corrections = 1 AND "
                  "correct = 5 AND commits = 0 AND commit_ms IS NULL"),
            3);
  // Escape in the field stops the round, and the next one starts in the same field.
  SendMessageW(window_.hwnd(), WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(view().japanese().running());
  const HWND field = view().ime_field();
  type_into_field(L"雨");
  SendMessageW(field, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(view().japanese().running());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE completed = 0"), 1);
  SendMessageW(window_.hwnd(), WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(view().japanese().running());
  EXPECT_EQ(view().ime_field(), field);
}

}  // namespace
}  // namespace fg
