// A scan's raw facts turned into the half-connections the program recognises, in a fixed order:
// USB keyboards, then Bluetooth keyboards, then bootloaders, each by identity.
#ifndef FINGRAIL_DEVICES_SEEN_ENDPOINTS_H_
#define FINGRAIL_DEVICES_SEEN_ENDPOINTS_H_

#include <string>
#include <vector>

#include "devices/device_snapshot.h"
#include "devices/seen_endpoint.h"

namespace fg {

std::vector<SeenEndpoint> ListSeenEndpoints(const DeviceSnapshot& snapshot);

// Serial numbers of keyboard-family USB devices that offer no keyboard: a half that only draws
// power (the right half in normal operation). The keyboards page lists them apart.
std::vector<std::string> PoweredOnlySerials(const DeviceSnapshot& snapshot);

// The product name inside a current image: the first of `names` in byte order whose bytes and a
// NUL occur in the image's flash content. Empty names never match.
std::optional<std::string> ProductNameInImage(std::string_view flat_image, std::vector<std::string> names);

}  // namespace fg

#endif  // FINGRAIL_DEVICES_SEEN_ENDPOINTS_H_
