// The JIS profile as the file "jis-profile.json" that goes into the firmware configuration, and
// as the body stored with each profile version: the decisions, and every applied plan row so that
// a build can record what the keymap meant. Reading takes back only the decisions; everything else
// is recomputed from the keymap.
#ifndef FINGRAIL_KEYBOARD_JIS_PROFILE_JSON_H_
#define FINGRAIL_KEYBOARD_JIS_PROFILE_JSON_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/jis_plan.h"
#include "keyboard/jis_profile.h"
#include "keyboard/keymap.h"

namespace fg {

inline constexpr char kJisProfileFormat[] = "fingrail-jis-profile";
inline constexpr char kJisProfileFileName[] = "jis-profile.json";
inline constexpr char kJisHostLayout[] = "00000411";

// Indented by two spaces and ending in one newline; nothing when writing failed. `rows` are the
// applied rows.
std::optional<std::string> WriteJisProfile(const JisProfile& profile, const std::vector<JisPlanRow>& rows,
                                           const Keymap& keymap);

// Strict: anything but a well-formed profile gives nothing and a reason in `error` (UTF-8). An
// accepted difference or a corrected intention names exactly one character, also for a key that
// types nothing on JIS; an excluded symbol is exactly one of the 32 ASCII symbols.
std::optional<JisProfile> ReadJisProfile(std::string_view text, std::string* error);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_JIS_PROFILE_JSON_H_
