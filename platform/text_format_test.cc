#include "platform/text_format.h"

#include <gtest/gtest.h>


namespace fg {
namespace {

TEST(FillPlaceholders, ReplacesEachPlaceholderOfTheTextOnce) {
  struct Case {
    const wchar_t* text;
    const wchar_t* a;
    const wchar_t* b;
    const wchar_t* c;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"%1にあります", L"C:\\x", L"", L"", L"C:\\xにあります"},
      {L"%1 と %1", L"a", L"", L"", L"a と %1"},          // only the first occurrence
      {L"%1 / %2", L"%2!", L"b", L"", L"%2! / b"},        // an argument's "%2" stays as it is
      {L"%2 %1", L"%1", L"%2", L"", L"%2 %1"},
      {L"%3%2%1", L"1", L"2", L"3", L"321"},
      {L"%10", L"x", L"", L"", L"x0"},                    // "%1" followed by a digit is still "%1"
      {L"固定の文", L"a", L"b", L"c", L"固定の文"},
      {L"", L"a", L"b", L"c", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(FillPlaceholders(c.text, c.a, c.b, c.c), c.expected);
}

TEST(FillPlaceholders, ShowsControlAndDirectionMarksOfAnArgumentEscaped) {
  // A file named "abc\u202Egpj.exe" must not read as "abcexe.jpg".
  EXPECT_EQ(FillPlaceholders(L"「%1」", std::wstring(L"abc") + L'\x202E' + L"gpj.exe", L"", L""),
            L"「abc<U+202E>gpj.exe」");
  EXPECT_EQ(FillPlaceholders(L"%1", std::wstring(L"a\x1b[2Jb\x7f"), L"", L""), L"a<U+001B>[2Jb<U+007F>");
  EXPECT_EQ(FillPlaceholders(L"%1", L"行1\n行2\t終", L"", L""), L"行1\n行2\t終");  // line breaks and tabs stay
  EXPECT_EQ(FillPlaceholders(L"固定\u202E", L"", L"", L""), L"固定\u202E");          // the text's own are its own
}

}  // namespace
}  // namespace fg
