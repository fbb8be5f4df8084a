#include "platform/text_format.h"

namespace fg {

std::wstring FillPlaceholders(std::wstring text, const std::wstring& first, const std::wstring& second,
                              const std::wstring& third) {
  const std::wstring* arguments[] = {&first, &second, &third};
  const wchar_t* placeholders[] = {L"%1", L"%2", L"%3"};
  for (int i = 0; i < 3; ++i) {
    const size_t at = text.find(placeholders[i]);
    if (at != std::wstring::npos) text.replace(at, 2, *arguments[i]);
  }
  return text;
}

}  // namespace fg
