// The start page as a user meets it: the welcome of a new user, the first three-minute round
// started from it, the day after one round, and a year of practice.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cwctype>

#include "apps/fingrail/testing/window_journey.h"
#include "practice/progress/testing/synthetic_history.h"
#include "storage/settings_store.h"

namespace fg {
namespace {

class TodayJourney : public testing::WindowJourney {
 protected:
  void SetUp() override {
    WindowJourney::SetUp();
    corpus_ = TextCorpus({{CorpusSet::kEn, "e1", "t", Difficulty::kEasy, u"the quick fox"}});
    options_.corpus = &corpus_;
  }
  TodayView& today() { return *window_.today(); }
  bool Shows(const std::wstring& text) {
    return DrewText([&]() -> const std::vector<std::wstring>& { return today().drawn_texts(); }, text);
  }
  bool Click(const std::wstring& button) { return ClickOn([&] { return today().ButtonRect(button); }); }
  void Type(wchar_t ch) {
    clock_ += 200;
    wall_ += 200;
    const uint16_t vk = ch == L' ' ? VK_SPACE : static_cast<uint16_t>(std::towupper(ch));
    const uint16_t make = static_cast<uint16_t>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    window_.OnRawKeystroke(kKeyboard, RawKeystroke{make, false, false, vk, clock_});
    window_.OnRawKeystroke(kKeyboard, RawKeystroke{make, false, true, vk, clock_});
  }
  void Save(const std::wstring& name) { EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"today-" + name)); }
};

TEST_F(TodayJourney, ANewUserIsWelcomedAndMayPutItOff) {
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  EXPECT_EQ(window_.current_page(), 0);
  EXPECT_TRUE(Shows(L"Fingrailへようこそ"));
  Save(L"welcome");
  ASSERT_TRUE(Click(L"あとで"));
  EXPECT_EQ(GetSetting(*db_, "onboarding.state"), std::optional<std::string>("late"));
  EXPECT_FALSE(Shows(L"Fingrailへようこそ"));
  EXPECT_TRUE(Shows(L"Ostravalを登録すると、ここから練習を始められます。"));
  ASSERT_TRUE(Click(L"キーボードを登録"));
  EXPECT_EQ(window_.current_page(), 5);
}

TEST_F(TodayJourney, TheFirstRoundStartsFromThePageAndTheDayShowsIt) {
  ASSERT_TRUE(EnsureDemoKeyboard(*db_, wall_));
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  EXPECT_TRUE(Shows(L"まず3分だけ練習します。"));
  Save(L"first-round");
  ASSERT_TRUE(Click(L"はじめる"));
  EXPECT_EQ(GetSetting(*db_, "onboarding.state"), std::optional<std::string>("done"));
  ASSERT_EQ(window_.current_page(), 1);
  PracticeView& practice = *window_.practice();
  ASSERT_EQ(practice.engine().state(), RoundState::kRunning);
  EXPECT_EQ(practice.filter(), PracticeFilter::kHome);
  EXPECT_EQ(practice.engine().timed_duration_ms(), 3 * 60'000);
  // Typed until the three minutes are up.
  const std::vector<DrillItem> items = practice.engine().round()->items;
  for (size_t i = 0; practice.engine().state() == RoundState::kRunning && i < items.size(); ++i) {
    if (items[i].kind == DrillItemKind::kChar) Type(items[i].ch);
  }
  clock_ += 200'000;
  wall_ += 200'000;
  practice.Tick();
  ASSERT_EQ(practice.engine().state(), RoundState::kResult);

  window_.SwitchPage(0);
  EXPECT_TRUE(Shows(L"LEVEL"));
  EXPECT_TRUE(Shows(L"1日連続"));
  EXPECT_TRUE(Shows(L"英字"));
  EXPECT_TRUE(Shows(L"おすすめ"));
  EXPECT_TRUE(Shows(L"3分練習"));
  EXPECT_TRUE(Shows(L"あと7日で比べられます。") || Shows(L"あと30日で比べられます。"));
  Save(L"one-round");
  // The analysis page after that one round: its day on the trend, too few strokes for advice.
  window_.SwitchPage(2);
  EXPECT_EQ(window_.analysis()->data().trend.wpm.size(), 1u);
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"analysis-one-round"));
  window_.SwitchPage(0);
  // The first suggestion starts its round on the practice page.
  const TodaySuggestion first = today().summary().suggestions.at(0);
  ASSERT_TRUE(Click(L"3分練習"));
  EXPECT_EQ(window_.current_page(), 1);
  EXPECT_EQ(practice.engine().state(), RoundState::kRunning);
  EXPECT_EQ(practice.filter(), first.filter);
  EXPECT_EQ(practice.engine().timed_duration_ms(), 3 * 60'000);
}

TEST_F(TodayJourney, AYearOfPracticeAtAGlance) {
  ASSERT_TRUE(EnsureDemoKeyboard(*db_, wall_));
  ASSERT_TRUE(SetSetting(*db_, "onboarding.state", "done"));
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  testing::HistoryOptions history;
  history.end_ms = wall_;
  history.keys_per_round = 60;
  history.compat_fingerprint = window_.compat_fingerprint();
  ASSERT_GT(testing::WriteSyntheticHistory(*db_, history), 1000);
  // One kanji round: its best is a share of right first commits, shown as such.
  ASSERT_EQ(db_->Exec("CREATE TEMP TABLE kanji AS SELECT * FROM sessions WHERE completed = 1 LIMIT 1; "
                      "UPDATE kanji SET id = NULL, filter = 'kanji', first_commit_x10 = 935; "
                      "INSERT INTO sessions SELECT * FROM kanji; DROP TABLE kanji;"),
            SQLITE_OK);
  window_.SwitchPage(1);
  window_.SwitchPage(0);
  const TodaySummary& s = today().summary();
  EXPECT_TRUE(s.has_sessions);
  EXPECT_GT(s.best_streak, 1);
  EXPECT_EQ(s.english_growth.thirty_days.state, ComparisonState::kReady);
  EXPECT_TRUE(Shows(L"自己ベスト"));
  EXPECT_TRUE(Shows(L"漢字変換（最初の確定）  93.5%"));
  EXPECT_TRUE(Shows(L"30日前"));
  Save(L"year");
  EXPECT_TRUE(fg::testing::SaveAtSmallestSize(window_, L"today-year"));
  // In the smallest window the columns are taller than the page: it scrolls to their end and no
  // further, and a larger window takes the scroll back.
  fg::testing::Render(window_, 944, 561);
  SendMessageW(window_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA * 50)), 0);
  fg::testing::Render(window_, 944, 561);
  EXPECT_GT(today().scroll(), 0);
  EXPECT_TRUE(fg::testing::SavePng(fg::testing::Render(window_, 944, 561), L"today-year-small-scrolled").size() > 0);
  fg::testing::Render(window_, 1280, 800);
  EXPECT_EQ(today().scroll(), 0);
}

TEST_F(TodayJourney, TheAnalysisPageFromNothingToAYear) {
  ASSERT_TRUE(EnsureDemoKeyboard(*db_, wall_));
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  window_.SwitchPage(2);
  AnalysisView& analysis = *window_.analysis();
  ASSERT_TRUE(analysis.data().ready);
  EXPECT_EQ(analysis.data().recommendations.at(0).kind, RecommendationKind::kFewRecords);
  fg::testing::Render(window_, 1280, 800);
  const auto shows = [&](const std::wstring& text) {
    return DrewText([&]() -> const std::vector<std::wstring>& { return analysis.drawn_texts(); }, text);
  };
  EXPECT_TRUE(shows(L"まだ最後まで打った練習がありません。"));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"analysis-empty"));

  testing::HistoryOptions history;
  history.end_ms = wall_;
  history.keys_per_round = 60;
  history.compat_fingerprint = window_.compat_fingerprint();
  ASSERT_GT(testing::WriteSyntheticHistory(*db_, history), 1000);
  analysis.Rebuild();
  const AnalysisData& data = analysis.data();
  EXPECT_NE(data.recommendations.at(0).kind, RecommendationKind::kFewRecords);
  EXPECT_FALSE(data.trend.wpm.empty());
  EXPECT_TRUE(std::any_of(data.heat.begin(), data.heat.end(), [](const HeatCell& c) { return c.has_data; }));
  EXPECT_TRUE(shows(L"次に練習すること"));
  EXPECT_TRUE(shows(L"%"));  // the heat map's figures on the keys
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"analysis-year"));
  EXPECT_TRUE(fg::testing::SaveAtSmallestSize(window_, L"analysis-year"));

  // Slowness, another layer, the tables; then a recommendation starts its round.
  const auto click = [&](const std::wstring& text) { return ClickOn([&] { return analysis.ButtonRect(text); }); };
  ASSERT_TRUE(click(L"遅さ"));
  EXPECT_EQ(analysis.data().heat_mode, HeatMode::kSlowness);
  ASSERT_TRUE(click(L"詳しい表を開く"));
  EXPECT_TRUE(shows(L"指と手"));
  SendMessageW(window_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA * 10)), 0);
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"analysis-tables"));
  EXPECT_TRUE(fg::testing::SaveAtSmallestSize(window_, L"analysis-tables"));
  // Scrolled down to where the tables begin, then closing them: the view never stays past the
  // content's end.
  for (int notch = 0; notch < 100; ++notch) {
    fg::testing::Render(window_, 1280, 800);
    const RECT close = analysis.ButtonRect(L"詳しい表を閉じる");
    if (close.top < 160) break;
    SendMessageW(window_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  }
  const int scrolled = analysis.scroll();
  ASSERT_TRUE(click(L"詳しい表を閉じる"));
  fg::testing::Render(window_, 1280, 800);
  EXPECT_GT(scrolled, std::max(0, analysis.content_height() - 800));  // it would have been past the end
  EXPECT_LE(analysis.scroll(), std::max(0, analysis.content_height() - 800));
  SendMessageW(window_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA * 100), 0);
  const Recommendation first = analysis.data().recommendations.at(0);
  ASSERT_TRUE(click(L"この題で始める"));
  EXPECT_EQ(window_.current_page(), 1);
  EXPECT_EQ(window_.practice()->filter(), first.filter);
  EXPECT_EQ(window_.practice()->engine().state(), RoundState::kRunning);
}

TEST_F(TodayJourney, PracticeAndDisplaySettingsAreStoredAndTakeEffect) {
  ASSERT_TRUE(EnsureDemoKeyboard(*db_, wall_));
  ASSERT_TRUE(SetIntSetting(*db_, "today.goal_minutes", 25));  // not one of the five
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  window_.SwitchPage(5);
  SendMessageW(window_.hwnd(), WM_COMMAND, MAKEWPARAM(1121, 0), 0);  // "練習と表示"
  PrefsView& prefs = *window_.prefs_page();
  const auto click = [&](const std::wstring& row, const std::wstring& text) {
    return ClickOn([&] { return prefs.ButtonRect(row, text); });
  };
  Render();
  EXPECT_TRUE(prefs.Chosen(L"今日の目標", L"10分"));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"settings-practice-display"));
  ASSERT_TRUE(click(L"今日の目標", L"15分"));
  EXPECT_EQ(GetIntSetting(*db_, "today.goal_minutes", 0), 15);
  ASSERT_TRUE(click(L"1回の長さ", L"60秒"));
  ASSERT_TRUE(click(L"キーの字", L"出さない"));
  ASSERT_TRUE(click(L"ヒント", L"迷ったとき"));
  ASSERT_TRUE(click(L"段を手で開く", L"段3を開く"));
  Render();
  EXPECT_TRUE(prefs.Chosen(L"今日の目標", L"15分"));
  EXPECT_TRUE(prefs.Chosen(L"1回の長さ", L"60秒"));
  EXPECT_TRUE(prefs.Chosen(L"段を手で開く", L"段2を開く"));  // opening 3 opens what lies before it
  EXPECT_FALSE(prefs.Chosen(L"段を手で開く", L"段4を開く"));
  EXPECT_EQ(GetSetting(*db_, "display.hints"), std::optional<std::string>("hesitate"));
  // A write that fails leaves the stored value, and so the chosen button, where they were.
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END"), 0);
  ASSERT_TRUE(click(L"今日の目標", L"30分"));
  Render();
  EXPECT_TRUE(prefs.Chosen(L"今日の目標", L"15分"));
  EXPECT_FALSE(prefs.Chosen(L"今日の目標", L"30分"));
  ASSERT_EQ(db_->Exec("DROP TRIGGER refuse"), 0);
  // What is stored is read when the page is shown, not at every paint: a change made elsewhere
  // shows the next time the page is shown.
  ASSERT_TRUE(SetIntSetting(*db_, "today.goal_minutes", 20));
  Render();
  EXPECT_TRUE(prefs.Chosen(L"今日の目標", L"15分"));
  prefs.SetActive(false);
  prefs.SetActive(true);
  Render();
  EXPECT_TRUE(prefs.Chosen(L"今日の目標", L"20分"));
  ASSERT_TRUE(click(L"今日の目標", L"15分"));
  // The practice page follows: rounds in seconds, keys without their characters.
  window_.SwitchPage(1);
  Render();
  EXPECT_TRUE(window_.practice()->seconds_mode());
  EXPECT_TRUE(window_.practice()->legends().empty());
  EXPECT_EQ(window_.practice()->stage(), 1);  // opening a stage does not choose it
  window_.SwitchPage(0);
  EXPECT_EQ(window_.today()->summary().goal.goal_minutes, 15);
}

TEST(FormatCount, GroupsThreeDigits) {
  const std::pair<int64_t, const wchar_t*> cases[] = {
      {0, L"0"}, {999, L"999"}, {1000, L"1,000"}, {1234567, L"1,234,567"}, {-1234, L"-1,234"},
      {INT64_MIN, L"-9,223,372,036,854,775,808"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatCount(value), text) << value;
}

TEST_F(TodayJourney, TheDataPageCountsAndPurgesOldKeystrokes) {
  ASSERT_TRUE(EnsureDemoKeyboard(*db_, wall_));
  testing::HistoryOptions history;
  history.end_ms = wall_;
  history.days = 120;
  history.keys_per_round = 20;
  const int64_t rounds = testing::WriteSyntheticHistory(*db_, history);
  ASSERT_GT(rounds, 100);
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  window_.SwitchPage(5);
  SendMessageW(window_.hwnd(), WM_COMMAND, MAKEWPARAM(1123, 0), 0);  // the "データ" sub-page
  DataView& data = *window_.data_page();
  ASSERT_TRUE(data.active());
  EXPECT_EQ(data.sessions(), rounds);
  const int64_t before = data.key_events().value();
  EXPECT_GT(before, 0);
  const auto shows = [&](const std::wstring& text) {
    return DrewText([&]() -> const std::vector<std::wstring>& { return data.drawn_texts(); }, text);
  };
  EXPECT_TRUE(shows(FormatCount(rounds) + L"回"));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"settings-data"));
  ASSERT_TRUE(ClickOn([&] { return data.purge_button(); }));
  EXPECT_LT(data.key_events(), before);
  EXPECT_TRUE(shows(FormatCount(before - data.key_events().value()) + L"打の記録を消しました。"));
  EXPECT_EQ(data.sessions(), rounds);  // the rounds and their daily counters stay
  ASSERT_TRUE(ClickOn([&] { return data.purge_button(); }));
  EXPECT_TRUE(shows(L"0打の記録を消しました。"));
}

}  // namespace
}  // namespace fg
