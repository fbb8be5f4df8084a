// The bootloader's INFO_UF2.TXT: a version line and "Key: value" lines. Any text is accepted;
// what cannot be read is simply not there.
#ifndef FINGRAIL_DEVICES_INFO_UF2_H_
#define FINGRAIL_DEVICES_INFO_UF2_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "devices/seen_endpoint.h"

namespace fg {

// The largest INFO_UF2.TXT the scan reads.
inline constexpr size_t kMaxInfoUf2Bytes = 4096;
// The whole flash as the bootloader shows it fits; anything larger is no CURRENT.UF2 of this chip.
inline constexpr uint64_t kMaxCurrentUf2Bytes = 0x400000;

// Fills version, model, board_id, softdevice and date; values are kept as valid UTF-8 (bad bytes
// replaced) so they can be stored and shown.
BootloaderFacts ReadInfoUf2(std::string_view text);

// Whether the bootloader looks like the nRF52840 bootloader the keyboard's boards carry. Other
// boards answer to the same USB numbers, so registration warns when this is false.
bool IsExpectedBootloader(const BootloaderFacts& facts);

}  // namespace fg

#endif  // FINGRAIL_DEVICES_INFO_UF2_H_
