// The words of the practice page: where a key is, what to press next, how far the round got and
// how it went. Portable, so that every text is checked without a window.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_PRACTICE_TEXTS_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_PRACTICE_TEXTS_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "keyboard/physical_layout.h"
#include "platform/text_format.h"
#include "practice/round/round_result.h"

namespace fg {

// "左人差し指（ホームの段）": hand, finger and row of a key position; empty outside the layout.
std::wstring KeyDescription(const PhysicalLayout& layout, int position, const TextLookup& texts);
// An item's label as the hint names it: the space is "空白".
std::wstring HintLabel(const std::wstring& label, const TextLookup& texts);
// "正確さ97%" rounded half up, or "正確さ —" before the first keystroke.
std::wstring AccuracyText(int64_t correct, int64_t strokes, const TextLookup& texts);
// "42 WPM" from ten times the words per minute, rounded half up.
std::wstring SpeedText(int64_t wpm_x10, const TextLookup& texts);
// "残り12秒": the seconds left, rounded up, never below 0.
std::wstring RemainingText(int64_t limit_ms, int64_t active_ms, const TextLookup& texts);
// "m:ss" of an active time.
std::wstring DurationText(int64_t ms);
// A record's old and new figures from their tenths, with the tenth unless both are whole, so a
// record never reads as no change or as more than it was ("99.3 → 99.5", never "99 → 100").
std::pair<std::wstring, std::wstring> RecordFigures(int64_t previous_x10, int64_t value_x10);
// "97.5%" of a per-mille figure.
std::wstring PerMilleText(int64_t x10);
// The wrong characters "a ×3  s ×1", or "間違いはありませんでした".
std::wstring WrongLabelsText(const std::vector<WrongLabel>& labels, const TextLookup& texts);
// The wrong fingers "右薬指 ×2", empty without any.
std::wstring WrongFingersText(const std::vector<WrongFinger>& fingers, const TextLookup& texts);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_PRACTICE_TEXTS_H_
