// Values read back from the database may have been written by anything that could open the file:
// the passes of a practice profile and the day texts of the daily counters. Reading them must
// never crash, and what is read must write back to the same thing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "practice/progress/day_string.h"
#include "practice/progress/practice_profile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto passes = fg::ReadPassesJson(text);
  for (const auto& [stage, count] : passes) Check(stage >= 1 && stage <= 6 && count >= 0);
  Check(fg::ReadPassesJson(fg::PassesJson(passes)) == passes);

  const auto number = fg::DayNumber(text);
  const std::string later = fg::AddDays(text, 400);
  if (!number) {
    Check(later == text);
  } else if (later.size() == 10) {  // past year 9999 the text grows a digit and is no day text
    Check(fg::DayNumber(later) == *number + 400);
    Check(fg::AddDays(later, -400) == fg::DayFromNumber(*number));
  }
  return 0;
}
