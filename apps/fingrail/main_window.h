// The program's only top-level window: side bar with the page tabs, status band, the current page,
// and, when the database could not be opened, the database problem screen instead of the pages.
#ifndef FINGRAIL_APPS_FINGRAIL_MAIN_WINDOW_H_
#define FINGRAIL_APPS_FINGRAIL_MAIN_WINDOW_H_

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "apps/fingrail/database_problem_screen.h"
#include "apps/fingrail/device_scan_worker.h"
#include "apps/fingrail/keyboard_in_force.h"
#include "apps/fingrail/page_view.h"
#include "apps/fingrail/pages/analysis_view.h"
#include "apps/fingrail/pages/data_view.h"
#include "apps/fingrail/pages/fingers_view.h"
#include "apps/fingrail/pages/firmware_view.h"
#include "apps/fingrail/pages/jis_plan_view.h"
#include "apps/fingrail/pages/keyboards_view.h"
#include "apps/fingrail/pages/keymap_view.h"
#include "apps/fingrail/pages/practice_view.h"
#include "apps/fingrail/pages/prefs_view.h"
#include "apps/fingrail/pages/recovery_view.h"
#include "apps/fingrail/pages/today_view.h"
#include "apps/fingrail/status_band.h"
#include "apps/fingrail/ui/drawing.h"
#include "apps/fingrail/ui/file_dialogs.h"
#include "apps/fingrail/ui/text_renderer.h"
#include "devices/connected_keyboards.h"
#include "devices/device_snapshot.h"
#include "firmware/flashing/flash_flow.h"
#include "keyboard/key_routes.h"
#include "keyboard/key_translator.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "platform/text_ids.h"
#include "storage/database.h"

namespace fg {

inline constexpr wchar_t kMainWindowClass[] = L"FingrailMainWindow";

struct MainWindowOptions {
  Database* database = nullptr;  // borrowed; null only together with `problem`
  // The device scan; it gets the product names the keyboards are known by.
  std::function<DeviceSnapshot(const std::vector<std::string>&)> scan_devices;
  std::function<int64_t()> now_ms;
  bool scan_inline = false;
  std::string layout_json;
  std::string initial_keymap;
  std::string recommended_keymap;
  std::string outline_json;
  bool live_modifier_state = true;
  std::optional<DatabaseProblem> problem;
  std::wstring firmware_folder;
  std::wstring logs_folder;
  std::function<bool()> presence_override;
  // What a raw input device handle is; the real program asks Windows, tests and demo runs answer
  // themselves.
  std::function<RawInputDeviceInfo(DeviceHandle)> describe_raw_device;
  // The keyboard-type raw input devices present now, for the connection state.
  std::function<std::vector<DeviceHandle>()> list_raw_keyboards;
  // The practice texts; null: the process-wide corpus.
  const TextCorpus* corpus = nullptr;
  // The monotonic clock of rounds; empty: the performance counter.
  std::function<int64_t()> monotonic_ms;
  // The name of the active input method; empty: asked from Windows.
  std::function<std::string()> ime_name;
  // The file dialog that picks a keyboard's .keymap file; tests replace it. Empty: the real one.
  std::function<std::optional<std::wstring>(HWND)> choose_keymap_file;
  // The save dialog for exporting the JIS profile (jis-profile.json at first); tests replace it.
  // Empty: the real one, which asks before it replaces a file.
  std::function<std::optional<std::wstring>(HWND)> choose_profile_file;
  // The firmware page's choosers of a bundle folder and of one UF2 file; tests replace them.
  std::function<std::optional<std::wstring>(HWND)> choose_bundle_folder;
  std::function<std::optional<std::wstring>(HWND)> choose_uf2_file;
  // With inline scans the writer runs inline too, unless a test wants to see a write in progress.
  bool writer_on_thread = false;
  // The firmware writer and its last check of the drive; empty: the real ones.
  Uf2Writer firmware_writer;
  DriveVerifier verify_drive;
};

// Registers the window class; true also when it already exists.
bool RegisterMainWindowClass(HINSTANCE instance);

// The program's version, as the title bar and the release name show it.
std::wstring ProgramVersion();

class MainWindow {
 public:
  MainWindow() = default;
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  bool Create(HINSTANCE instance, MainWindowOptions options);
  HWND hwnd() const { return hwnd_; }

  void SwitchPage(int page);
  int current_page() const { return current_page_; }
  int settings_sub_page() const { return sub_page_; }
  // Which timers run now (1: scans and time-outs, 2: practice ticks).
  bool timer_running(int id) const { return id == 1 ? timer1_ : timer2_; }
  bool input_context_detached() const { return ime_detached_; }
  bool retry_requested() const { return retry_requested_; }
  bool move_failed_shown() const { return problem_screen_ && problem_screen_->move_failed(); }
  // Whether the built-in layout and keymap were read without error at creation.
  bool layout_and_keymap_parsed() const { return in_force_.layout().ok && in_force_.keymap().ok; }
  const PhysicalLayout& layout() const { return in_force_.layout(); }
  const Keymap& keymap() const { return in_force_.keymap(); }
  const std::string& keymap_hash() const { return in_force_.keymap_hash(); }
  // The number of the keymap in force among the selected keyboard's versions; 0 for none.
  int64_t keymap_version() const { return in_force_.keymap_version(); }
  // Which rounds may be compared with those typed now; empty without a keymap model and layout.
  const std::string& compat_fingerprint() const { return in_force_.compat_fingerprint(); }
  // What could not be read in the layout, outline and keymap, as the keymap page lists it.
  const std::vector<std::string>& keyboard_diagnostics() const { return in_force_.diagnostics(); }

  // Paints the whole client area into `dc`, as WM_PAINT does into its off-screen bitmap.
  void Render(HDC dc, const RECT& client);

  // Hit areas of the problem screen's buttons, valid after a paint (empty when not shown).
  RECT move_button() const { return problem_screen_ ? problem_screen_->move_button() : RECT{}; }
  RECT quit_button() const { return problem_screen_ ? problem_screen_->quit_button() : RECT{}; }
  RECT sub_page_tab(int i) const { return sub_tabs_[i]; }

  // A raw keystroke of a device as WM_INPUT delivers it; the translated key goes to the page in
  // front. Public so that tests can drive the window without a keyboard.
  void OnRawKeystroke(DeviceHandle device, const RawKeystroke& keystroke);

  // Scans for devices on a worker (or inline when asked); a request while one runs is dropped.
  void StartDeviceScan();
  bool scan_running() const { return scan_worker_ && scan_worker_->running(); }
  int snapshots_received() const { return snapshots_received_; }
  // Bits kPresenceWired and kPresenceBluetooth for the current keyboard's connections
  // (kPresenceOverride when a test's stand-in answers); 0 without a current keyboard.
  int KeyboardPresence();
  const StatusBandTexts& status_band() const { return status_band_; }

  // The last counted key the translator produced and the connection it came through, for tests
  // and for pages without their own handling.
  const std::optional<KeyEvent>& last_key_event() const { return last_key_event_; }
  EndpointKind last_key_kind() const { return last_key_kind_; }
  int counted_keys() const { return counted_keys_; }
  // Why the last key down on the practice page did not count ("数えない入力: …"); empty if it did.
  const std::wstring& ignored_input() const { return ignored_input_; }
  PracticeView* practice() { return practice_; }
  KeyboardsView* keyboards_page() { return keyboards_page_; }
  DataView* data_page() { return data_page_; }
  PrefsView* prefs_page() { return prefs_page_; }
  FingersView* fingers_page() { return fingers_page_; }
  FirmwareView* firmware_page() { return firmware_page_; }
  RecoveryView* recovery_page() { return recovery_page_; }
  TodayView* today() { return today_; }
  AnalysisView* analysis() { return analysis_; }
  JisPlanView* jis_plan() { return jis_plan_; }
  KeymapView* keymap_page() { return keymap_page_; }
  // The firmware writes in progress and queued; null without a database.
  FlashFlow* flash() { return flash_.get(); }
  // Registry rows, seen endpoints and return confirmations, as the keyboards page shows them.
  ConnectedKeyboards& keyboards() { return *keyboards_; }
  // Rereads the registry after registrations or the selection changed elsewhere.
  void RegistrationsChanged();

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

  void LoadKeyboard();
  // Reads the keymap in force for the selected keyboard again; what depends on it follows.
  void ReloadKeymap();
  void ReceiveSnapshot(std::unique_ptr<DeviceSnapshot> snapshot);
  // One log line per device the scans could not place, once a run.
  void LogUnknownDevices(const DeviceSnapshot& snapshot);
  void StopScanWorker();
  void AfterFlashStep();
  void ShowSettingsSubPage(int sub_page);
  void FlashKeystroke(DeviceHandle device, const std::optional<KeyEvent>& event);
  void OnRawInput(HRAWINPUT input);
  void CountKeystroke(DeviceHandle device, const RawKeystroke& keystroke);
  void ConfirmationKeystroke(DeviceHandle device, const RawKeystroke& keystroke);
  void ShowIgnored(const KeystrokeOwner& owner);
  void UpdateTimers();
  // Recomputes the band's texts; repaints only when they changed.
  void RefreshStatusBand();
  void EnterPracticeInput(bool entering);
  PageView* CurrentPage() const;
  void UpdateDpi(int dpi);
  void ColourTitleBar(bool active);
  void Paint();
  void PaintRegion(HDC target, const RECT& client, HRGN region);
  void LayoutPages(const RECT& client);
  void PaintPages(HDC dc, const RECT& client);
  void PaintSideBar(HDC dc, const RECT& client);
  void PaintSubPageTabs(HDC dc, const RECT& area);
  RECT PageArea(const RECT& client) const;
  int TabAt(POINT p) const;
  void OnClick(POINT p);

  HINSTANCE instance_ = nullptr;
  HWND hwnd_ = nullptr;
  MainWindowOptions options_;
  int dpi_ = 96;
  GdiObject font_;
  GdiObject field_brush_;  // the inside of the edit boxes
  int current_page_ = 0;
  int hovered_tab_ = -1;
  bool mouse_tracked_ = false;
  std::array<std::wstring, 6> tab_names_;
  StatusBandTexts status_band_;
  bool retry_requested_ = false;
  std::unique_ptr<DatabaseProblemScreen> problem_screen_;  // instead of the pages, when the database did not open
  KeyboardInForce in_force_;
  std::wstring keymap_source_label_;  // empty while a test's keymap is in force
  TextId keymap_notice_ = {};
  std::array<RECT, 5> sub_tabs_ = {};
  std::array<std::wstring, 5> sub_page_names_;
  int sub_page_ = 0;
  // Page objects by page number; the settings page shows its sub-pages instead.
  std::array<std::unique_ptr<PageView>, 6> pages_;
  TextRenderer renderer_;
  KeyTranslator translator_{HostKeyboard{}};
  std::unique_ptr<ConnectedKeyboards> keyboards_;
  PracticeView* practice_ = nullptr;  // owned by pages_
  TodayView* today_ = nullptr;        // owned by pages_
  AnalysisView* analysis_ = nullptr;  // owned by pages_
  JisPlanView* jis_plan_ = nullptr;   // shown by the keymap page in its plan mode
  std::unique_ptr<JisPlanView> jis_plan_page_;
  KeymapView* keymap_page_ = nullptr;  // owned by pages_
  // The settings sub-pages by number: keyboards, practice and display, fingers, data, recovery.
  std::array<std::unique_ptr<PageView>, 5> sub_pages_;
  KeyboardsView* keyboards_page_ = nullptr;  // owned by sub_pages_
  PrefsView* prefs_page_ = nullptr;
  FingersView* fingers_page_ = nullptr;
  DataView* data_page_ = nullptr;
  RecoveryView* recovery_page_ = nullptr;
  FirmwareView* firmware_page_ = nullptr;  // owned by pages_
  bool KeyboardsPageShown() const;
  // The settings sub-page in front that has a view of its own, if any; and keeping only it active.
  PageView* SettingsSubPage() const;
  void ActivateSettingsSubPage();
  std::unique_ptr<FlashFlow> flash_;
  std::optional<uint64_t> finished_job_;
  // The off-screen copy of the client area: a paint renders only the invalid rectangles into it.
  GdiObject back_bitmap_;
  HDC back_dc_ = nullptr;
  SIZE back_size_ = {};
  RECT laid_out_ = {};
  int laid_out_dpi_ = 0;
  RECT clip_ = {};  // the rectangle being repainted; empty: all of it
  std::optional<KeyEvent> last_key_event_;
  EndpointKind last_key_kind_ = EndpointKind::kUsbHid;
  int counted_keys_ = 0;
  std::wstring ignored_input_;
  int64_t scan_started_at_ = 0;
  bool timer1_ = false;
  bool timer2_ = false;
  bool ime_detached_ = false;
  HIMC saved_input_context_ = nullptr;
  std::unique_ptr<DeviceScanWorker> scan_worker_;  // made with the first scan, once the window exists
  int snapshots_received_ = 0;
  std::unique_ptr<DeviceSnapshot> last_snapshot_;  // what the last scan saw
  int64_t last_snapshot_started_at_ = 0;
  std::set<std::string> logged_unknown_devices_;
};

// Posted by the scan worker once its result waits in the window's scan slot.
inline constexpr UINT kMessageSnapshot = WM_APP + 1;
// Posted by the firmware writer once its result waits in the flow.
inline constexpr UINT kMessageWriteDone = WM_APP + 3;

// Shows the window maximised unless the launcher asked for another show state.
void ShowMainWindow(HWND hwnd);
// Runs the message loop until WM_QUIT; returns its code.
int PumpMessages();

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_MAIN_WINDOW_H_
