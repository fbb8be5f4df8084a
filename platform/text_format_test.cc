#include "platform/text_format.h"

#include <gtest/gtest.h>


namespace fg {
namespace {

TEST(FillPlaceholders, ReplacesEachPlaceholderOnceInOrder) {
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
      {L"%1 / %2", L"%2!", L"b", L"", L"b! / %2"},        // an argument's "%2" is filled by the second
      {L"%3%2%1", L"1", L"2", L"3", L"321"},
      {L"%10", L"x", L"", L"", L"x0"},                    // "%1" followed by a digit is still "%1"
      {L"固定の文", L"a", L"b", L"c", L"固定の文"},
      {L"", L"a", L"b", L"c", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(FillPlaceholders(c.text, c.a, c.b, c.c), c.expected);
}

}  // namespace
}  // namespace fg
