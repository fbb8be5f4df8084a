// A registry in a scratch database, and seen endpoints as scans report them, for device tests.
#ifndef FINGRAIL_DEVICES_TESTING_REGISTRY_FIXTURE_H_
#define FINGRAIL_DEVICES_TESTING_REGISTRY_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "devices/seen_endpoint.h"
#include "platform/testing/scratch_folder.h"
#include "storage/database.h"
#include "storage/schema.h"

namespace fg::testing {

// Each test opens a new database file in its own scratch folder with the full schema; SetUp fails
// the test at once if opening does not succeed.
class RegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
    db_ = std::move(opened.database);
  }
  ScratchFolder dir_;
  std::unique_ptr<Database> db_;
};

// USB and Bluetooth helpers match what a scan yields: left side, no bootloader facts.
inline SeenEndpoint Usb(const std::string& serial, std::optional<std::string> product = "Ostraval") {
  return {EndpointKind::kUsbHid, serial, std::move(product), Side::kLeft, std::nullopt};
}

inline SeenEndpoint Ble(const std::string& address) {
  return {EndpointKind::kBleHid, address, std::nullopt, Side::kLeft, std::nullopt};
}

// Side follows the role as the scan derives it: central gives left, peripheral gives right, any
// other role leaves it unset.
inline SeenEndpoint Boot(const std::string& serial, ImageRole role) {
  SeenEndpoint e{EndpointKind::kBootloader, serial, std::nullopt, std::nullopt, BootloaderFacts{}};
  e.facts->role = role;
  e.facts->model = "nice!nano";
  if (role == ImageRole::kCentral) e.reported_side = Side::kLeft;
  if (role == ImageRole::kPeripheral) e.reported_side = Side::kRight;
  return e;
}

}  // namespace fg::testing

#endif  // FINGRAIL_DEVICES_TESTING_REGISTRY_FIXTURE_H_
