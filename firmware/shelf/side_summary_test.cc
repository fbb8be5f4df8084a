/*
 * Tests SummariseSide on a fixture with a bundle "build-7" holding a.uf2 and c.uf2, plus b.uf2 on
 * the unknown-origin shelf. Labels, installed texts and buttons are read through PageTexts, which
 * shows texts outside its word table as "<id:%1|%2|%3>". CommitsDiffer is tested on hand-built
 * summaries with no database.
 */
#include "firmware/shelf/side_summary.h"

#include <gtest/gtest.h>

#include "firmware/shelf/side_state.h"
#include "firmware/shelf/testing/page_texts.h"
#include "firmware/shelf/testing/shelf_fixture.h"
#include "platform/clock.h"

namespace fg {
namespace {

using fg::testing::PageTexts;

class SideSummaries : public fg::testing::ShelfFixture {
 protected:
  void SetUp() override {
    ShelfFixture::SetUp();
    keyboard_.id = 1;
    keyboard_.logical_keyboard_id = "kb-001";
    const int64_t bundle = AddBundle("build-7");
    a_ = StoreTestImage({.bundle = bundle, .file = "a.uf2"});
    // b_ sits on the unknown-origin shelf, so its labels read "由来不明" instead of the bundle.
    b_ = StoreTestImage({.shelf = kUnknownOriginShelf, .file = "b.uf2"});
    c_ = StoreTestImage({.bundle = bundle, .file = "c.uf2"});
  }
  SideSummary Left() { return SummariseSide(*db_, *shelf_, PageTexts(), keyboard_, Side::kLeft); }

  LogicalKeyboard keyboard_;
  int64_t a_ = 0, b_ = 0, c_ = 0;
};

TEST_F(SideSummaries, AHalfNeverWrittenOffersNothing) {
  const SideSummary s = Left();
  EXPECT_EQ(s.current, std::nullopt);
  EXPECT_EQ(s.previous, L"なし");
  EXPECT_TRUE(s.last_known_good.empty());
  // SummariseSide fills no placeholders for the unknown text, so the lookup's form comes back
  // untouched.
  EXPECT_EQ(s.installed, L"<3709:%1|%2|%3>");
  EXPECT_EQ(s.installed_kind, kInstalledUnknown);
  EXPECT_FALSE(s.previous_image || s.mark_image || s.current_image);
  EXPECT_TRUE(s.lkg_to_write.empty());
}

TEST_F(SideSummaries, CurrentPreviousAndWorkingImagesWithTheirButtons) {
  // LocalMinuteText of this wall-clock value is what the current label must show; a is written
  // 60'000 earlier, so b becomes current and a becomes previous.
  const int64_t written_at = WallClockOfLocal(LocalTime{2024, 3, 5, 7, 9, 0}).value_or(0);
  ASSERT_TRUE(SetCurrent(*db_, "kb-001", Side::kLeft, a_, written_at - 60'000));
  ASSERT_TRUE(SetCurrent(*db_, "kb-001", Side::kLeft, b_, written_at));
  // c is marked before b, so lkg and the label list are in the order c, b.
  ASSERT_TRUE(MarkLastKnownGood(*db_, "kb-001", Side::kLeft, c_, 10));
  ASSERT_TRUE(MarkLastKnownGood(*db_, "kb-001", Side::kLeft, b_, 20));
  SideSummary s = Left();
  EXPECT_EQ(s.current, L"b.uf2 ・ 由来不明（2024-03-05 07:09）");
  EXPECT_EQ(s.previous, L"a.uf2 ・ bundle build-7");
  EXPECT_EQ(s.last_known_good, (std::vector<std::wstring>{L"c.uf2 ・ bundle build-7", L"b.uf2 ・ 由来不明"}));
  EXPECT_EQ(s.previous_image, a_);
  EXPECT_EQ(s.lkg_to_write, std::vector<int64_t>{c_});  // the current one is not offered again
  EXPECT_EQ(s.mark_image, std::nullopt);                // already marked
  ASSERT_TRUE(s.current_image.has_value());
  EXPECT_EQ(s.current_image->id, b_);

  // A written again: B becomes previous and, no longer current, is offered as working; A is not
  // marked yet.
  ASSERT_TRUE(SetCurrent(*db_, "kb-001", Side::kLeft, a_, written_at));
  s = Left();
  // b, now previous and no longer current, joins c in marked order.
  EXPECT_EQ(s.lkg_to_write, (std::vector<int64_t>{c_, b_}));
  // a is not in the lkg list, so marking it is offered.
  EXPECT_EQ(s.mark_image, a_);
  EXPECT_EQ(s.previous_image, b_);
  // The other half has nothing of it.
  EXPECT_EQ(SummariseSide(*db_, *shelf_, PageTexts(), keyboard_, Side::kRight).current, std::nullopt);
}

TEST_F(SideSummaries, ASettingsResetAnOlderVersionRecordedIsOfferedForNothing) {
  const int64_t reset = StoreTestImage({.role = ImageRole::kSettingsReset, .file = "settings_reset.uf2"});
  ASSERT_TRUE(SetCurrent(*db_, "kb-001", Side::kLeft, reset, 10));
  ASSERT_TRUE(SetCurrent(*db_, "kb-001", Side::kLeft, a_, 20));  // the reset becomes previous
  // This raw insert skips MarkLastKnownGood's refusal, as a mark recorded by an older version
  // would.
  const std::string mark = "INSERT INTO firmware_lkg (logical_keyboard_id, side, image_id, marked_at) "
                           "VALUES ('kb-001', 'left', " + std::to_string(reset) + ", 5)";
  ASSERT_EQ(db_->Exec(mark.c_str()), 0);
  SideSummary s = Left();
  // The previous image is a settings reset, so no write of it is offered.
  EXPECT_EQ(s.previous_image, std::nullopt);
  // The only marked image is the settings reset, so nothing is offered.
  EXPECT_TRUE(s.lkg_to_write.empty());
  EXPECT_EQ(s.mark_image, a_);
  ASSERT_TRUE(SetCurrent(*db_, "kb-001", Side::kLeft, reset, 30));
  s = Left();
  // With the settings reset current again, no mark is offered; a becomes previous and can be
  // written.
  EXPECT_EQ(s.mark_image, std::nullopt);
  EXPECT_EQ(s.previous_image, a_);
}

TEST_F(SideSummaries, InstalledContentTextAndColour) {
  ASSERT_TRUE(SetInstalledContent(*db_, "kb-001", Side::kLeft, "match", {"build-7 a.uf2", "由来不明 b.uf2"}, 5));
  SideSummary s = Left();
  // The two labels are joined with " / " into %1, and the other placeholders are emptied.
  EXPECT_EQ(s.installed, L"<3707:build-7 a.uf2 / 由来不明 b.uf2||>");
  EXPECT_EQ(s.installed_kind, kInstalledMatch);
  ASSERT_TRUE(SetInstalledContent(*db_, "kb-001", Side::kLeft, "no_match", {}, 6));
  s = Left();
  EXPECT_EQ(s.installed, L"<3708:%1|%2|%3>");
  EXPECT_EQ(s.installed_kind, kInstalledNoMatch);
}

TEST(CommitsDiffer, OnlyTwoKnownCommitsThatDiffer) {
  // With on_shelf false the summary has no current image, whatever commit is passed.
  const auto side = [](std::optional<std::string> commit, bool on_shelf = true) {
    SideSummary s;
    if (on_shelf) {
      s.current_image = ShelfImage{};
      s.current_image->zmk_commit = std::move(commit);
    }
    return s;
  };
  const std::string one(40, 'a'), two(40, 'b');
  EXPECT_TRUE(CommitsDiffer(side(one), side(two)));
  EXPECT_FALSE(CommitsDiffer(side(one), side(one)));
  EXPECT_FALSE(CommitsDiffer(side(one), side(std::nullopt)));
  EXPECT_FALSE(CommitsDiffer(side(std::nullopt), side(two)));
  // A half with no shelf image gives false even though a differing commit was passed for it.
  EXPECT_FALSE(CommitsDiffer(side(one), side(two, false)));
  EXPECT_FALSE(CommitsDiffer(side(one, false), side(two)));
}

}  // namespace
}  // namespace fg
