// The stored facts of an endpoint: what its bootloader drive said when it was registered, and
// whether the half has been seen back in normal operation since ("return").
#ifndef FINGRAIL_DEVICES_ENDPOINT_FACTS_H_
#define FINGRAIL_DEVICES_ENDPOINT_FACTS_H_

#include <string>
#include <string_view>

#include "devices/seen_endpoint.h"
#include "platform/json_writer.h"

namespace fg {

enum class ReturnState : int { kNotNeeded = 0, kPending = 1, kConfirmed = 2, kUnconfirmed = 3 };
std::string_view ReturnStateName(ReturnState state);

struct EndpointFacts {
  std::string version;
  std::string model;
  std::string board_id;
  std::string softdevice;
  std::string date;
  std::string volume_label;
  std::string volume_serial;
  std::string current_role = "unknown";
  ReturnState return_state = ReturnState::kNotNeeded;
};

// Keyboards in normal operation have no facts and need no return; a bootloader starts pending.
EndpointFacts FactsOf(const SeenEndpoint& endpoint);
// The nine members, in their fixed order, into `object`.
void AddFacts(JsonObject& object, const EndpointFacts& facts);
// The stored text; "{}" if the writer fails.
std::string FactsJson(const EndpointFacts& facts);
// Any text: a member missing or not a string reads as empty; text that is no JSON object reads
// as empty facts that need no return.
EndpointFacts ReadFacts(std::string_view json);

}  // namespace fg

#endif  // FINGRAIL_DEVICES_ENDPOINT_FACTS_H_
