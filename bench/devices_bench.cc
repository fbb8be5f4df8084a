// One keystroke of the practice path: which keyboard it belongs to (a warm raw-device cache, one
// identity, a handful of registered endpoints), then translation and judging against the
// expected letter, as the window does for every key.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "devices/connected_keyboards.h"
#include "keyboard/key_translator.h"
#include "keyboard/testing/ostraval_model.h"
#include "platform/utf.h"
#include "practice/round/practice_engine.h"
#include "storage/schema.h"

namespace fg {
namespace {

// Describes a keyboard half on USB whose device ancestry carries the given serial; the lookup
// built below returns it for every handle.
RawInputDeviceInfo UsbHalf(const std::string& serial) {
  RawInputDeviceInfo info;
  info.is_keyboard = true;
  info.interface_name = "\\\\?\\HID#VID_1D50&PID_615E&MI_00#8&1&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd}";
  info.ancestors = {"HID\\VID_1D50&PID_615E&MI_00\\8&1&0&0000", "USB\\VID_1D50&PID_615E\\" + serial,
                    "USB\\ROOT_HUB30\\4&2&0", "PCI\\VEN_8086&DEV_A36D\\3&1"};
  return info;
}

void AttributeTranslateAndJudge(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("fingrail-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  OpenResult opened = Database::Open(Utf8ToWide((folder / "fingrail.db").string()), SchemaSteps());
  if (opened.status != OpenStatus::kOk) {
    state.SkipWithError("no database");
    return;
  }
  Database& db = *opened.database;
  // A few keyboards with both connections each, the selected one registered last.
  int64_t selected = 0;
  // Three keyboards, K0 to K2, each get a Bluetooth and a USB endpoint on the left side; the last
  // one, K2 with serial SERIAL2, is selected.
  for (int k = 0; k < 3; ++k) {
    const LogicalKeyboard keyboard = *CreateKeyboard(db, "K" + std::to_string(k), 0);
    AddEndpoint(db, keyboard.id, Side::kLeft, EndpointKind::kBleHid, "D4A1B2C3D4E" + std::to_string(k), std::nullopt,
                "{}", 0);
    AddEndpoint(db, keyboard.id, Side::kLeft, EndpointKind::kUsbHid, "SERIAL" + std::to_string(k), std::nullopt,
                "{}", 0);
    selected = keyboard.id;
  }
  SelectKeyboard(db, selected);
  // Every device handle resolves to the USB half with SERIAL2, which is the selected keyboard's
  // USB endpoint, so each keystroke should be attributed to it.
  ConnectedKeyboards keyboards(&db, [](DeviceHandle) { return UsbHalf("SERIAL2"); }, [] { return int64_t{0}; });

  const Keymap& keymap = testing::RecommendedKeymap();
  const PhysicalLayout& layout = testing::OstravalLayout();
  PracticeSetup setup;
  setup.keyboard_registered = true;
  setup.keymap = &keymap;
  setup.layout = &layout;
  PracticeEngine engine(setup, PracticeHooks{});
  // There are 200000 items, all expecting 'a', so the round lasts long and a correct key never
  // ends it early.
  std::vector<DrillItem> items(200000);
  for (DrillItem& item : items) {
    item.ch = L'a';
    item.label = L"a";
  }
  HostKeyboard host;
  // The host maps a key code to the character 32 above it, so 'A' (65) becomes 'a' (97), the
  // letter every item expects.
  host.chars_for_key = [](uint16_t vk, uint16_t, uint8_t, bool) { return std::wstring(1, static_cast<wchar_t>(vk + 32)); };
  KeyTranslator translator(host);
  int64_t now = 1000;
  engine.StartRoundOn(items, now, 0);
  size_t typed = 0;
  for (auto _ : state) {
    // When the items run out or the round stops, a new round starts with timing paused, so only
    // keystrokes are measured.
    if (typed >= items.size() || engine.state() != RoundState::kRunning) {
      state.PauseTiming();
      engine.ReturnToIdle();
      engine.StartRoundOn(items, now, 0);
      typed = 0;
      state.ResumeTiming();
    }
    const KeystrokeOwner owner = keyboards.Owner(7);
    if (!owner.counts) {
      state.SkipWithError("keystroke not counted");
      break;
    }
    now += 150;
    // The second call comes 40 ms later and differs in its third field; its result is dropped, and
    // only the first call's event is judged.
    const std::optional<KeyEvent> down = translator.Translate(7, RawKeystroke{0x1E, false, false, 'A', now});
    translator.Translate(7, RawKeystroke{0x1E, false, true, 'A', now + 40});
    // The endpoint passed to the engine follows the connection kind that the owner lookup found.
    if (down) engine.HandleKey(*down, owner.kind == EndpointKind::kBleHid ? kEndpointBle : kEndpointUsb, 0);
    ++typed;
  }
  // The database is closed before its folder is removed.
  opened.database.reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(AttributeTranslateAndJudge);

}  // namespace
}  // namespace fg

BENCHMARK_MAIN();
