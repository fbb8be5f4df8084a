/*
 * Turns key positions, counts, times and tenths into the practice page's words through a
 * caller-given text lookup, so the same code serves the window and the tests. Hand, finger and row
 * come from fixed offsets after the left/right, little-finger and top-row texts, and the numbers
 * are rounded in integer arithmetic before FillPlaceholders puts them into a text with up to three
 * values. Nothing here keeps state.
 */
#include "apps/fingrail/pages/practice_texts.h"

#include <algorithm>
#include <cstdio>

#include "platform/text_ids.h"

namespace fg {
namespace {

// Keeps the offset added to kTextLittleFinger within 0..4, so a finger value outside that range
// names the nearest end of the five finger texts instead of some unrelated text.
int FingerIndex(Finger finger) { return std::clamp(static_cast<int>(finger), 0, 4); }

// The hand word followed by the finger word, e.g. the right word and the ring-finger word give
// "右薬指".
std::wstring HandFinger(bool right, Finger finger, const TextLookup& texts) {
  return texts(right ? kTextRight : kTextLeft) + texts(TextAfter(kTextLittleFinger, FingerIndex(finger)));
}

}  // namespace

std::wstring KeyDescription(const PhysicalLayout& layout, int position, const TextLookup& texts) {
  // A negative or past-the-end position gives an empty string rather than an out-of-range read of
  // the keys.
  if (position < 0 || static_cast<size_t>(position) >= layout.keys.size()) return {};
  const LayoutKey& key = layout.keys[static_cast<size_t>(position)];
  // The template gets hand as %1, finger as %2 and row as %3, with the row clamped to 0..3 after
  // kTextTopRow; "%1%2（%3）" with left, index and home row gives "左人差し指（ホームの段）".
  return FillPlaceholders(texts(kTextKeyDescription), texts(key.right_hand ? kTextRight : kTextLeft),
                         texts(TextAfter(kTextLittleFinger, FingerIndex(key.finger))),
                         texts(TextAfter(kTextTopRow, std::clamp(key.row, 0, 3))));
}

std::wstring HintLabel(const std::wstring& label, const TextLookup& texts) {
  // Only a label that is exactly one space is replaced; every other label, "[Enter]" included, is
  // returned as it stands.
  return label == L" " ? texts(kTextSpace) : label;
}

std::wstring AccuracyText(int64_t correct, int64_t strokes, const TextLookup& texts) {
  // Zero or negative strokes would divide by zero below, so they get the no-accuracy text instead.
  if (strokes <= 0) return texts(kTextNoAccuracy);
  // Adding half the strokes before dividing rounds half up: 2 of 3 gives (200 + 1) / 3 = 67, and
  // 199 of 200 gives (19900 + 100) / 200 = 100.
  return FillPlaceholders(texts(kTextAccuracy), std::to_wstring((correct * 100 + strokes / 2) / strokes), L"", L"");
}

std::wstring SpeedText(int64_t wpm_x10, const TextLookup& texts) {
  // A negative figure counts as 0; adding 5 before dividing by 10 rounds half up, so 425 gives 43
  // and 424 gives 42.
  return FillPlaceholders(texts(kTextWpm), std::to_wstring((std::max<int64_t>(wpm_x10, 0) + 5) / 10), L"", L"");
}

std::wstring RemainingText(int64_t limit_ms, int64_t active_ms, const TextLookup& texts) {
  // Time past the limit counts as 0 left, so an overrun round reads 0 seconds rather than a
  // negative count.
  const int64_t left = std::max<int64_t>(0, limit_ms - active_ms);
  // Adding 999 before dividing rounds up to whole seconds: 1999 ms left shows 2 and 1 ms left
  // shows 1.
  return FillPlaceholders(texts(kTextRemaining), std::to_wstring((left + 999) / 1000), L"", L"");
}

std::wstring DurationText(int64_t ms) {
  // The seconds are truncated, not rounded: 61999 ms is 61 s, written "1:01"; a negative time
  // shows "0:00".
  const int64_t seconds = std::max<int64_t>(ms, 0) / 1000;
  wchar_t text[32];
  std::swprintf(text, 32, L"%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
  return text;
}

std::pair<std::wstring, std::wstring> RecordFigures(int64_t previous_x10, int64_t value_x10) {
  // Both figures are written whole only when both have a zero tenth: 420 and 550 give "42" and
  // "55", while 993 and 995 both keep their tenths.
  const bool whole = previous_x10 % 10 == 0 && value_x10 % 10 == 0;
  const auto text = [whole](int64_t x10) {
    if (whole) return std::to_wstring(x10 / 10);
    wchar_t out[32];
    std::swprintf(out, 32, L"%lld.%lld", static_cast<long long>(x10 / 10), static_cast<long long>(x10 % 10));
    return std::wstring(out);
  };
  return {text(previous_x10), text(value_x10)};
}

std::wstring PerMilleText(int64_t x10) {
  wchar_t text[32];
  // The doubled percent sign prints one literal "%"; 975 gives "97.5%".
  std::swprintf(text, 32, L"%lld.%lld%%", static_cast<long long>(x10 / 10), static_cast<long long>(x10 % 10));
  return text;
}

std::wstring WrongLabelsText(const std::vector<WrongLabel>& labels, const TextLookup& texts) {
  if (labels.empty()) return texts(kTextNoMistakes);
  std::wstring text;
  for (const WrongLabel& l : labels) {
    // Entries are joined by three spaces, with no separator before the first.
    if (!text.empty()) text += L"   ";
    // The label goes through HintLabel, so a lone space shows as the space word, then " ×" and the
    // count.
    text += HintLabel(l.label, texts) + L" ×" + std::to_wstring(l.count);
  }
  return text;
}

std::wstring WrongFingersText(const std::vector<WrongFinger>& fingers, const TextLookup& texts) {
  // An empty list gives an empty string here, unlike WrongLabelsText, which has a text for no
  // mistakes.
  std::wstring text;
  for (const WrongFinger& f : fingers) {
    if (!text.empty()) text += L"   ";
    text += HandFinger(f.right_hand, f.finger, texts) + L" ×" + std::to_wstring(f.count);
  }
  return text;
}

}  // namespace fg
