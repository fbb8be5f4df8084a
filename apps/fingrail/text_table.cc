#include "apps/fingrail/text_table.h"

#include "platform/text_format.h"

namespace fg {

std::wstring LoadText(HINSTANCE instance, int id, const std::wstring& first, const std::wstring& second,
                      const std::wstring& third) {
  const wchar_t* text = nullptr;
  // With a buffer size of 0 LoadStringW hands out a pointer into the resource instead of copying.
  const int length = LoadStringW(instance, static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return std::wstring();
  return FillPlaceholders(std::wstring(text, static_cast<size_t>(length)), first, second, third);
}

}  // namespace fg
