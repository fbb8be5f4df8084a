#include "apps/fingrail/text_table.h"

#include "platform/text_format.h"

namespace fg {

std::wstring RawText(HINSTANCE instance, TextId id) {
  const wchar_t* text = nullptr;
  // With a buffer size of 0 LoadStringW hands out a pointer into the resource instead of copying.
  const int length = LoadStringW(instance, static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return std::wstring();
  return std::wstring(text, static_cast<size_t>(length));
}

TextLookup RawTextLookup(HINSTANCE instance) {
  return [instance](TextId id) { return RawText(instance, id); };
}

std::wstring LoadText(HINSTANCE instance, TextId id, const std::wstring& first, const std::wstring& second,
                      const std::wstring& third) {
  return FillPlaceholders(RawText(instance, id), first, second, third);
}

}  // namespace fg
