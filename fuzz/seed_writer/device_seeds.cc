// Seeds for the device texts fuzzer: endpoint facts as the registry stores them, made by the
// writer from what a bootloader drive's INFO_UF2.TXT says, in every return state.
#include <string>

#include "devices/endpoint_facts.h"
#include "devices/info_uf2.h"
#include "devices/seen_endpoint.h"
#include "fuzz/seed_writer/generated.h"

namespace fg::fuzzing {

void AddDeviceSeeds(Generated& out) {
  SeenEndpoint bootloader;
  bootloader.kind = EndpointKind::kBootloader;
  bootloader.identity = "5E1A0F00D1";
  BootloaderFacts facts = ReadInfoUf2(
      "UF2 Bootloader 0.6.0 lib/nrfx (v2.0.0) lib/tinyusb (0.10.1)\r\nModel: nice!nano\r\n"
      "Board-ID: nRF52840-nicenano\r\nSoftDevice: S140 version 6.1.1\r\nDate: Jun 19 2021\r\n");
  if (!IsExpectedBootloader(facts)) out.Fail("the INFO_UF2.TXT of the facts seeds no longer reads");
  facts.volume_label = "NICENANO";
  facts.volume_serial = "0x00001234";
  facts.role = ImageRole::kCentral;
  bootloader.facts = facts;

  for (const ReturnState state :
       {ReturnState::kNotNeeded, ReturnState::kPending, ReturnState::kConfirmed, ReturnState::kUnconfirmed}) {
    EndpointFacts stored = FactsOf(bootloader);
    stored.return_state = state;
    const std::string text = FactsJson(stored);
    const EndpointFacts back = ReadFacts(text);
    if (back.return_state != state || back.board_id != stored.board_id || back.current_role != stored.current_role) {
      out.Fail("facts seed " + text + " no longer reads back");
    }
    out.Seed("fuzz_device_texts", "facts-" + std::string(ReturnStateName(state)) + ".json", text);
  }
  // A keyboard in normal operation stores facts with nothing in them.
  SeenEndpoint keyboard;
  keyboard.kind = EndpointKind::kUsbHid;
  keyboard.identity = "5E1A0F00D1";
  out.Seed("fuzz_device_texts", "facts-keyboard.json", FactsJson(FactsOf(keyboard)));
}

}  // namespace fg::fuzzing
