// Which rounds may be compared: the fingerprint covers everything that decides which physical key
// produces which character (sides, fingers, every binding, the ways into each layer, the host and
// the confirmed JIS fixes), so statistics never mix rounds typed on different effective layouts.
#ifndef FINGRAIL_PRACTICE_PROGRESS_COMPAT_FINGERPRINT_H_
#define FINGRAIL_PRACTICE_PROGRESS_COMPAT_FINGERPRINT_H_

#include <cstdint>
#include <string>

#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"

namespace fg {

inline constexpr char kHostLayout[] = "00000411";

// The UTF-8 text the fingerprint is taken over, one "\n"-terminated line per fact.
std::string CompatText(const Keymap& keymap, const PhysicalLayout& layout, int64_t jis_profile_version);

// 64 lower-case hex digits; empty without a keymap model or a layout.
std::string CompatFingerprint(const Keymap* keymap, const PhysicalLayout* layout, int64_t jis_profile_version);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_COMPAT_FINGERPRINT_H_
