// What an image is for, read from its content: ZMK builds name their split role in the firmware
// ("ble_central" / "ble_peripheral"), and the settings-reset build carries its banner text.
#ifndef FINGRAIL_UF2_IMAGE_ROLE_H_
#define FINGRAIL_UF2_IMAGE_ROLE_H_

#include <string_view>

#include "uf2/image_map.h"

namespace fg {

// Fixed numbers: stored by name.
enum class ImageRole : int { kUnknown = 0, kCentral = 1, kPeripheral = 2, kSettingsReset = 3 };

// "central", "peripheral", "settings_reset", "unknown": the stored name.
std::string_view ImageRoleName(ImageRole role);
// "left (ble_central)", "right (ble_peripheral)", "settings_reset", "unknown": the text in messages.
std::string_view ImageRoleText(ImageRole role);

// The settings-reset banner is looked for first: a reset build of the left half also names its
// central role.
ImageRole ClassifyContent(std::string_view flat_image);
ImageRole ClassifyRole(const ImageMap& map);

// `name` followed by a NUL byte somewhere in the flattened image: the NUL keeps "Ostraval" from
// matching inside "Ostraval 2". An empty name matches nothing.
bool ImageNamesProduct(std::string_view flat_image, std::string_view name);

}  // namespace fg

#endif  // FINGRAIL_UF2_IMAGE_ROLE_H_
