#include "platform/log_text.h"

#include <gtest/gtest.h>

#include "platform/utf.h"

namespace fg {
namespace {

TEST(LogText, MinuteAndDayNamesArePadded) {
  EXPECT_EQ(FormatLocalMinute(LocalTime{2024, 1, 31, 23, 59, 58}), L"2024-01-31 23:59");
  EXPECT_EQ(FormatLocalMinute(LocalTime{2024, 3, 5, 7, 4, 0}), L"2024-03-05 07:04");
  EXPECT_EQ(DailyLogName(LocalTime{2024, 3, 5, 7, 4, 0}), L"2024-03-05.log");
}

TEST(ParseDailyLogName, OnlyExactlyTheDailyFormOfARealDay) {
  struct Case {
    const wchar_t* name;
    int year, month, day;  // 0 when the name is not one of ours
  };
  const Case cases[] = {
      {L"2024-01-05.log", 2024, 1, 5},
      {L"2024-02-29.log", 2024, 2, 29},
      {L"1999-12-31.log", 1999, 12, 31},
      {L"2024-01-05 copy.log", 0, 0, 0},
      {L"2024-01-05-copy.log", 0, 0, 0},
      {L"2024-1-5.log", 0, 0, 0},
      {L"2024-01-05.LOG", 0, 0, 0},
      {L"2024-01-05.log.bak", 0, 0, 0},
      {L"copy 2024-01-05.log", 0, 0, 0},
      {L"+024-01-05.log", 0, 0, 0},
      {L"2024-+1-05.log", 0, 0, 0},
      {L"２０２４-01-05.log", 0, 0, 0},
      {L"2024-02-30.log", 0, 0, 0},
      {L"2023-02-29.log", 0, 0, 0},
      {L"2024-13-01.log", 0, 0, 0},
      {L"2024-00-10.log", 0, 0, 0},
      {L"2024-04-31.log", 0, 0, 0},
      {L"0000-01-01.log", 0, 0, 0},
      {L"notes.log", 0, 0, 0},
      {L"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<LogDay> day = ParseDailyLogName(c.name);
    EXPECT_EQ(day.has_value(), c.year != 0) << WideToUtf8(c.name);
    if (day && c.year != 0) {
      EXPECT_EQ(day->year, c.year);
      EXPECT_EQ(day->month, c.month);
      EXPECT_EQ(day->day, c.day);
    }
  }
}

TEST(MaskUserProfile, WholeComponentsWithoutCaseAnywhereInTheText) {
  const std::wstring profile = L"C:\\Users\\Taro";
  struct Case {
    std::wstring text;
    std::wstring expected;
  };
  const std::wstring long_tail(300, L'x');
  const Case cases[] = {
      {L"C:\\Users\\Taro\\firmware\\a.uf2", L"%USERPROFILE%\\firmware\\a.uf2"},
      {L"c:/users/TARO/x", L"%USERPROFILE%/x"},
      {L"C:\\Users\\Taro", L"%USERPROFILE%"},
      {L"from C:\\Users\\Taro\\a to C:\\Users\\taro\\b", L"from %USERPROFILE%\\a to %USERPROFILE%\\b"},
      // Another user's folder that merely starts with the same letters stays as it is.
      {L"C:\\Users\\Taro2\\x", L"C:\\Users\\Taro2\\x"},
      {L"C:\\Users\\Taro.old\\x", L"C:\\Users\\Taro.old\\x"},
      {L"XC:\\Users\\Taro\\x", L"XC:\\Users\\Taro\\x"},
      // A path inside a Japanese sentence is still a path.
      {L"C:\\Users\\Taroにあります", L"%USERPROFILE%にあります"},
      {L"場所C:\\Users\\Taro\\x", L"場所%USERPROFILE%\\x"},
      // Long paths, with or without the \\?\ prefix, beyond the old 260-character buffers.
      {L"\\\\?\\C:\\Users\\Taro\\" + long_tail, L"\\\\?\\%USERPROFILE%\\" + long_tail},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskUserProfile(c.text, profile), c.expected) << WideToUtf8(c.text);
  // A trailing separator of the profile changes nothing; an empty profile masks nothing.
  EXPECT_EQ(MaskUserProfile(L"C:\\Users\\Taro\\a", L"C:\\Users\\Taro\\"), L"%USERPROFILE%\\a");
  EXPECT_EQ(MaskUserProfile(L"C:\\Users\\Taro\\a", L""), L"C:\\Users\\Taro\\a");
  // Profiles beyond 260 characters are masked too, and other scripts fold their case.
  const std::wstring deep = L"D:\\" + std::wstring(280, L'p') + L"\\Ürsula";
  EXPECT_EQ(MaskUserProfile(L"D:\\" + std::wstring(280, L'P') + L"\\üRSULA\\k", deep), L"%USERPROFILE%\\k");
  EXPECT_EQ(MaskUserProfile(L"C:\\Пользователи\\ИВАН\\x", L"c:\\пользователи\\иван"), L"%USERPROFILE%\\x");
}

TEST(EscapeControlCharacters, OneMessageStaysOneLine) {
  EXPECT_EQ(EscapeControlCharacters(L"a\nb\r\tc\x7F\x85\x2028 日本"), L"a\\x0Ab\\x0D\\x09c\\x7F\\x85\\u2028 日本");
  EXPECT_EQ(EscapeControlCharacters(L"C:\\Users\\x"), L"C:\\Users\\x");
}

TEST(ComposeLogLine, MasksThenEscapes) {
  const std::wstring line = ComposeLogLine(LocalTime{2024, 1, 31, 23, 59, 0},
                                           L"書き込み  C:\\Users\\Taro\\x.uf2\r\n2024-01-31 00:00  forged",
                                           std::wstring(L"C:\\Users\\Taro"));
  EXPECT_EQ(line, L"2024-01-31 23:59  書き込み  %USERPROFILE%\\x.uf2\\x0D\\x0A2024-01-31 00:00  forged");
  EXPECT_EQ(ComposeLogLine(LocalTime{2024, 1, 31, 23, 59, 0}, L"x", std::nullopt), L"2024-01-31 23:59  x");
}

TEST(ShortText, CutsAtTwelveBytesOnWholeCharacters) {
  EXPECT_EQ(ShortText("0123456789ab"), L"0123456789ab");
  EXPECT_EQ(ShortText("0123456789abc"), L"0123456789ab…");
  EXPECT_EQ(ShortText("あいうえお"), L"あいうえ…");      // 15 bytes: four whole characters fit
  EXPECT_EQ(ShortText("aあいうえ"), L"aあいう…");        // 13 bytes: the fourth would need byte 13
  EXPECT_EQ(ShortText("0123456789a\xE3\x81\x82"), L"0123456789a…");
  EXPECT_EQ(ShortText(""), L"");
  // Malformed bytes are characters of their own and shown as U+FFFD.
  EXPECT_EQ(ShortText("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), std::wstring(12, L'\xFFFD') + L"…");
}

}  // namespace
}  // namespace fg
