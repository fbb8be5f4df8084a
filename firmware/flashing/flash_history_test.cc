/*
 * Checks how flash log entries become history lines. ReadHistoryResult is driven through a table
 * of details for each log kind. RecentHistory runs against a fixture database filled through the
 * real recording functions: writes, registrations, moves, removals and begun writes. Each time is
 * a fixed local start plus whole minutes, so every expected "when" can be worked out from its
 * offset. PageTexts supplies the page texts, and the expected strings show how it renders a result
 * text with its placeholders.
 */
#include "firmware/flashing/flash_history.h"

#include <gtest/gtest.h>

#include "devices/registration.h"
#include "devices/testing/registry_fixture.h"
#include "firmware/flashing/flash_record.h"
#include "firmware/shelf/testing/page_texts.h"
#include "platform/clock.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

using fg::testing::PageTexts;

// Each case gives the log kind, the stored detail, the expected text id (0 when no result is read)
// and whether the line is red. The cases put words like "failed" and "rejected" into members other
// than the deciding ones, where they must change nothing.
TEST(ReadHistoryResult, TheVerdictComesFromTheMembersNotFromTheText) {
  const auto flash = FlashLogKind::kFlash;
  const auto enroll = FlashLogKind::kEnroll;
  const struct {
    FlashLogKind kind;
    std::string detail;
    // kTextWrittenUnconfirmed and kTextRegisteredKind sit beside bare numbers in this column, so a
    // case can name its id either way.
    int text_id;  // 0: no result text
    bool red;
  } cases[] = {
      {flash, R"({"action":"flash","result":"written_confirmed","return":"app_endpoint_back"})", 4508, false},
      {flash, R"({"action":"flash","result":"written_unconfirmed","return":"return_timeout"})", 4509, false},
      {flash, R"({"action":"flash","result":"rejected","return":"drive_remained"})", 4510, true},
      {flash, R"({"action":"flash","result":"failed","return":"write_failed","file":"ok.uf2"})", 4511, true},
      // "failed" and "rejected" as other values say nothing about the write.
      {flash, R"({"action":"flash","result":"written_confirmed","return":"failed","file":"failed.uf2"})", 4508, false},
      {flash, R"({"action":"flash","result":"written_unconfirmed","file":"failed","build_id":"rejected"})", kTextWrittenUnconfirmed, false},
      {flash, R"({"action":"flash","file":"failed"})", 0, false},
      {flash, R"({"action":"flash","result":"exploded"})", 0, false},
      {flash, R"(["failed"])", 0, false},
      {flash, R"("failed")", 0, false},
      {flash, R"({"action":"flash","result":"failed")", 0, false},  // cut short: not JSON
      {flash, "", 0, false},
      // Registrations, in the order their members decide.
      {enroll, R"({"action":"remove_keyboard"})", 4515, false},
      {enroll, R"({"action":"move_right","kind":"bootloader","identity":"R1","from":"kb-001","to":"kb-002"})", 4516,
       false},
      {enroll, R"({"verdict":"register","kind":"usb_hid","identity":"failed","reported":"rejected"})", kTextRegisteredKind, false},
      {enroll, R"({"kind":"bootloader","identity":"R1","return":"confirmed","reason":"failed"})", 4513, false},
      {enroll, R"({"kind":"bootloader","identity":"R1","return":"unconfirmed","reason":"timeout"})", 4514, false},
      {enroll, R"({"kind":"bootloader","identity":"R1","return":"pending","reason":"failed"})", 0, false},
      {enroll, R"({"action":"remove_keyboard","verdict":"register"})", 4515, false},
      {enroll, R"({"verdict":"register","return":"confirmed"})", 4512, false},
      // A refused registration is no registration.
      {enroll, R"({"verdict":"serial_registered_to_another","kind":"usb_hid","identity":"A1","reported":"Ostraval"})",
       4518, true},
      {enroll, R"({"verdict":"side_conflict","kind":"bootloader","identity":"R1"})", 4518, true},
      {enroll, R"({"verdict":"side_taken_by_another_serial","identity":"R2"})", 4518, true},
      {enroll, R"({"verdict":"unknown_keyboard"})", 4518, true},
      {enroll, R"({"result":"failed"})", 0, false},  // no registration holds a write's result
      {enroll, "not json \"failed\"", 0, false},
      {FlashLogKind::kIdentityConfirm,
       R"({"kind":"usb_hid","identity":"failed","previous":"rejected","current":"failed"})", 0, false},
      {FlashLogKind::kIdentityConfirm, R"({"verdict":"register","return":"confirmed"})", 0, false},
  };
  // Each mismatch is reported with the detail that caused it, since the table has no names.
  for (const auto& c : cases) {
    const std::optional<HistoryResult> result = ReadHistoryResult(c.kind, c.detail);
    // A result that is absent compares as 0, so the 0 rows assert that nothing at all was read,
    // not merely a different text.
    EXPECT_EQ(result ? result->text_id : 0, c.text_id) << c.detail;
    // When no result is read, red counts as false.
    EXPECT_EQ(result && result->red, c.red) << c.detail;
  }
}

// Each test starts from one keyboard named "机の", created at base_. base_ is the wall-clock value
// of a fixed local minute that reads as 07:09, so an offset of n minutes shows as 07:09 plus n.
class RecentHistoryTest : public fg::testing::RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    // If the local time cannot be converted, base_ becomes 0 and the expected "when" strings would
    // not match.
    base_ = WallClockOfLocal(LocalTime{2024, 3, 5, 7, 9, 0}).value_or(0);
    const std::optional<LogicalKeyboard> created = CreateKeyboard(*db_, "机の", base_);
    ASSERT_TRUE(created.has_value());
    keyboard_ = *created;
  }
  // Stores one write result for the left half at base_ + minute × 60 000 ms. For example, minute 1
  // is base_ + 60 000 and reads as 07:10. The reason is always "write_failed" and the image
  // carries only a file name, so only `result` and `confirmed` vary from one call to the next.
  bool Flash(FlashResult result, bool confirmed, const std::string& file, int64_t minute) {
    FlashRecord record;
    record.result = result;
    record.confirmed = confirmed;
    record.reason = "write_failed";
    record.image = ShelfImage{};
    record.image->file_name = file;
    return AppendFlashLog(*db_, FlashLogKind::kFlash, &keyboard_, Side::kLeft, FlashDetailJson(record),
                          base_ + minute * 60'000);
  }
  int64_t base_ = 0;
  LogicalKeyboard keyboard_;
};

// Stores one of each record kind, one minute apart. Writes go at 07:09 and 07:10, the return at
// 07:11 and 07:12, the move at 07:13, the registration at 07:14, the name confirmation at 07:15
// and the removal at 07:16. The expected list is that order reversed, nine lines under the default
// limit of ten.
TEST_F(RecentHistoryTest, EveryKindOfRecordAsItIsReallyWritten) {
  ASSERT_TRUE(Flash(FlashResult::kWritten, true, "failed.uf2", 0));
  ASSERT_TRUE(Flash(FlashResult::kFailed, false, "ostraval_left.uf2", 1));
  const std::optional<DeviceEndpoint> right = AddEndpoint(*db_, keyboard_.id, Side::kRight, EndpointKind::kBootloader,
                                                          "BOOTR", std::nullopt, "{}", base_);
  ASSERT_TRUE(right.has_value());
  // A pending return is stored with the reason "failed", but the expected 07:11 line has no result
  // text, because a "pending" return reads as nothing.
  ASSERT_TRUE(SetReturnState(*db_, right->id, ReturnState::kPending, "failed", base_ + 120'000));
  ASSERT_TRUE(SetReturnState(*db_, right->id, ReturnState::kUnconfirmed, "timeout", base_ + 180'000));
  const std::optional<LogicalKeyboard> spare = CreateKeyboard(*db_, "予備", base_);
  ASSERT_TRUE(spare.has_value());
  // This move produces two entries in the same minute, 07:13. Both list under the spare keyboard,
  // with the move's own text and a confirmed return.
  ASSERT_EQ(MoveRightHalf(*db_, right->id, spare->id, base_ + 240'000), MoveOutcome::kMoved);
  const RegistrationResult usb =
      ApplyRegistration(*db_, fg::testing::Usb("failed"), {RegistrationChoice::kExistingKeyboard, keyboard_.id, "", Side::kLeft},
                        base_ + 300'000);
  ASSERT_FALSE(usb.write_failed);
  // The device's reported name is "rejected" here. Its line must show the registration and side
  // with no result text and no red.
  ASSERT_TRUE(ConfirmNameChange(*db_, fg::testing::Usb("failed", "rejected"), keyboard_.id, base_ + 360'000));
  ASSERT_TRUE(RemoveKeyboard(*db_, spare->id, base_ + 420'000));

  const std::vector<HistoryLine> lines = RecentHistory(*db_, PageTexts()).value();
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"03-05 07:16", L"登録 ・ 予備 ・ <4515:%1|%2|%3>"},
      {L"03-05 07:15", L"登録 ・ 机の ・ 左手側"},  // identity confirmation
      {L"03-05 07:14", L"登録 ・ 机の ・ 左手側 ・ <4512:%1|%2|%3>"},
      {L"03-05 07:13", L"登録 ・ 予備 ・ 右手側 ・ <4513:%1|%2|%3>"},  // the move confirms the return
      {L"03-05 07:13", L"登録 ・ 予備 ・ 右手側 ・ <4516:%1|%2|%3>"},
      {L"03-05 07:12", L"登録 ・ 机の ・ 右手側 ・ <4514:%1|%2|%3>"},
      {L"03-05 07:11", L"登録 ・ 机の ・ 右手側"},  // pending
      {L"03-05 07:10", L"書き込み ・ 机の ・ 左手側 ・ <4511:%1|%2|%3>"},
      {L"03-05 07:09", L"書き込み ・ 机の ・ 左手側 ・ <4508:%1|%2|%3>"},
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].when, expected[i].first) << i;
    EXPECT_EQ(lines[i].text, expected[i].second) << i;
    // Only the line at index 7, the write stored as failed, is red. The write whose file is
    // "failed.uf2" is not, because only its result member counts.
    EXPECT_EQ(lines[i].red, i == 7) << i;
  }
}

// The same serial is registered to the keyboard, then offered to a second keyboard. The second
// attempt must be refused.
TEST_F(RecentHistoryTest, ARefusedRegistrationReadsAsRefusedWithTheDevice) {
  ASSERT_FALSE(ApplyRegistration(*db_, fg::testing::Usb("A1"), {RegistrationChoice::kExistingKeyboard, keyboard_.id, "",
                                                                 Side::kLeft}, base_)
                   .write_failed);
  const std::optional<LogicalKeyboard> spare = CreateKeyboard(*db_, "予備", base_);
  ASSERT_TRUE(spare.has_value());
  const RegistrationResult again = ApplyRegistration(
      *db_, fg::testing::Usb("A1"), {RegistrationChoice::kExistingKeyboard, spare->id, "", Side::kLeft}, base_ + 60'000);
  ASSERT_EQ(again.decision.verdict, RegistrationVerdict::kSerialRegisteredToAnother);
  const std::vector<HistoryLine> lines = RecentHistory(*db_, PageTexts()).value();
  ASSERT_EQ(lines.size(), 2u);
  // The refusal text takes the device's reported name as its first argument. That name comes from
  // the test's USB device.
  EXPECT_NE(lines[0].text.find(L"<4518:Ostraval|"), std::wstring::npos) << lines[0].text;
  EXPECT_TRUE(lines[0].red);
  EXPECT_NE(lines[1].text.find(L"<4512:"), std::wstring::npos);
  EXPECT_FALSE(lines[1].red);
}

// Three writes are begun. The first is closed by a result whose `started` points at it. The second
// is closed by a not-written note. The third is never closed.
TEST_F(RecentHistoryTest, AWriteThatNeverGotItsResultIsShownAsStoppedHalfWayAfterTheNextStart) {
  ShelfImage image;
  image.file_name = "ostraval_left.uf2";
  image.uf2_sha256 = std::string(64, 'a');
  image.build_id = "build-0001";
  // Stores a start and returns its row id, which a later result or note names in `started`.
  const auto start = [&](int64_t minute) {
    EXPECT_TRUE(AppendFlashLog(*db_, FlashLogKind::kFlash, &keyboard_, Side::kLeft, FlashStartedJson(image, "BOOTL"),
                               base_ + minute * 60'000));
    return db_->LastInsertRowId();
  };
  // A write that ended, one the writer's own check stopped before opening the drive, and one
  // whose program ended while it wrote.
  const int64_t finished = start(0);
  FlashRecord record;
  record.result = FlashResult::kWritten;
  record.confirmed = true;
  record.image = image;
  record.started = finished;
  ASSERT_TRUE(AppendFlashLog(*db_, FlashLogKind::kFlash, &keyboard_, Side::kLeft, FlashDetailJson(record),
                             base_ + 60'000));
  const int64_t not_written = start(2);
  ASSERT_TRUE(AppendFlashLog(*db_, FlashLogKind::kFlash, &keyboard_, Side::kLeft, FlashNotWrittenJson(not_written),
                             base_ + 120'000));
  // Left open to stand for a program that ended during the write.
  const int64_t cut = start(3);
  // While the program runs, a start is bookkeeping, not a line of its own.
  EXPECT_EQ(RecentHistory(*db_, PageTexts()).value().size(), 1u);

  // The keyboard was deleted before the next start: the line still names it.
  ASSERT_TRUE(DeleteKeyboard(*db_, keyboard_.id));
  // The one interrupted record is stored at base_ + 600 000 ms, ten minutes after 07:09, hence
  // 07:19 below. The second call finds that record naming the start in `started`, so it adds none.
  EXPECT_EQ(RecordInterruptedWrites(*db_, base_ + 600'000), std::optional<int>(1));
  EXPECT_EQ(RecordInterruptedWrites(*db_, base_ + 700'000), std::optional<int>(0));
  const std::vector<HistoryLine> lines = RecentHistory(*db_, PageTexts()).value();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].when, L"03-05 07:19");
  EXPECT_EQ(lines[0].text, L"書き込み ・ 机の ・ 左手側 ・ <4517:%1|%2|%3>");
  EXPECT_TRUE(lines[0].red);
  // The newest record is the last entry of the log. It carries the image hash copied from the
  // start and names that start.
  const std::optional<FlashVerdict> verdict = ReadFlashDetail(ListFlashLog(*db_).value().back().detail);
  ASSERT_TRUE(verdict.has_value());
  EXPECT_EQ(verdict->result, "interrupted");
  EXPECT_EQ(verdict->uf2_sha256, image.uf2_sha256);
  EXPECT_EQ(verdict->started, cut);
  EXPECT_FALSE(verdict->written());
}

// A trigger makes every insert into flash_log abort, so the first recording attempt reports
// failure. The start stays unclosed and is recorded once the trigger is dropped.
TEST_F(RecentHistoryTest, AStartThatCannotBeClosedIsTriedAgainAtTheNextStart) {
  ASSERT_TRUE(AppendFlashLog(*db_, FlashLogKind::kFlash, &keyboard_, Side::kRight,
                             FlashStartedJson(std::nullopt, "BOOTR"), base_));
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE INSERT ON flash_log BEGIN SELECT RAISE(ABORT, 'full'); END"), 0);
  EXPECT_FALSE(RecordInterruptedWrites(*db_, base_ + 1000).has_value());
  ASSERT_EQ(db_->Exec("DROP TRIGGER refuse"), 0);
  EXPECT_EQ(RecordInterruptedWrites(*db_, base_ + 2000), std::optional<int>(1));
}

// An empty log gives an empty vector, not an absent one.
TEST_F(RecentHistoryTest, OnlyTheNewestTenNewestFirst) {
  EXPECT_TRUE(RecentHistory(*db_, PageTexts()).value().empty());
  // Twelve rejected writes at minutes 0 to 11. The newest ten run from 07:20 back to 07:11, so
  // minutes 0 and 1 are dropped.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(Flash(FlashResult::kRejected, false, "x.uf2", i));
  const std::vector<HistoryLine> lines = RecentHistory(*db_, PageTexts()).value();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.front().when, L"03-05 07:20");
  EXPECT_EQ(lines.back().when, L"03-05 07:11");
  EXPECT_TRUE(lines.front().red);
  EXPECT_EQ(RecentHistory(*db_, PageTexts(), 3).value().size(), 3u);
  // A record without a keyboard row or side keeps its parts.
  ASSERT_TRUE(AppendFlashLog(*db_, FlashLogKind::kEnroll, nullptr, std::nullopt, R"({"verdict":"need_side"})",
                             base_ + 3'600'000));
  // This entry is stored an hour after base_, so it is the newest. With no keyboard row, the
  // keyboard part is empty between its separators. With no side, no side part appears. "need_side"
  // is not among the refusals and takes the same text id, 4512, as a plain registration.
  EXPECT_EQ(RecentHistory(*db_, PageTexts(), 1).value().front().text, L"登録 ・  ・ <4512:%1|%2|%3>");
}

}  // namespace
}  // namespace fg
