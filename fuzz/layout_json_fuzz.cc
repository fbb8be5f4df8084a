// Layout, outline and finger-override texts come from files and the database: any bytes must give
// a layout or a reason, never a crash, and a failed read must leave nothing half-filled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "keyboard/physical_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  fg::PhysicalLayout layout = fg::ReadLayoutJson(text, &error);
  if (layout.ok != error.empty()) std::abort();
  if (!layout.ok && !layout.keys.empty()) std::abort();
  const bool outline = fg::ReadOutlineJson(layout, text, &error);
  if (!outline && (!layout.outline.empty() || error.empty())) std::abort();
  fg::ApplyKeyboardConfig(layout, {true, "both", std::string(text)});
  const std::string written = fg::WriteFingerOverride(text, 3, "ring");
  if (fg::ReadFingerOverrides(written).count(3) != 1) std::abort();
  if (fg::WriteFingerOverride(written, 3, "ring") != written) std::abort();
  return 0;
}
