/*
 * Tests the shelf image labels with PageTexts, so expected strings can be written out in full.
 * Times come from a fixed local date and are turned into wall-clock milliseconds, so the results
 * hold in any time zone. Image() makes a shelf row whose build id is set only on the bundle shelf
 * and whose file name follows the side, so each case varies only shelf, side, kind and target.
 */
#include "firmware/shelf/image_labels.h"

#include <gtest/gtest.h>

#include "firmware/shelf/testing/page_texts.h"
#include "platform/clock.h"
#include "platform/utf.h"

namespace fg {
namespace {

using fg::testing::PageTexts;

// 2024-03-05 07:09 in whatever zone the tests run in.
int64_t MarchFifth() {
  // The 41 seconds are there to show that labels drop them.
  const std::optional<int64_t> ms = WallClockOfLocal(LocalTime{2024, 3, 5, 7, 9, 41});
  EXPECT_TRUE(ms.has_value());
  // Falls back to 0 only after the expectation has already failed.
  return ms.value_or(0);
}

ShelfImage Image(int shelf, Side side, std::string kind, std::string target) {
  ShelfImage image;
  image.id = 4;
  image.shelf = shelf;
  image.build_id = shelf == kBundleShelf ? "build-7" : "";
  image.file_name = side == Side::kLeft ? "ostraval_left.uf2" : "ostraval_right.uf2";
  image.side = side;
  image.kind = std::move(kind);
  image.target_keyboard = std::move(target);
  image.imported_at = MarchFifth();
  return image;
}

TEST(ImageLabels, LabelNamesFileAndOriginOrNothing) {
  EXPECT_EQ(ImageLabel(PageTexts(), std::nullopt), L"なし");
  EXPECT_EQ(ImageLabel(PageTexts(), Image(kBundleShelf, Side::kLeft, "normal", "Ostraval")),
            L"ostraval_left.uf2 ・ bundle build-7");
  EXPECT_EQ(ImageLabel(PageTexts(), Image(kUnknownOriginShelf, Side::kRight, "normal", "")),
            L"ostraval_right.uf2 ・ 由来不明");
}

// Each case checks both card lines: the bundle shelf, a settings reset with a keyboard name, and
// the unknown shelf with no target.
TEST(ImageLabels, CardLinesSayWhatTheImageIsFor) {
  const struct {
    ShelfImage image;
    std::wstring title;
    std::wstring origin;
  } cases[] = {
      {Image(kBundleShelf, Side::kLeft, "normal", "Ostraval 2"), L"ostraval_left.uf2 ・ 左手側 ・ Ostraval 2",
       L"bundle build-7 ・ 2024-03-05 07:09"},
      // A settings reset says so even when a keyboard name is known.
      {Image(kBundleShelf, Side::kLeft, "settings_reset", "Ostraval"), L"ostraval_left.uf2 ・ 左手側 ・ settings_reset",
       L"bundle build-7 ・ 2024-03-05 07:09"},
      {Image(kUnknownOriginShelf, Side::kRight, "normal", ""), L"ostraval_right.uf2 ・ 右手側 ・ —",
       L"由来不明 ・ 2024-03-05 07:09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImageCardTitle(PageTexts(), c.image), c.title);
    EXPECT_EQ(ImageCardOrigin(PageTexts(), c.image), c.origin);
  }
}

// PageTexts renders the description text as its id with the three fills separated by "|".
TEST(ImageLabels, DescriptionFillsItsThreeParts) {
  EXPECT_EQ(ImageDescription(PageTexts(), Image(kBundleShelf, Side::kRight, "normal", "Ostraval")),
            L"<3745:ostraval_right.uf2 ・ bundle build-7|右手側 ・ Ostraval|2024-03-05 07:09>");
  EXPECT_EQ(ImageDescription(PageTexts(), Image(kUnknownOriginShelf, Side::kLeft, "settings_reset", "")),
            L"<3745:ostraval_left.uf2 ・ 由来不明|左手側 ・ settings_reset|2024-03-05 07:09>");
}

TEST(ImageLabels, SideNamesAndLocalMinutes) {
  EXPECT_EQ(SideLabel(PageTexts(), Side::kLeft), L"左手側");
  EXPECT_EQ(SideLabel(PageTexts(), Side::kRight), L"右手側");
  EXPECT_EQ(LocalMinuteText(MarchFifth()), L"2024-03-05 07:09");
  // Seconds are dropped, never rounded up into the next minute.
  EXPECT_EQ(LocalMinuteText(MarchFifth() + 18'999), L"2024-03-05 07:09");
}

// Texts of 12 characters or fewer are returned unchanged; longer ones keep 12 and gain "…", with
// the kana cases counting one wchar_t per character.
TEST(ShortenText, CutsAfterTwelveCharactersNeverInsideOne) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"0123456789ab", "0123456789ab"},
      {"0123456789abc", "0123456789ab…"},
      {"0123456789abcdef0123456789abcdef", "0123456789ab…"},
      {"ちゃんと動く版ちゃんと動く", "ちゃんと動く版ちゃんと動…"},
      {"ちゃんと動く版ちゃんと動", "ちゃんと動く版ちゃんと動"},
      // A character outside the basic plane is one character, whatever wchar_t holds it in.
      {"aaaaaaaaaaa😀b", "aaaaaaaaaaa😀…"},
      {"aaaaaaaaaaa😀", "aaaaaaaaaaa😀"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenText(Utf8ToWide(c.text)), Utf8ToWide(c.shown)) << c.text;
  // A lone high surrogate at the cut is a character of its own and is not paired with the "…".
  const std::wstring lone = std::wstring(11, L'a') + static_cast<wchar_t>(0xD83D) + L"bc";
  EXPECT_EQ(ShortenText(lone), std::wstring(11, L'a') + static_cast<wchar_t>(0xD83D) + L"…");
}

TEST(Sha256Groups, SixteenCharactersAGroup) {
  // The pieces of 16, 16, 17 and 15 characters join into one 64-character string, which comes back
  // as four groups of 16.
  const std::string hash = "0123456789abcdef" "fedcba9876543210" "00112233445566778" "899aabbccddeeff";
  EXPECT_EQ(Sha256Groups(hash), L"0123456789abcdef fedcba9876543210 0011223344556677 8899aabbccddeeff");
  EXPECT_EQ(Sha256Groups(""), L"");
  EXPECT_EQ(Sha256Groups("0123456789abcdef"), L"0123456789abcdef");
  // 18 characters give one full group and a final group of two.
  EXPECT_EQ(Sha256Groups("0123456789abcdef01"), L"0123456789abcdef 01");
}

}  // namespace
}  // namespace fg
