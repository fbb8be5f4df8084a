#include "apps/fingrail/ui/fitted_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace fg {
namespace {

// Below this share of its size a legend is hard to read; it is shortened instead.
constexpr float kSmallest = 0.6f;

using Microsoft::WRL::ComPtr;

ComPtr<IDWriteTextLayout> Make(IDWriteFactory* dwrite, const std::wstring& text, IDWriteTextFormat* format,
                               float width, float height, float size) {
  ComPtr<IDWriteTextLayout> layout;
  const UINT32 length = static_cast<UINT32>(text.size());
  if (FAILED(dwrite->CreateTextLayout(text.c_str(), length, format, width, height, layout.GetAddressOf()))) {
    return nullptr;
  }
  if (size != format->GetFontSize()) layout->SetFontSize(size, {0, length});
  return layout;
}

// The width of the text on one line, as wide as it wants; 0 when it cannot be measured.
float NaturalWidth(IDWriteFactory* dwrite, const std::wstring& text, IDWriteTextFormat* format, float size) {
  const ComPtr<IDWriteTextLayout> layout = Make(dwrite, text, format, 100000.0f, 1000.0f, size);
  DWRITE_TEXT_METRICS metrics = {};
  if (!layout || FAILED(layout->GetMetrics(&metrics))) return 0;
  return metrics.widthIncludingTrailingWhitespace;
}

// The text with its middle replaced by "…", keeping `keep` characters of it: the ends tell apart
// names that share a beginning ("symbols_1", "symbols_2").
std::wstring Shortened(const std::wstring& text, size_t keep) {
  const size_t head = (keep + 1) / 2, tail = keep / 2;
  return text.substr(0, head) + L"…" + text.substr(text.size() - tail);
}

}  // namespace

IDWriteTextLayout* FittedText::Layout(IDWriteFactory* dwrite, const std::wstring& text, IDWriteTextFormat* format,
                                      float width, float height) {
  if (!dwrite || !format || width <= 0 || height <= 0) return nullptr;
  std::wstring key = text;
  key += L'\x1f';
  key += std::to_wstring(reinterpret_cast<uintptr_t>(format));
  key += L'\x1f';
  key += std::to_wstring(std::lround(width * 4)) + L'x' + std::to_wstring(std::lround(height * 4));
  if (const auto found = layouts_.find(key); found != layouts_.end()) return found->second.Get();

  const float size = format->GetFontSize();
  const float usable = width * 0.96f;
  std::wstring shown = text;
  float shown_size = size;
  const float natural = NaturalWidth(dwrite, text, format, size);
  if (natural > usable) {
    shown_size = size * std::max(usable / natural, kSmallest);
    // Still too wide at the smallest size: fewer characters, until it fits.
    for (size_t keep = text.size(); keep > 1 && NaturalWidth(dwrite, shown, format, shown_size) > usable;) {
      keep = std::min(keep - 1, static_cast<size_t>(static_cast<float>(text.size()) * usable /
                                                    (natural * kSmallest)));
      keep = std::max<size_t>(keep, 1);
      shown = Shortened(text, keep);
      if (keep == 1) break;
    }
  }
  ComPtr<IDWriteTextLayout> layout = Make(dwrite, shown, format, width, height, shown_size);
  if (!layout) return nullptr;
  // A key's legends never number in the thousands; a run of changing texts is bounded all the same.
  if (layouts_.size() > 4096) layouts_.clear();
  return layouts_.emplace(std::move(key), std::move(layout)).first->second.Get();
}

}  // namespace fg
