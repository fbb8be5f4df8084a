// JIS profiles come from the database and from files people edit: any bytes must give a profile
// or a reason, never a crash; what is read must apply to a plan and write back to the same
// profile, each decision with the key it sits on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "keyboard/jis_plan.h"
#include "keyboard/jis_profile.h"
#include "keyboard/jis_profile_json.h"
#include "keyboard/keymap.h"

namespace {

const fg::Keymap& SampleKeymap() {
  static const fg::Keymap* keymap = new fg::Keymap(fg::ParseKeymap(
      "#include <behaviors.dtsi>\n/ { behaviors { mm: mm { compatible = \"zmk,behavior-mod-morph\";\n"
      "#binding-cells = <0>; bindings = <&kp DOT>, <&kp SQT>; mods = <(MOD_LSFT|MOD_RSFT)>; }; };\n"
      "keymap { compatible = \"zmk,keymap\"; base { bindings = <&kp LS(N2) &mm &kp EQUAL &kp LS(N0)>; };\n"
      "sym { bindings = <&kp LBKT &trans &kp N1 &kp BSLH>; }; }; };\n"));
  return *keymap;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<fg::JisProfile> profile = fg::ReadJisProfile(text, &error);
  if (profile.has_value() == !error.empty()) std::abort();
  if (!profile) return 0;
  for (const auto& [symbol, reason] : profile->excluded) {
    if (!fg::IsAsciiSymbol(symbol)) std::abort();
  }
  for (const auto& [key, placed] : profile->overrides) {
    if (!fg::IsOneCharacter(placed.character)) std::abort();
  }
  // A profile meets a keymap it was not made for: what fits is applied, the rest is dropped, and
  // writing it out and reading it back keeps every decision that fitted.
  fg::PhysicalLayout layout;
  layout.keys.resize(4);
  const std::vector<fg::JisPlanRow> base = fg::BuildJisPlan(SampleKeymap(), layout);
  const fg::JisProfile fitting = fg::WithoutDroppedDecisions(*profile, base);
  const std::vector<fg::JisPlanRow> rows = fg::ApplyJisProfile(base, fitting);
  const std::optional<std::string> written = fg::WriteJisProfile(fitting, rows, SampleKeymap());
  if (!written) std::abort();
  // Written out, every decision also records the key it now sits on, also one read from a file
  // that did not say.
  fg::JisProfile expected = fitting;
  for (const fg::JisPlanRow& row : rows) {
    const std::string key = fg::RowKey(row);
    if (expected.intent_edits.contains(key) || expected.overrides.contains(key)) expected.decided_on[key] = row.keycode;
  }
  const std::optional<fg::JisProfile> again = fg::ReadJisProfile(*written, &error);
  if (!again || !(*again == expected)) std::abort();
  return 0;
}
