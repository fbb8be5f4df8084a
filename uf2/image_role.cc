/*
 * Gives each image role its stored name and its message text. It also finds a role or a product
 * name by plain, case-sensitive substring search over the flattened image bytes.
 */
#include "uf2/image_role.h"

#include <string>

namespace fg {

std::string_view ImageRoleName(ImageRole role) {
  switch (role) {
    case ImageRole::kCentral: return "central";
    case ImageRole::kPeripheral: return "peripheral";
    case ImageRole::kSettingsReset: return "settings_reset";
    // A value outside the enum, such as one cast from a stored number, also ends at "unknown".
    case ImageRole::kUnknown: break;
  }
  return "unknown";
}

std::string_view ImageRoleText(ImageRole role) {
  switch (role) {
    case ImageRole::kCentral: return "left (ble_central)";
    case ImageRole::kPeripheral: return "right (ble_peripheral)";
    case ImageRole::kSettingsReset: return "settings_reset";
    case ImageRole::kUnknown: break;
  }
  return "unknown";
}

ImageRole ClassifyContent(std::string_view flat_image) {
  // Order matters: a reset image may also hold "ble_central", and the central marker is checked
  // before the peripheral one.
  if (flat_image.find("SETTINGS RESET") != std::string_view::npos) return ImageRole::kSettingsReset;
  if (flat_image.find("ble_central") != std::string_view::npos) return ImageRole::kCentral;
  if (flat_image.find("ble_peripheral") != std::string_view::npos) return ImageRole::kPeripheral;
  return ImageRole::kUnknown;
}

ImageRole ClassifyRole(const ImageMap& map) { return ClassifyContent(FlattenImage(map)); }

bool ImageNamesProduct(std::string_view flat_image, std::string_view name) {
  if (name.empty()) return false;
  std::string needle(name);
  // Example: "Ostraval\0" is not found in "Ostraval 2\0", because a space follows the name there.
  needle += '\0';
  return flat_image.find(needle) != std::string_view::npos;
}

}  // namespace fg
