/*
 * Tests progression against a database prepared by testing_store::StoreTest. Rounds are saved
 * through SaveRound, then passes, stage opening, XP, records and XP backfill are checked in the
 * tables. Pure checks cover PracticeProfile access, the passes JSON, LevelFrom and SkillScores.
 * The fixture's Save returns the SaveResult, Store only expects success, and StageRound puts a
 * testing round on a stage. Profile reloads through a new ProgressStore on each call, so every
 * check sees what is stored at that moment.
 */
#include <gtest/gtest.h>

#include <limits>

#include "keyboard/jis_plan_session.h"
#include "keyboard/testing/ostraval_model.h"
#include "platform/text_ids.h"
#include "practice/progress/new_records.h"
#include "practice/progress/practice_profile.h"
#include "practice/progress/practice_store_test_support.h"
#include "practice/progress/progress_store.h"
#include "practice/progress/xp_store.h"

namespace fg {
namespace {

using testing_store::kJune10;
using testing_store::kKeyboard;
using testing_store::Round;
using testing_store::Strokes;

// One hour in milliseconds, used to give rounds distinct start times.
constexpr int64_t kHour = 3600000;

class ProgressTest : public testing_store::StoreTest {
 protected:
  // The default records are three strokes of key 10. Strokes takes a count, a key and, as the
  // weak-key test shows, a number of errors.
  SaveResult Save(const SessionRow& row, const std::vector<StrokeRecord>& records = Strokes(3, 10)) {
    return SaveRound(*db_, row, records, {});
  }
  // A round the test only needs stored.
  void Store(const SessionRow& row, const std::vector<StrokeRecord>& records = Strokes(3, 10)) {
    EXPECT_TRUE(SaveRound(*db_, row, records, {}).ok);
  }
  SessionRow StageRound(int32_t stage, int32_t accuracy_x10, int64_t at) {
    SessionRow row = Round(at, accuracy_x10);
    row.stage = stage;
    return row;
  }
  // A fresh ProgressStore on each call, so no state is cached between checks.
  PracticeProfile Profile() { return ProgressStore(*db_).Profile(kKeyboard); }
};

TEST_F(ProgressTest, ThreePassesOpenTheNextStageUpToFour) {
  // accuracy_x10 950 is 95.0 %. The first two passes open nothing.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(Save(StageRound(1, 950, kJune10 + i * kHour)).stage_opened);
  EXPECT_FALSE(Save(StageRound(1, 949, kJune10 + 2 * kHour)).stage_opened);  // no pass
  EXPECT_EQ(Profile().PassesOf(1), 2);
  // The third pass at 950 opens stage 2 and earns 30 XP for opening it.
  const SaveResult third = Save(StageRound(1, 950, kJune10 + 3 * kHour));
  EXPECT_TRUE(third.stage_opened);
  EXPECT_EQ(third.stage_open, 2);
  EXPECT_EQ(third.xp.stage, 30);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM stage_opened WHERE stage = 2"), 1);
  // Passes are kept as JSON in practice_profiles, keyed by stage.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM practice_profiles WHERE passes = '{\"1\":3}'"), 1);

  // Passing a lower stage again only counts passes.
  ASSERT_TRUE(OpenStageManually(*db_, kKeyboard, 3, kJune10));
  // Stage 3 is already open by hand, so three passes of stage 2 only raise its pass count.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Save(StageRound(2, 1000, kJune10 + (5 + i) * kHour)).stage_opened);
  EXPECT_EQ(Profile().stage_open, 3);
  EXPECT_EQ(Profile().PassesOf(2), 3);

  ASSERT_TRUE(OpenStageManually(*db_, kKeyboard, 4, kJune10));
  // Four passes of stage 4 leave stage_open at 4, since stages 5 and 6 depend on the JIS fixes.
  for (int i = 0; i < 4; ++i) Store(StageRound(4, 1000, kJune10 + (10 + i) * kHour));
  EXPECT_EQ(Profile().stage_open, 4);
  EXPECT_EQ(Profile().PassesOf(4), 4);
}

TEST_F(ProgressTest, OpeningByHandKeepsPassesAndTheFirstOpeningTime) {
  for (int i = 0; i < 2; ++i) Store(StageRound(1, 1000, kJune10 + i * kHour));
  ASSERT_TRUE(OpenStageManually(*db_, kKeyboard, 3, 111));
  EXPECT_EQ(Profile().stage_open, 3);
  EXPECT_EQ(Profile().PassesOf(1), 2);
  // Opening stage 3 by hand also records stage 2, both at time 111.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM stage_opened WHERE opened_at = 111"), 2);  // stages 2 and 3
  ASSERT_TRUE(OpenStageManually(*db_, kKeyboard, 2, 222));  // lower: nothing closes
  EXPECT_EQ(Profile().stage_open, 3);
  // Stages 0, 5, 6 and -1 cannot be opened by hand.
  for (int32_t stage : {0, 5, 6, -1}) EXPECT_FALSE(OpenStageManually(*db_, kKeyboard, stage, 333)) << stage;
  // No row carries 222 or 333, so reopening stage 2 kept its first opening time.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM stage_opened WHERE opened_at <> 111"), 0);
}

// Stage 5 needs stage 4 open and confirmed JIS fixes. Stage 6 also needs three passes of stage 5,
// and lower stages follow stage_open alone.
TEST(StageAccess, FiveAndSixFollowTheConfirmedJisFixes) {
  PracticeProfile profile;
  profile.stage_open = 4;
  profile.passes = {{5, 2}};
  EXPECT_FALSE(profile.IsStageOpen(5, false));
  EXPECT_TRUE(profile.IsStageOpen(5, true));
  EXPECT_FALSE(profile.IsStageOpen(6, true));
  profile.passes[5] = 3;
  EXPECT_TRUE(profile.IsStageOpen(6, true));
  EXPECT_FALSE(profile.IsStageOpen(6, false));
  EXPECT_TRUE(profile.IsStageOpen(4, false));
  profile.stage_open = 2;
  EXPECT_FALSE(profile.IsStageOpen(3, true));
  EXPECT_EQ(AccessOf(profile, true).stage5_passes, 3);
}

TEST(PassesJson, WritesAscendingAndReadsOnlyWhatItCanUse) {
  EXPECT_EQ(PassesJson({}), "{}");
  // Keys are written in ascending order, whatever order the input has.
  EXPECT_EQ(PassesJson({{2, 1}, {1, 3}}), "{\"1\":3,\"2\":1}");
  EXPECT_EQ(ReadPassesJson("{\"1\":3,\"2\":1}"), (std::map<int32_t, int64_t>{{1, 3}, {2, 1}}));
  // Dropped here are a negative count, key 7, a non-numeric key, a fractional count and a string
  // count; only {5:2} survives.
  EXPECT_EQ(ReadPassesJson("{\"1\":-1,\"7\":2,\"x\":1,\"3\":1.5,\"4\":\"2\",\"5\":2}"),
            (std::map<int32_t, int64_t>{{5, 2}}));
  // Empty, non-object, truncated or trailing-comma input all read as no passes.
  for (const char* bad : {"", "[1]", "{", "null", "{\"1\":3,}"}) EXPECT_TRUE(ReadPassesJson(bad).empty()) << bad;
}

TEST_F(ProgressTest, ConfirmedJisVersionIsTheLatestConfirmedOne) {
  EXPECT_EQ(ConfirmedJisVersion(*db_, kKeyboard), 0);
  // kb-001 has confirmed version 1 and unconfirmed version 2; kb-002's confirmed version 4 belongs
  // to another keyboard. The result is therefore 1.
  ASSERT_EQ(db_->Exec("INSERT INTO jis_profiles (logical_keyboard_id, version, host_layout, keymap_hash, body, "
                      "confirmed_at, created_at) VALUES ('kb-001', 1, '00000411', 'h', '{}', 5, 1), "
                      "('kb-001', 2, '00000411', 'h', '{}', NULL, 2), ('kb-002', 4, '00000411', 'h', '{}', 5, 1)"),
            0);
  EXPECT_EQ(ConfirmedJisVersion(*db_, kKeyboard), 1);
  EXPECT_TRUE(ProgressStore(*db_).JisFixesConfirmed(kKeyboard));
}

TEST_F(ProgressTest, ConfirmingTheJisPlanOpensStagesFiveAndSix) {
  JisPlanSession plan;
  plan.Reload(fg::testing::RecommendedKeymap(), fg::testing::OstravalLayout(), {db_.get(), kKeyboard, "h1", true},
              kJune10);
  // Excluding a symbol saves a plan version without confirming it.
  ASSERT_EQ(plan.ExcludeSymbol(L"~", L"使わない", kJune10), JisAction::kSaved);
  EXPECT_EQ(ConfirmedJisVersion(*db_, kKeyboard), 0);
  EXPECT_FALSE(ProgressStore(*db_).JisFixesConfirmed(kKeyboard));
  EXPECT_FALSE(Profile().IsStageOpen(5, false));

  // Confirming makes version 1 the confirmed one, which opens stage 5 but not stage 6.
  ASSERT_EQ(plan.Confirm(kJune10 + kHour), JisAction::kSaved);
  EXPECT_EQ(ConfirmedJisVersion(*db_, kKeyboard), 1);
  ASSERT_TRUE(ProgressStore(*db_).JisFixesConfirmed(kKeyboard));
  EXPECT_TRUE(Profile().IsStageOpen(5, true));
  EXPECT_FALSE(Profile().IsStageOpen(6, true));
  // Three stage-5 passes at 1000 open stage 6.
  for (int i = 0; i < 3; ++i) Store(StageRound(5, 1000, kJune10 + (2 + i) * kHour));
  EXPECT_TRUE(Profile().IsStageOpen(6, true));

  // An edit after confirming starts an unconfirmed version; the confirmed one still counts.
  ASSERT_EQ(plan.RestoreSymbol(L'~', kJune10 + 6 * kHour), JisAction::kSaved);
  EXPECT_EQ(plan.profile().version, 2);
  EXPECT_EQ(ConfirmedJisVersion(*db_, kKeyboard), 1);
}

TEST_F(ProgressTest, XpOfRepeatedRoundsAndTheDailyCap) {
  std::vector<int32_t> xp;
  for (int i = 0; i < 7; ++i) xp.push_back(Save(StageRound(2, 980, kJune10 + i * 60000)).xp.total);
  // Same stage and filter on one day: rounds 1 to 3 give 20, rounds 4 to 6 give 10, and round 7
  // gives 2.
  EXPECT_EQ(xp, (std::vector<int32_t>{20, 20, 20, 10, 10, 10, 2}));
  // Another filter is no repeat; another day starts afresh.
  SessionRow letters = StageRound(2, 980, kJune10 + 10 * 60000);
  letters.filter = "letters";
  EXPECT_EQ(Save(letters).xp.total, 20);
  EXPECT_EQ(Save(StageRound(2, 980, kJune10 + kMsPerDay)).xp.total, 20);

  ASSERT_EQ(db_->Exec("UPDATE sessions SET xp = 290 WHERE id = 1"), 0);
  // Stage 3 is a new drill that would otherwise earn 20.
  SessionRow other = StageRound(3, 980, kJune10 + 20 * 60000);
  EXPECT_EQ(Save(other).xp.total, 0);  // 290 + 20 + 20 + ... already exceed the cap
}

TEST_F(ProgressTest, WithTwoHundredNinetyTodayARoundGetsTen) {
  SessionRow first = StageRound(1, 500, kJune10);
  ASSERT_TRUE(Save(first).ok);
  ASSERT_EQ(db_->Exec("UPDATE sessions SET xp = 290"), 0);
  // 290 given today leaves 10 under the cap of 300, so a fresh drill worth 20 gets 10.
  EXPECT_EQ(Save(StageRound(2, 980, kJune10 + kHour)).xp.total, 10);
}

TEST_F(ProgressTest, ImprovedWeakKeysCompareWithTheMonthBefore) {
  // Yesterday key 10 went wrong 5 times in 20 (25 %), key 11 once in 20 (5 %, not weak).
  SessionRow yesterday = Round(kJune10 - kMsPerDay);
  // Strokes(20, 10, 5) is 20 presses of key 10 with 5 wrong.
  std::vector<StrokeRecord> month = Strokes(20, 10, 5);
  for (const StrokeRecord& r : Strokes(20, 11, 1)) month.push_back(r);
  ASSERT_TRUE(Save(yesterday, month).ok);
  const std::string day = DayString(kJune10);
  // Half of the month's 25 % is 12.5 %, so 10 % counts as improved.
  EXPECT_EQ(ImprovedWeakKeys(*db_, kKeyboard, day, Strokes(10, 10, 1)), 1);  // 10 % <= 12.5 %
  EXPECT_EQ(ImprovedWeakKeys(*db_, kKeyboard, day, Strokes(10, 10, 2)), 0);  // 20 %
  EXPECT_EQ(ImprovedWeakKeys(*db_, kKeyboard, day, Strokes(4, 10)), 0);      // too few presses
  EXPECT_EQ(ImprovedWeakKeys(*db_, kKeyboard, day, Strokes(10, 11)), 0);     // not weak
  // Today's own counters are not part of the month before.
  EXPECT_EQ(ImprovedWeakKeys(*db_, kKeyboard, DayString(yesterday.started_at), Strokes(10, 10)), 0);
}

TEST_F(ProgressTest, RecordsNeedAPreviousBestAndMustBeatIt) {
  // The first round has no earlier best, so it sets no record.
  EXPECT_TRUE(Save(Round(kJune10, 1000, 300)).new_records.empty());
  EXPECT_TRUE(Save(Round(kJune10 + kHour, 1000, 300)).new_records.empty());  // equal is no record
  // A third argument of 350 against the 300 best gives three records at once.
  const SaveResult faster = Save(Round(kJune10 + 2 * kHour, 1000, 350));
  ASSERT_EQ(faster.new_records.size(), 3u);
  EXPECT_EQ(faster.new_records[0].kind, RecordKind::kEnglishSpeed);
  EXPECT_EQ(faster.new_records[0].previous, 300);
  EXPECT_EQ(faster.new_records[0].value, 350);
  EXPECT_EQ(faster.new_records[1].kind, RecordKind::kThirtyWordSpeed);
  EXPECT_EQ(faster.new_records[2].kind, RecordKind::kStageSpeed);
  EXPECT_EQ(faster.new_records[2].stage, 1);
  // A new record earns 10 XP.
  EXPECT_EQ(faster.xp.record, 10);

  // A stage without earlier rounds has no best: MAX over nothing is absent, not 0.
  SessionRow stage2 = Round(kJune10 + 3 * kHour, 1000, 100);
  stage2.stage = 2;
  stage2.filter = "home";
  stage2.length_mode = "seconds60";
  EXPECT_TRUE(Save(stage2).new_records.empty());

  // Kanji rounds compare first_commit_x10 and accuracy with earlier kanji rounds.
  SessionRow kanji = Round(kJune10 + 4 * kHour, 900, 100);
  kanji.filter = "kanji";
  kanji.first_commit_x10 = 500;
  kanji.target_chars = 40;
  Store(kanji);
  kanji.started_at += kHour;
  kanji.first_commit_x10 = 600;
  kanji.accuracy_x10 = 950;
  const SaveResult better = Save(kanji);
  ASSERT_EQ(better.new_records.size(), 2u);
  EXPECT_EQ(better.new_records[0].kind, RecordKind::kKanjiFirstCommit);
  EXPECT_EQ(better.new_records[1].kind, RecordKind::kJapaneseAccuracy);
  // A stopped round skips Progress entirely, so even 999 sets no record.
  SessionRow stopped = Round(kJune10 + 9 * kHour, 1000, 999);
  stopped.completed = false;
  EXPECT_TRUE(Save(stopped).new_records.empty());
}

TEST_F(ProgressTest, RecomputeFillsMissingXpAndCountsRoundsThatHaveIt) {
  // Two rounds of the day already have XP (one the same drill); four more of that drill lack it,
  // as do a stopped round and a round of another day.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Save(StageRound(1, 980, kJune10 + i * 60000)).ok);
  ASSERT_EQ(db_->Exec("UPDATE sessions SET xp = 140 WHERE id = 2"), 0);  // 20 + 140 given today
  for (int i = 2; i < 6; ++i) ASSERT_TRUE(Save(StageRound(1, 980, kJune10 + i * 60000)).ok);
  SessionRow stopped = StageRound(1, 980, kJune10 + 7 * 60000);
  stopped.completed = false;
  ASSERT_TRUE(Save(stopped).ok);
  ASSERT_TRUE(Save(StageRound(1, 980, kJune10 + 3 * kMsPerDay)).ok);
  ASSERT_EQ(db_->Exec("UPDATE sessions SET xp = NULL WHERE id > 2"), 0);

  // Six rounds get XP: the four of the drill, the stopped round and the round three days later.
  EXPECT_EQ(RecomputeMissingXp(*db_), 6);
  // Rounds 3 to 6 are the third to sixth of their drill: 20, then 10 each, inside the cap of 300
  // that the XP already given leaves (300 − 160 = 140).
  EXPECT_EQ(Count("SELECT xp FROM sessions WHERE id = 3"), 20);
  EXPECT_EQ(Count("SELECT xp FROM sessions WHERE id = 4"), 10);
  EXPECT_EQ(Count("SELECT xp FROM sessions WHERE id = 6"), 10);
  // The stopped round gets 0, while the other day's round starts afresh at 20.
  EXPECT_EQ(Count("SELECT xp FROM sessions WHERE id = 7"), 0);
  EXPECT_EQ(Count("SELECT xp FROM sessions WHERE id = 8"), 20);
  // A second run finds nothing missing.
  EXPECT_EQ(RecomputeMissingXp(*db_), 0);

  // The cap counts XP given before: with 290 already today only 10 more fit.
  ASSERT_EQ(db_->Exec("UPDATE sessions SET xp = 290 WHERE id = 1"), 0);
  ASSERT_EQ(db_->Exec("UPDATE sessions SET xp = NULL WHERE id BETWEEN 3 AND 6"), 0);
  ASSERT_EQ(db_->Exec("UPDATE sessions SET xp = 0 WHERE id = 2"), 0);
  // Today now holds 290 + 0, so the four refilled rounds share the remaining 10.
  EXPECT_EQ(RecomputeMissingXp(*db_), 4);
  EXPECT_EQ(Count("SELECT SUM(xp) FROM sessions WHERE id BETWEEN 3 AND 6"), 10);
}

TEST_F(ProgressTest, RecomputeThatCannotWriteLeavesEveryXpMissing) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Save(StageRound(1, 980, kJune10 + i * 60000)).ok);
  ASSERT_EQ(db_->Exec("UPDATE sessions SET xp = NULL"), 0);
  // The trigger aborts only the update of round 3.
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE UPDATE OF xp ON sessions WHEN NEW.id = 3 "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            0);
  // -1 reports the failure, and the NULL count of 3 shows that rounds 1 and 2 were rolled back
  // too.
  EXPECT_EQ(RecomputeMissingXp(*db_), -1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE xp IS NULL"), 3);
}

TEST(LevelFrom, XpLevelHeldBySkill) {
  SkillScores none;
  EXPECT_EQ(none.Level(), 1);
  SkillScores some;
  // Category 0 is worth 20 points, so 0.1 gives 2.
  some.score[0] = 0.1;  // 2 points: skill level 2
  EXPECT_EQ(some.Level(), 2);
  // 47 XP is still XP level 1, and 48 reaches level 2.
  EXPECT_EQ(LevelFrom(47, some).level, 1);
  EXPECT_EQ(LevelFrom(48, some).level, 2);
  EXPECT_FALSE(LevelFrom(47, some).capped);
  EXPECT_TRUE(LevelFrom(48, some).capped);

  SkillScores three;
  three.score[3] = 0.25;  // 3 points: 2.97 after the 0.99
  EXPECT_EQ(three.Level(), 3);
  const LevelInfo held = LevelFrom(5000, three);
  EXPECT_EQ(held.level, 3);
  EXPECT_TRUE(held.capped);
  EXPECT_GT(held.xp_level, 3);

  SkillScores full;
  full.score.fill(1);
  // Full skill with 43560 XP reaches level 100. There percent is 100, and the title is the
  // eleventh while 99 keeps the tenth.
  const LevelInfo top = LevelFrom(43560, full);
  EXPECT_EQ(top.level, 100);
  EXPECT_FALSE(top.capped);
  EXPECT_EQ(top.percent, 100);
  EXPECT_EQ(LevelTitleText(top.level), kTextLevelTitle11);
  EXPECT_EQ(LevelTitleText(1), kTextLevelTitle1);
  EXPECT_EQ(LevelTitleText(99), kTextLevelTitle10);
  // Level 2 starts at 48 XP, so 71 is 23 into it, and 2300 / 56 = 41.
  EXPECT_EQ(LevelFrom(47 + 24, full).percent, 41);  // 23 of 56 into level 2
}

// The hint goes to the category with the most points left, with ties going to the lower index.
TEST(SkillScores, HintIsTheLargestRoomLowerIndexFirst) {
  SkillScores s;
  EXPECT_EQ(s.HintCategory(), 0u);  // 20 × 1
  s.score[0] = 0.5;                 // 10 left; 14 for accuracy
  // Category 1 has 14 points left, more than category 0's 10.
  EXPECT_EQ(s.HintCategory(), 1u);
  s.score[1] = 1;
  s.score[3] = 1;
  s.score[6] = 1;
  s.score[7] = 1;
  EXPECT_EQ(s.HintCategory(), 0u);  // 10 against 8s
  s.score[0] = std::numeric_limits<double>::quiet_NaN();  // counts as 0
  // With full scores the maxima show: category 1 is worth 14, categories 3 and 6 are worth 12, and
  // category 7 is worth 10.
  EXPECT_EQ(s.Total(), 14 + 12 + 12 + 10);
}

TEST_F(ProgressTest, SkillScoresFromStoredRounds) {
  const int64_t now = kJune10 + 10 * kHour;
  Store(Round(kJune10, 1000, 640));
  Store(Round(kJune10 - kMsPerDay, 990, 400));
  Store(Round(kJune10 - 70 * kMsPerDay, 980, 800));  // outside the 60 days
  // The arguments are 42 keys and stage_open 3.
  const SkillScores s = ReadSkillScores(*db_, kKeyboard, 42, 3, now);
  EXPECT_DOUBLE_EQ(s.score[0], 40.0 / 80.0);  // the second best of the 60 days
  EXPECT_DOUBLE_EQ(s.score[1], 1.0);  // the last ten at any age: mean 99 %
  EXPECT_DOUBLE_EQ(s.score[3], 2.0 / 5.0);
  EXPECT_DOUBLE_EQ(s.score[8], 2.0 / 20.0);  // two days within the last 28
  EXPECT_EQ(s.score[6], 0);
  // Another keyboard has no rounds, so its speed score is 0.
  EXPECT_EQ(ReadSkillScores(*db_, "kb-002", 42, 1, now).score[0], 0);

  // An empty layout counts no keys and names no finger.
  const KeyboardView view = ProgressStore::ViewOf(kKeyboard, PhysicalLayout{});
  EXPECT_EQ(view.key_count, 0);
  EXPECT_EQ(view.finger_key(0), "");
  const LevelInfo info = ProgressStore(*db_).ComputeLevel(view, now);
  // 20 + 20 + (20, 10 for the speed record, 30 for opening stage 2 with the third pass).
  EXPECT_EQ(info.total_xp, 100);
  EXPECT_EQ(info.xp_level, 2);
  // ComputeLevel uses the stored stage_open, which the third pass raised to 2. That gives 1/5,
  // where passing 3 above gave 2/5.
  EXPECT_DOUBLE_EQ(info.skills.score[3], 1.0 / 5.0);
}

}  // namespace
}  // namespace fg
