// The conditions that open practice with symbols and digits: every digit and every required
// symbol can be typed, every symbol key types on JIS what it is meant to, every accepted
// difference and dropped symbol has a reason, and the user has confirmed it all.
#ifndef FINGRAIL_KEYBOARD_JIS_CHECKS_H_
#define FINGRAIL_KEYBOARD_JIS_CHECKS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/jis_plan.h"
#include "keyboard/jis_profile.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "platform/text_ids.h"

namespace fg {

struct JisChecks {
  std::wstring missing_numbers;  // digits without a route on JIS, in order
  std::wstring missing_symbols;  // required ASCII symbols without a route on JIS, in code order
  int required_symbols = 0;      // ASCII symbols not excluded
  int fix_count = 0;             // rows whose JIS character differs from the intended one
  int missing_reason_count = 0;  // overrides and exclusions without a reason
  bool confirmed = false;
  int64_t confirmed_version = 0;

  // The four conditions, confirmation aside: what confirming needs.
  bool AllPass() const {
    return missing_numbers.empty() && missing_symbols.empty() && fix_count == 0 && missing_reason_count == 0;
  }
};

// `rows` with the profile applied.
JisChecks ComputeJisChecks(const std::vector<JisPlanRow>& rows, const Keymap& keymap, const PhysicalLayout& layout,
                           const JisProfile& profile);

// One line of the conditions list: the text number of its pass or fail sentence and its %1.
struct JisCheckLine {
  bool pass = false;
  TextId text = {};
  std::wstring argument;
};

// The five lines in the order they are shown: digits, symbols, differences, reasons, confirmation.
// Missing characters are listed separated by spaces.
std::vector<JisCheckLine> JisCheckLines(const JisChecks& checks);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_JIS_CHECKS_H_
