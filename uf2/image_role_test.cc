/*
 * Checks the order of role detection, marker search across regions, the NUL rule for product
 * names, and the name and text tables.
 */
#include "uf2/image_role.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TEST(ClassifyContent, SettingsResetIsRecognisedFirst) {
  // "ble_peripheral ble_central" is central because that marker is tried first. "settings reset
  // ble_centra" matches neither marker in its exact case and spelling.
  const std::pair<std::string, ImageRole> cases[] = {
      {"xx ble_central yy", ImageRole::kCentral},
      {"ble_peripheral", ImageRole::kPeripheral},
      {"SETTINGS RESET and ble_central", ImageRole::kSettingsReset},
      {"ble_peripheral ble_central", ImageRole::kCentral},
      {"settings reset ble_centra", ImageRole::kUnknown},
      {"", ImageRole::kUnknown},
  };
  for (const auto& [content, role] : cases) EXPECT_EQ(ClassifyContent(content), role) << content;
}

TEST(ClassifyRole, MarkersAcrossTwoRegionsCount) {
  // The regions are joined before the search, as the flattened image is.
  ImageMap map;
  // The two regions are far apart in flash, yet their bytes are joined before the search, so the
  // split marker matches.
  map.regions = {{0x26000, "..ble_cen"}, {0x30000, "tral.."}};
  EXPECT_EQ(ClassifyRole(map), ImageRole::kCentral);
}

TEST(ImageNamesProduct, TheNameMustEndWithNul) {
  const std::string image = std::string("..Ostraval 2") + '\0' + "..";
  EXPECT_TRUE(ImageNamesProduct(image, "Ostraval 2"));
  EXPECT_FALSE(ImageNamesProduct(image, "Ostraval"));
  EXPECT_TRUE(ImageNamesProduct(image + "Ostraval" + '\0', "Ostraval"));
  EXPECT_FALSE(ImageNamesProduct(image, ""));
}

TEST(ImageRole, NamesAndTexts) {
  EXPECT_EQ(ImageRoleName(ImageRole::kSettingsReset), "settings_reset");
  EXPECT_EQ(ImageRoleName(ImageRole::kCentral), "central");
  EXPECT_EQ(ImageRoleText(ImageRole::kCentral), "left (ble_central)");
  EXPECT_EQ(ImageRoleText(ImageRole::kPeripheral), "right (ble_peripheral)");
  // 9 is no enumerator, so the switch falls through to "unknown".
  EXPECT_EQ(ImageRoleText(static_cast<ImageRole>(9)), "unknown");
}

}  // namespace
}  // namespace fg
