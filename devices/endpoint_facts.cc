/*
 * Converts an endpoint's stored facts between the struct, JSON text and state names. FactsOf fills
 * the facts from a scanned bootloader and marks its return pending. FactsJson writes them through
 * AddFacts, and ReadFacts parses them back. The state names used for writing and reading match, so
 * a written state reads back unchanged.
 */
#include "devices/endpoint_facts.h"

#include "platform/json_document.h"

namespace fg {

std::string_view ReturnStateName(ReturnState state) {
  switch (state) {
    case ReturnState::kPending:
      return "pending";
    case ReturnState::kConfirmed:
      return "confirmed";
    case ReturnState::kUnconfirmed:
      return "unconfirmed";
    // Any value other than the three named states, kNotNeeded included, is written as
    // "not_needed".
    default:
      return "not_needed";
  }
}

EndpointFacts FactsOf(const SeenEndpoint& endpoint) {
  EndpointFacts facts;
  // A keyboard in normal operation, or a bootloader without facts, gets empty facts with an empty
  // role (not "unknown") and kNotNeeded.
  if (endpoint.kind != EndpointKind::kBootloader || !endpoint.facts) {
    facts.current_role.clear();
    return facts;
  }
  const BootloaderFacts& b = *endpoint.facts;
  facts.version = b.version;
  facts.model = b.model;
  facts.board_id = b.board_id;
  facts.softdevice = b.softdevice;
  facts.date = b.date;
  facts.volume_label = b.volume_label;
  facts.volume_serial = b.volume_serial;
  facts.current_role = std::string(ImageRoleName(b.role));
  facts.return_state = ReturnState::kPending;
  return facts;
}

void AddFacts(JsonObject& object, const EndpointFacts& facts) {
  // Add returns the object, so the nine members are chained in a fixed order.
  object.Add("version", facts.version)
      .Add("model", facts.model)
      .Add("board_id", facts.board_id)
      .Add("softdevice", facts.softdevice)
      .Add("date", facts.date)
      .Add("volume_label", facts.volume_label)
      .Add("volume_serial", facts.volume_serial)
      .Add("current_role", facts.current_role)
      .Add("return", ReturnStateName(facts.return_state));
}

std::string FactsJson(const EndpointFacts& facts) {
  JsonWriter writer;
  AddFacts(writer.root(), facts);
  // When the writer fails, the text is "{}", which ReadFacts reads back as empty facts.
  return writer.Write().value_or("{}");
}

EndpointFacts ReadFacts(std::string_view json) {
  EndpointFacts facts;
  // The role is cleared before parsing, so text that cannot be read leaves it empty rather than
  // "unknown".
  facts.current_role.clear();
  const JsonDocument doc(json);
  if (!doc.ok() || !yyjson_is_obj(doc.root())) return facts;
  const auto text = [&](const char* key) {
    const std::optional<std::string_view> value = JsonString(yyjson_obj_get(doc.root(), key));
    return value ? std::string(*value) : std::string();
  };
  facts.version = text("version");
  facts.model = text("model");
  facts.board_id = text("board_id");
  facts.softdevice = text("softdevice");
  facts.date = text("date");
  facts.volume_label = text("volume_label");
  facts.volume_serial = text("volume_serial");
  facts.current_role = text("current_role");
  const std::string state = text("return");
  // A missing or unknown "return" value reads as kNotNeeded; for example, "done" gives kNotNeeded.
  facts.return_state = state == "pending"       ? ReturnState::kPending
                       : state == "confirmed"   ? ReturnState::kConfirmed
                       : state == "unconfirmed" ? ReturnState::kUnconfirmed
                                                : ReturnState::kNotNeeded;
  return facts;
}

}  // namespace fg
