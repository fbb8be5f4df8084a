#include "platform/text_format.h"

namespace fg {
namespace {

// Characters that would reorder or hide what is shown around them: C0 and C1 controls other than
// line breaks and tabs, and the bidirectional formatting marks.
bool ShownEscaped(wchar_t c) {
  if (c == L'\n' || c == L'\t') return false;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendShown(std::wstring& out, const std::wstring& argument) {
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  for (wchar_t c : argument) {
    if (!ShownEscaped(c)) {
      out.push_back(c);
      continue;
    }
    const auto code = static_cast<unsigned>(c) & 0xFFFF;
    out += L"<U+";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(code >> shift) & 0xF]);
    out.push_back(L'>');
  }
}

}  // namespace

std::wstring FillPlaceholders(std::wstring text, const std::wstring& first, const std::wstring& second,
                              const std::wstring& third) {
  // One pass over the text alone: what an argument brings (a file or device name with "%2" in it)
  // is never read as a placeholder.
  const std::wstring* arguments[] = {&first, &second, &third};
  bool used[3] = {false, false, false};
  std::wstring out;
  out.reserve(text.size() + first.size() + second.size() + third.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] >= L'1' && text[i + 1] <= L'3') {
      const int n = text[i + 1] - L'1';
      if (!used[n]) {
        used[n] = true;
        AppendShown(out, *arguments[n]);
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace fg
