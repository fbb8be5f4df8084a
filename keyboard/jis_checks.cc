/*
 * Tallies the conditions for symbol practice and turns them into display lines. ComputeJisChecks
 * asks one route finder whether each digit and each non-excluded symbol can be typed on JIS,
 * counts the plan rows that differ, and counts overrides and exclusions that lack a reason.
 * JisCheckLines then maps each tally to a pass or fail text id with its argument.
 */
#include "keyboard/jis_checks.h"

#include "keyboard/key_labels.h"
#include "keyboard/key_routes.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

// "123" becomes "1 2 3"; empty input gives empty output.
std::wstring Spaced(const std::wstring& chars) {
  std::wstring out;
  for (const wchar_t c : chars) {
    if (!out.empty()) out += L' ';
    out += c;
  }
  return out;
}

}  // namespace

JisChecks ComputeJisChecks(const std::vector<JisPlanRow>& rows, const Keymap& keymap, const PhysicalLayout& layout,
                           const JisProfile& profile) {
  JisChecks checks;
  // One finder answers all 42 characters: the layer reaches are worked out once. A character
  // reached only by tapping into its layer (&to, &tog, &sl) is typed all the same.
  const CharRouteFinder finder = CharRouteFinder::WithLatches(keymap, layout, HostKind::kJis);
  for (const wchar_t digit : kRequiredNumbers) {
    if (finder.Find(digit).empty()) checks.missing_numbers += digit;
  }
  for (const wchar_t symbol : kAsciiSymbols) {
    // An excluded symbol is neither required nor reported missing, so with two exclusions
    // required_symbols ends at 30.
    if (profile.excluded.contains(symbol)) continue;
    ++checks.required_symbols;
    if (finder.Find(symbol).empty()) checks.missing_symbols += symbol;
  }
  for (const JisPlanRow& row : rows) {
    if (!row.ok) ++checks.fix_count;
    // Reasons are counted in two places, row overrides and profile exclusions; each one left empty
    // adds one.
    if (row.override && row.override_reason.empty()) ++checks.missing_reason_count;
  }
  for (const auto& [symbol, reason] : profile.excluded) {
    if (reason.empty()) ++checks.missing_reason_count;
  }
  checks.confirmed = profile.confirmed_at.has_value();
  // The version is recorded only once confirmed; otherwise it stays 0.
  if (checks.confirmed) checks.confirmed_version = profile.version;
  return checks;
}

std::vector<JisCheckLine> JisCheckLines(const JisChecks& checks) {
  std::vector<JisCheckLine> lines;
  if (checks.missing_numbers.empty()) {
    lines.push_back({true, kTextJisDigitsAll, L""});
  } else {
    lines.push_back({false, kTextJisDigitsMissing, Spaced(checks.missing_numbers)});
  }
  if (checks.missing_symbols.empty()) {
    // The passing symbol line carries the required count as its argument, not the full 32.
    lines.push_back({true, kTextJisSymbolsAll, std::to_wstring(checks.required_symbols)});
  } else {
    lines.push_back({false, kTextJisSymbolsMissing, Spaced(checks.missing_symbols)});
  }
  if (checks.fix_count == 0) {
    lines.push_back({true, kTextJisKeysMatch, L""});
  } else {
    lines.push_back({false, kTextJisKeysDiffer, std::to_wstring(checks.fix_count)});
  }
  if (checks.missing_reason_count == 0) {
    lines.push_back({true, kTextJisReasonsAll, L""});
  } else {
    lines.push_back({false, kTextJisReasonsMissing, std::to_wstring(checks.missing_reason_count)});
  }
  if (checks.confirmed) {
    lines.push_back({true, kTextJisConfirmedVersion, std::to_wstring(checks.confirmed_version)});
  } else {
    lines.push_back({false, kTextJisNotConfirmed, L""});
  }
  return lines;
}

}  // namespace fg
