// Texts that devices and Windows hand us: instance IDs, interface paths, INFO_UF2.TXT and stored
// endpoint facts. Any bytes must give an answer that is bounded, valid where it is stored, and
// never an identity that could not have come from the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "devices/endpoint_facts.h"
#include "devices/identity.h"
#include "devices/info_uf2.h"
#include "devices/seen_endpoints.h"
#include "platform/utf.h"

namespace {

void CheckIdentity(const std::string& identity) {
  if (identity.empty() || identity.size() > fg::kMaxIdentity) std::abort();
  for (char c : identity) {
    if (c == ':' || (c >= 'a' && c <= 'z') || c == '\\' || c == '&') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (std::optional<std::string> serial = fg::SerialAfter(text, fg::kZmkUsbPrefix)) CheckIdentity(*serial);
  if (std::optional<std::string> address = fg::BluetoothAddressOf(text)) {
    if (address->empty() || address->size() > fg::kMaxIdentity) std::abort();
  }
  fg::RawInputDeviceInfo device;
  device.interface_name = text;
  device.ancestors = {text, std::string(fg::kZmkUsbPrefix) + text};
  if (std::optional<fg::EndpointIdentity> id = fg::IdentifyRawDevice(device)) {
    if (id->identity.empty() || id->identity.size() > fg::kMaxIdentity) std::abort();
  }

  const fg::BootloaderFacts facts = fg::ReadInfoUf2(text);
  for (const std::string* value : {&facts.version, &facts.model, &facts.board_id, &facts.softdevice, &facts.date}) {
    if (!fg::IsValidUtf8(*value) || value->size() > 3 * fg::kMaxInfoUf2Bytes) std::abort();
  }
  // Facts written from what a drive said read back as the same facts.
  fg::EndpointFacts stored;
  stored.model = facts.model;
  stored.board_id = facts.board_id;
  stored.version = facts.version;
  stored.return_state = fg::ReturnState::kPending;
  const fg::EndpointFacts back = fg::ReadFacts(fg::FactsJson(stored));
  if (back.model != stored.model || back.board_id != stored.board_id || back.version != stored.version ||
      back.return_state != fg::ReturnState::kPending) {
    std::abort();
  }
  fg::ReadFacts(text);

  fg::DeviceSnapshot snapshot;
  snapshot.zmk_usb_devices.push_back({text, text, {text}});
  snapshot.bootloader_usb_devices.push_back({std::string(fg::kBootloaderUsbPrefix) + text, std::nullopt, {}});
  fg::RemovableDrive drive;
  drive.ancestors = {std::string(fg::kBootloaderUsbPrefix) + text};
  drive.info_text = text;
  snapshot.drives.push_back(drive);
  for (const fg::SeenEndpoint& e : fg::ListSeenEndpoints(snapshot)) CheckIdentity(e.identity);
  return 0;
}
