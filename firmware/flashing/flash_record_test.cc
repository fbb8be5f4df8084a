/*
 * Pins down the flash record JSON: the exact member order, valid output for any bytes devices
 * report, and a reading that depends only on the action and result members. It also checks the
 * formatted log line and which entries FlashHistory keeps. Full() gives a record with every
 * optional part present. The tests change one part of it at a time.
 */
#include "firmware/flashing/flash_record.h"

#include <gtest/gtest.h>

#include <map>

#include "firmware/shelf/testing/shelf_fixture.h"
#include "platform/json_document.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {
namespace {

// Unknown ids give an empty string, like a lookup that lacks the text.
TextLookup RecordTexts() {
  return [](int id) -> std::wstring {
    static const std::map<int, std::wstring> texts = {
        {kTextFlashLine, L"書き込み  %1  %2  %3"}, {kTextLeftSide, L"左手側"}, {kTextRightSide, L"右手側"}};
    const auto it = texts.find(id);
    return it == texts.end() ? L"" : it->second;
  };
}

ShelfImage Image() {
  ShelfImage image;
  image.id = 3;
  image.file_name = "ostraval_left.uf2";
  image.uf2_sha256 = std::string(64, 'a');
  image.build_id = "build-0001";
  image.build_fingerprint = std::string(64, 'f');
  return image;
}

FlashRecord Full() {
  FlashRecord record;
  record.result = FlashResult::kWritten;
  record.confirmed = true;
  record.reason = "app_endpoint_back";
  record.image = Image();
  record.drive = RecordedDrive{"BOOTLEFT1", "NICENANO", "nice!nano", "nRF52840-nicenano"};
  // The ids are stored out of order on purpose, to show the JSON keeps vector order.
  record.strong = {{0, true}, {3, true}, {1, true}, {2, true}, {4, true}, {5, true}, {6, false}};
  record.weak_confirmed = {0, 3};
  record.outcome = WriteOutcome{true, 8192, 0};
  return record;
}

TEST(FlashDetailJson, MembersInTheirFixedOrder) {
  EXPECT_EQ(FlashDetailJson(Full()),
            R"({"action":"flash","result":"written_confirmed","return":"app_endpoint_back",)"
            R"("uf2_sha256":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","file":"ostraval_left.uf2",)"
            R"("build_id":"build-0001","build_fingerprint":"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",)"
            R"("drive":{"serial":"BOOTLEFT1","label":"NICENANO","model":"nice!nano","board_id":"nRF52840-nicenano"},)"
            R"("strong":{"0":true,"3":true,"1":true,"2":true,"4":true,"5":true,"6":false},"weak_confirmed":[0,3],)"
            R"("bytes":8192,"error":0})");
  FlashRecord bare;
  bare.result = FlashResult::kFailed;
  bare.reason = "write_failed";
  EXPECT_EQ(FlashDetailJson(bare),
            R"({"action":"flash","result":"failed","return":"write_failed","strong":{},"weak_confirmed":[]})");
}

TEST(FlashDetailJson, WhatDevicesSayNeverBreaksTheJson) {
  FlashRecord record = Full();
  // The label holds a quote, a backslash, a control byte and a lone 0xFF byte. The explicit length
  // keeps all twelve bytes. The 0xFF comes back as U+FFFD, bytes EF BF BD, while the rest keeps
  // its exact value.
  record.drive->label = std::string("NICE\"NANO\\\x01\xFF", 12);
  record.image->file_name = "left\n.uf2";
  const std::string detail = FlashDetailJson(record);
  const JsonDocument doc(detail);
  ASSERT_TRUE(doc.ok()) << detail;
  EXPECT_EQ(JsonString(yyjson_obj_get(yyjson_obj_get(doc.root(), "drive"), "label")).value_or(""),
            "NICE\"NANO\\\x01\xEF\xBF\xBD");
  EXPECT_EQ(ReadFlashDetail(detail)->file, "left\n.uf2");
}

// The file name holds a result word, "written_confirmed.uf2", yet the verdict follows only
// `result`.
TEST(ReadFlashDetail, TheVerdictComesFromTheResultMemberOnly) {
  FlashRecord record = Full();
  record.result = FlashResult::kFailed;
  record.confirmed = false;
  record.image->file_name = "written_confirmed.uf2";
  record.reason = "write_failed";
  const std::optional<FlashVerdict> verdict = ReadFlashDetail(FlashDetailJson(record));
  ASSERT_TRUE(verdict.has_value());
  EXPECT_EQ(verdict->result, "failed");
  EXPECT_FALSE(verdict->written());
  EXPECT_FALSE(verdict->confirmed());
  EXPECT_EQ(verdict->bytes, std::optional<int64_t>(8192));

  // Rejected in turn: empty text, bare text, another action, an unknown result, a non-string
  // result, a trailing comma that is not JSON, and an array.
  for (const char* detail : {"", "written_confirmed", R"({"action":"enroll","result":"written_confirmed"})",
                             R"({"action":"flash","result":"maybe"})", R"({"action":"flash","result":1})",
                             R"({"action":"flash","result":"written_confirmed",})", R"(["flash"])"}) {
    EXPECT_FALSE(ReadFlashDetail(detail).has_value()) << detail;
  }
  const std::optional<FlashVerdict> unconfirmed =
      ReadFlashDetail(R"({"action":"flash","result":"written_unconfirmed","return":"skipped"})");
  ASSERT_TRUE(unconfirmed.has_value());
  EXPECT_TRUE(unconfirmed->written());
  EXPECT_FALSE(unconfirmed->confirmed());
  EXPECT_EQ(unconfirmed->reason, "skipped");
}

TEST(FlashLogMessage, KeyboardSideFileHashAndResult) {
  LogicalKeyboard keyboard;
  keyboard.user_label = "たろう";
  keyboard.logical_keyboard_id = "kb-001";
  EXPECT_EQ(FlashLogMessage(RecordTexts(), keyboard, Side::kLeft, Image(), "written_confirmed"),
            L"書き込み  たろう（kb-001）  左手側  ostraval_left.uf2 sha256=" + std::wstring(64, L'a') +
                L"  written_confirmed");
  // With no image, the two template spaces plus the two before the result give four spaces between
  // side and result.
  EXPECT_EQ(FlashLogMessage(RecordTexts(), std::nullopt, Side::kRight, std::nullopt, "failed"), L"書き込み  —  右手側    failed");
}

class History : public fg::testing::ShelfFixture {};

TEST_F(History, ListsFirmwareWritesWithTheirVerdicts) {
  // The first entry is a registration and is left out. The third is a flash entry whose detail
  // does not read, and it is kept with no verdict. That leaves two items, in time order.
  ASSERT_TRUE(AppendFlashLog(*db_, FlashLogKind::kEnroll, nullptr, Side::kLeft, R"({"verdict":"register"})", 1));
  ASSERT_TRUE(AppendFlashLog(*db_, FlashLogKind::kFlash, nullptr, Side::kLeft, FlashDetailJson(Full()), 2));
  ASSERT_TRUE(AppendFlashLog(*db_, FlashLogKind::kFlash, nullptr, Side::kRight, "not json", 3));
  const std::vector<FlashHistoryItem> history = FlashHistory(*db_).value();
  ASSERT_EQ(history.size(), 2u);
  ASSERT_TRUE(history[0].verdict.has_value());
  EXPECT_TRUE(history[0].verdict->confirmed());
  EXPECT_EQ(history[0].entry.at, 2);
  EXPECT_FALSE(history[1].verdict.has_value());
}

}  // namespace
}  // namespace fg
