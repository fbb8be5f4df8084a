/*
 * The program's main window: it registers the class, creates the window, and builds every page
 * view around two shared objects, the keyboard in force (in_force_) and the connected keyboards
 * (keyboards_). WindowProc ties the HWND to this object on WM_NCCREATE and passes each message to
 * Handle. Handle routes raw keystrokes by page, drives the scan and practice timers, and feeds
 * device snapshots and keystrokes into the optional firmware flow (flash_). Painting goes through
 * a back-buffer DC, clipped to the invalidated region. When options_.problem is set, the window
 * shows only the database problem screen, and none of the pages, the flash flow or raw input are
 * set up.
 */
#include "apps/fingrail/main_window.h"

#include <dwmapi.h>
#include <imm.h>
#include <windowsx.h>

#include "apps/fingrail/host_keyboard.h"
#include "apps/fingrail/ime_name.h"
#include "apps/fingrail/keystroke_router.h"
#include "apps/fingrail/resource_text.h"
#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/palette.h"
#include "apps/fingrail/ui/tab_icons.h"
#include "firmware/win32/drive_access.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log_files.h"
#include "platform/utf.h"

namespace fg {
namespace {

// Attribute numbers of DwmSetWindowAttribute that older SDK headers lack.
constexpr DWORD kDwmBorderColour = 34;
constexpr DWORD kDwmCaptionColour = 35;
constexpr DWORD kDwmTextColour = 36;
constexpr DWORD kDwmDarkMode = 20;
constexpr DWORD kDwmDarkModeBefore20H1 = 19;

// Kept in side-bar order, so that index i names page i in tab_names_ and in TabAt.
constexpr TextId kTabTexts[6] = {kTextTodayTitle, kTextTabPractice, kTextTabAnalysis, kTextTabKeymap, kTextTabFirmware,
                                  kTextTabSettings};
// Kept in the order of sub_pages_ and of the command ids 1120 to 1124.
constexpr TextId kSubPageTexts[5] = {kTextSubPageKeyboards, kTextSubPagePracticeAndDisplay, kTextSubPageFingers,
                                     kTextSubPageData, kTextRecovery};
// The AppPage values as plain ints, used to index pages_ and to compare with current_page_.
constexpr int kTodayPage = static_cast<int>(AppPage::kToday);
constexpr int kPracticePage = static_cast<int>(AppPage::kPractice);
constexpr int kAnalysisPage = static_cast<int>(AppPage::kAnalysis);
constexpr int kKeymapPage = static_cast<int>(AppPage::kKeymap);
constexpr int kFirmwarePage = static_cast<int>(AppPage::kFirmware);
constexpr int kSettingsPage = static_cast<int>(AppPage::kSettings);
// Timer ids: UpdateTimers runs kScanTimer every 1000 ms for device scans and flash waits, and
// kPracticeTimer every 200 ms for the practice page.
constexpr UINT_PTR kScanTimer = 1;
constexpr UINT_PTR kPracticeTimer = 2;

// Sizes are given before scaling; every use passes them through Scale with the current dpi_.
constexpr int kSideBarWidth = 176;
constexpr int kStatusHeight = 24;
constexpr int kTabTop = 12;
constexpr int kTabHeight = 40;
constexpr int kIconSize = 18;

}  // namespace

// Returns true also when the class is already registered, so registering a second time in one
// process still succeeds.
bool RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &MainWindow::WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kMainWindowClass;
  if (RegisterClassExW(&wc)) return true;
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Stops the scan worker first. The user-data pointer is then cleared before DestroyWindow, so any
// messages sent during destruction reach DefWindowProcW through WindowProc instead of this
// half-destroyed object.
MainWindow::~MainWindow() {
  StopScanWorker();
  if (back_dc_) DeleteDC(back_dc_);
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

// Builds the window and its pages. Returns false only when CreateWindowExW fails. The keyboard
// data (keyboards_, in_force_) is set up before the window exists, and the pages are set up after
// it, because they need hwnd_ as their owner. Nothing is built past the window itself in problem
// mode.
bool MainWindow::Create(HINSTANCE instance, MainWindowOptions options) {
  instance_ = instance;
  options_ = std::move(options);
  // Fills in the default clock and input-method functions, so later code can call
  // options_.now_ms() and the others without checking for empty functions.
  if (!options_.now_ms) options_.now_ms = [] { return WallClockMs(); };
  if (!options_.monotonic_ms) options_.monotonic_ms = [] { return MonotonicMs(); };
  if (!options_.ime_name) options_.ime_name = [] { return ActiveInputMethodName(); };
  for (int i = 0; i < 6; ++i) tab_names_[i] = LoadText(instance_, kTabTexts[i]);
  for (int i = 0; i < 5; ++i) sub_page_names_[i] = LoadText(instance_, kSubPageTexts[i]);
  translator_ = KeyTranslator(WindowsHostKeyboard(options_.live_modifier_state));
  keyboards_ = std::make_unique<ConnectedKeyboards>(options_.database, options_.describe_raw_device, options_.now_ms);
  // In problem mode LoadKeyboard is not called, and the problem screen alone takes clicks and
  // paints.
  if (options_.problem) {
    problem_screen_ = std::make_unique<DatabaseProblemScreen>(*options_.problem, instance_);
  } else {
    LoadKeyboard();
  }

  // The system DPI sizes the first window, since the window's own DPI is only known once it
  // exists; WM_CREATE then switches to GetDpiForWindow.
  const int system_dpi = static_cast<int>(GetDpiForSystem());
  const std::wstring title = LoadText(instance_, kTextProgramName) + L" " + ProgramVersion();
  // Passing `this` as the create parameter lets WindowProc set hwnd_ during WM_NCCREATE, so hwnd_
  // is already valid when this call returns.
  HWND hwnd = CreateWindowExW(WS_EX_LEFT, kMainWindowClass, title.c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              Scale(1280, system_dpi), Scale(800, system_dpi), nullptr, nullptr, instance_, this);
  if (hwnd == nullptr) return false;
  // From here on, the pages keep pointers into in_force_ and renderer_, plus lambdas that capture
  // `this`. They are owned by pages_, sub_pages_ and jis_plan_page_, which are members, so none of
  // them outlive the window object.
  if (!options_.problem) {
    PracticeContext context;
    context.keymap = &in_force_.keymap();
    context.layout = &in_force_.layout();
    context.corpus = options_.corpus ? options_.corpus : &TextCorpus::Get();
    context.renderer = &renderer_;
    context.keymap_hash = in_force_.keymap_hash();
    context.compat_fingerprint = in_force_.compat_fingerprint();
    context.selected_keyboard = [this] { return keyboards_->selected(); };
    context.monotonic_ms = options_.monotonic_ms;
    context.keyboard_connected = [this] { return KeyboardPresence() != 0; };
    context.caps_lock_on = [] { return (GetKeyState(VK_CAPITAL) & 1) != 0; };
    context.forget_key_state = [this] { translator_.ForgetKeyState(); };
    context.open_keyboard_settings = [this] { SwitchPage(kSettingsPage); };
    // Switches to the keymap page first, then asks that page to show the plan.
    context.open_jis_plan = [this] {
      SwitchPage(kKeymapPage);
      if (keymap_page_) keymap_page_->ShowPlan();
    };
    context.ime_name = options_.ime_name;
    auto practice = std::make_unique<PracticeView>(instance_, options_.database, options_.now_ms, std::move(context));
    practice->set_owner(hwnd_);
    practice->changed = [this] { RefreshStatusBand(); };
    practice_ = practice.get();
    pages_[kPracticePage] = std::move(practice);
    // The today view's keyboard is nullopt while no keyboard is selected or the layout failed to
    // read; the analysis view below uses the same rule.
    auto today = std::make_unique<TodayView>(instance_, options_.database, options_.now_ms,
                                             [this]() -> std::optional<InsightKeyboard> {
                                               if (!keyboards_->selected() || !in_force_.layout().ok) return std::nullopt;
                                               return InsightKeyboard{keyboards_->selected()->logical_keyboard_id,
                                                                      in_force_.compat_fingerprint(), &in_force_.keymap(), &in_force_.layout()};
                                             });
    today->set_owner(hwnd_);
    // sub_page_ is set before SwitchPage, so the sub-page activation inside SwitchPage picks the
    // keyboards sub-page.
    today->open_registration = [this] {
      sub_page_ = 0;
      SwitchPage(kSettingsPage);
    };
    today->start_round = [this](int32_t stage, PracticeFilter filter, int32_t minutes, const std::string& topic) {
      SwitchPage(kPracticePage);
      if (practice_) practice_->StartTimed(stage, filter, minutes, topic);
    };
    AnalysisContext analysis_context;
    analysis_context.keyboard = [this]() -> std::optional<InsightKeyboard> {
      if (!keyboards_->selected() || !in_force_.layout().ok) return std::nullopt;
      return InsightKeyboard{keyboards_->selected()->logical_keyboard_id, in_force_.compat_fingerprint(), &in_force_.keymap(), &in_force_.layout()};
    };
    analysis_context.keyboard_label = [this] {
      return keyboards_->selected() ? keyboards_->selected()->user_label : std::string();
    };
    analysis_context.renderer = &renderer_;
    auto analysis = std::make_unique<AnalysisView>(instance_, options_.database, options_.now_ms,
                                                   std::move(analysis_context));
    analysis->set_owner(hwnd_);
    // Rounds started from analysis pass 0 as the minutes, where today's rounds pass the minutes
    // chosen there.
    analysis->start = [this](int32_t stage, PracticeFilter filter) {
      SwitchPage(kPracticePage);
      if (practice_) practice_->StartTimed(stage, filter, 0);
    };
    analysis_ = analysis.get();
    pages_[kAnalysisPage] = std::move(analysis);
    // The plan view is not put into pages_. It is reached through the keymap page
    // (keymap_context.plan), and the loops over pages_ and sub_pages_ never activate or lay it
    // out.
    JisPlanContext jis;
    jis.keymap = &in_force_.keymap();
    jis.layout = &in_force_.layout();
    jis.target = [this] {
      JisPlanTarget target;
      target.db = options_.database;
      if (keyboards_->selected()) target.keyboard_id = keyboards_->selected()->logical_keyboard_id;
      target.keymap_hash = in_force_.keymap_hash();
      target.own_keymap_read = in_force_.keymap().ok;
      return target;
    };
    jis.choose_file = options_.choose_profile_file ? options_.choose_profile_file : ChooseProfileFileWithDialog;
    auto plan = std::make_unique<JisPlanView>(instance_, options_.database, options_.now_ms, std::move(jis));
    plan->set_owner(hwnd_);
    // A changed profile reloads the keymap, which resets the pages that show it.
    plan->profile_changed = [this] { ReloadKeymap(); };
    jis_plan_ = plan.get();
    jis_plan_page_ = std::move(plan);
    KeymapPageContext keymap_context;
    keymap_context.keymap = &in_force_.keymap();
    keymap_context.layout = &in_force_.layout();
    keymap_context.diagnostics = &in_force_.diagnostics();
    // The keymap page reads these two strings through pointers, so the new texts that ReloadKeymap
    // writes into them show without any call to the page.
    keymap_context.source_label = &keymap_source_label_;
    keymap_context.notice = &keymap_notice_;
    keymap_context.renderer = &renderer_;
    keymap_context.plan = jis_plan_;
    auto keymap_page = std::make_unique<KeymapView>(instance_, options_.database, options_.now_ms, keymap_context);
    keymap_page->set_owner(hwnd_);
    keymap_page_ = keymap_page.get();
    pages_[kKeymapPage] = std::move(keymap_page);
    today_ = today.get();
    pages_[kTodayPage] = std::move(today);
    // SwitchPage ignores a switch to the page already current, so the starting today page would
    // otherwise never be made active.
    if (current_page_ == kTodayPage) today_->SetActive(true);
    auto keyboards_page = std::make_unique<KeyboardsView>(instance_, options_.database, options_.now_ms, *keyboards_);
    keyboards_page->registrations_changed = [this] { RegistrationsChanged(); };
    keyboards_page_ = keyboards_page.get();
    sub_pages_[0] = std::move(keyboards_page);
    // The preferences view gets the selected keyboard's id, or an empty string when no keyboard is
    // selected.
    auto prefs_page = std::make_unique<PrefsView>(instance_, options_.database, options_.now_ms, [this] {
      return keyboards_->selected() ? keyboards_->selected()->logical_keyboard_id : std::string();
    });
    prefs_page_ = prefs_page.get();
    sub_pages_[1] = std::move(prefs_page);
    FingersPageContext fingers_context;
    fingers_context.layout = &in_force_.layout();
    fingers_context.keymap = &in_force_.keymap();
    fingers_context.renderer = &renderer_;
    fingers_context.keymap_hash = &in_force_.keymap_hash();
    fingers_context.selected_keyboard = [this] { return keyboards_->selected(); };
    auto fingers_page = std::make_unique<FingersView>(instance_, options_.database, options_.now_ms, fingers_context);
    // A change of fingers reloads registrations and the keymap, just as a change of registrations
    // does.
    fingers_page->fingers_changed = [this] { RegistrationsChanged(); };
    fingers_page_ = fingers_page.get();
    sub_pages_[2] = std::move(fingers_page);
    auto data_page = std::make_unique<DataView>(instance_, options_.database, options_.now_ms);
    data_page_ = data_page.get();
    sub_pages_[3] = std::move(data_page);
    // Gives each sub-page its owner, and a status-band refresh as its changed handler unless the
    // page already set one. The recovery page is created after this loop, so it gets both
    // explicitly further down.
    for (auto& sub : sub_pages_) {
      if (!sub) continue;
      sub->set_owner(hwnd_);
      if (!sub->changed) sub->changed = [this] { RefreshStatusBand(); };
    }
    keyboards_page_->choose_keymap_file =
        options_.choose_keymap_file ? options_.choose_keymap_file : ChooseKeymapFileWithDialog;
    // The flash flow exists only with a database. Without one, flash_ stays null, the firmware
    // page gets a null flow, and every flash_ check below falls through.
    if (options_.database) {
      // Empty folders default to "firmware" and "logs" under the program folder; the same values
      // then go to the flow, the firmware page and the recovery page.
      if (options_.firmware_folder.empty()) options_.firmware_folder = ProgramFolder() + L"firmware";
      if (options_.logs_folder.empty()) options_.logs_folder = ProgramFolder() + L"logs";
      FlashFlowOptions flow;
      flow.db = options_.database;
      flow.firmware_folder = options_.firmware_folder;
      flow.logs_folder = options_.logs_folder;
      flow.now_ms = options_.now_ms;
      flow.texts = RawTextLookup(instance_);
      flow.writer = options_.firmware_writer ? options_.firmware_writer : Uf2Writer(&WriteUf2ToDrive);
      flow.verify_drive = options_.verify_drive ? options_.verify_drive : DriveVerifier(&VerifyBootloaderDrive);
      // The message carries no pointer: the result waits in the flow.
      flow.notify = [hwnd] { PostMessageW(hwnd, kMessageWriteDone, 0, 0); };
      // The flow runs synchronously only when device scans run inline and the writer was not asked
      // to run on a thread.
      flow.synchronous = options_.scan_inline && !options_.writer_on_thread;
      // A write the recovery page handed over completes its step when it is written.
      flow.on_job_end = [this](const JobEnd& end) {
        if (recovery_page_) recovery_page_->OnJobEnd(end);
        if (firmware_page_) firmware_page_->OnJobEnd();
        RefreshStatusBand();
      };
      flash_ = std::make_unique<FlashFlow>(std::move(flow));
    }
    FirmwarePageContext firmware;
    firmware.flow = flash_.get();
    firmware.firmware_folder = options_.firmware_folder;
    firmware.logs_folder = options_.logs_folder;
    firmware.choose_folder = options_.choose_bundle_folder ? options_.choose_bundle_folder : ChooseFolderWithDialog;
    firmware.choose_uf2 = options_.choose_uf2_file ? options_.choose_uf2_file : ChooseUf2FileWithDialog;
    firmware.show_registration = [this] { ShowSettingsSubPage(0); };
    // A half already in its bootloader when the wait begins is taken at once.
    firmware.waiting_began = [this] {
      // Nothing happens until at least one snapshot has arrived; otherwise the last one is
      // replayed with the time its scan started.
      if (!flash_ || !last_snapshot_) return;
      flash_->OnSnapshot(*last_snapshot_, last_snapshot_started_at_);
      AfterFlashStep();
    };
    auto firmware_page = std::make_unique<FirmwareView>(instance_, options_.database, options_.now_ms, firmware);
    firmware_page->set_owner(hwnd_);
    firmware_page->changed = [this] {
      UpdateTimers();
      RefreshStatusBand();
    };
    firmware_page_ = firmware_page.get();
    pages_[kFirmwarePage] = std::move(firmware_page);
    RecoveryPageContext recovery;
    recovery.firmware_folder = options_.firmware_folder;
    recovery.show_firmware = [this] { SwitchPage(kFirmwarePage); };
    // Switches to the firmware page if needed, then starts the single job, and updates the timers
    // so the scan timer runs while the flow waits.
    recovery.write_job = [this](const WriteJob& job) {
      if (current_page_ != kFirmwarePage) SwitchPage(kFirmwarePage);
      firmware_page_->StartJobs({job});
      UpdateTimers();
      InvalidateRect(hwnd_, nullptr, FALSE);
    };
    auto recovery_page = std::make_unique<RecoveryView>(instance_, options_.database, options_.now_ms, recovery);
    recovery_page->set_owner(hwnd_);
    recovery_page->changed = [this] { RefreshStatusBand(); };
    recovery_page_ = recovery_page.get();
    sub_pages_[4] = std::move(recovery_page);
    // Keystrokes arrive only while the window is in front: no RIDEV_INPUTSINK.
    RAWINPUTDEVICE keyboard = {1, 6, RIDEV_DEVNOTIFY, hwnd};
    // Usage page 1, usage 6 is the HID generic-desktop keyboard. RIDEV_DEVNOTIFY makes device
    // arrivals and removals come in as WM_INPUT_DEVICE_CHANGE.
    RegisterRawInputDevices(&keyboard, 1, sizeof keyboard);
    UpdateTimers();
    RefreshStatusBand();
  }
  return true;
}

// Returns 0 when no keyboard is selected. An override, when given, yields kPresenceOverride or 0.
// Otherwise the result comes from Connections over the listed raw keyboards, or over an empty list
// when there is no lister.
int MainWindow::KeyboardPresence() {
  if (!keyboards_->selected()) return 0;
  if (options_.presence_override) return options_.presence_override() ? kPresenceOverride : 0;
  return keyboards_->Connections(options_.list_raw_keyboards ? options_.list_raw_keyboards()
                                                             : std::vector<DeviceHandle>());
}

// The keyboards are reloaded before the keymap, because ReloadKeymap picks its keymap from
// keyboards_->selected().
void MainWindow::RegistrationsChanged() {
  keyboards_->Reload();
  ReloadKeymap();
  // A page in the background reads everything again when it is shown.
  if (practice_ && practice_->active()) practice_->Reload();
  RefreshStatusBand();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Builds the status band from the selected keyboard, its presence and the keymap versions. It
// repaints only when the composed texts differ from the ones shown; this is called on every scan
// tick, so an unchanged band costs no paint.
void MainWindow::RefreshStatusBand() {
  if (options_.problem) return;
  StatusBandInputs in;
  const TextLookup text = RawTextLookup(instance_);
  in.keyboard_text = KeyboardBandText(keyboards_->selected(), keyboards_->keyboards().size(), text);
  in.has_keyboard = keyboards_->selected().has_value();
  in.presence = KeyboardPresence();
  in.keymap_version = in_force_.keymap_version();
  in.jis_confirmed = in_force_.jis_version() > 0;
  const StatusBandTexts band = ComposeStatusBand(in, text);
  if (band == status_band_) return;
  status_band_ = band;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no pointer and go to
// DefWindowProcW.
LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<MainWindow*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  // WM_NCDESTROY is the window's last message. Clearing the binding and hwnd_ here keeps the
  // destructor from calling DestroyWindow on a window that is already gone.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return self->Handle(message, wparam, lparam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      // The brush is kept for WM_CTLCOLOREDIT, and the window's own DPI replaces the system DPI
      // used to size it.
      field_brush_.reset(CreateSolidBrush(palette::kFieldFace));
      UpdateDpi(static_cast<int>(GetDpiForWindow(hwnd_)));
      ColourTitleBar(true);
      return 0;
    case WM_DESTROY:
      // A round still running is stored as stopped while the database is still open, and a write
      // in progress is waited for and recorded.
      if (practice_) practice_->Leave();
      if (flash_) flash_->Shutdown();
      StopScanWorker();
      KillTimer(hwnd_, kScanTimer);
      KillTimer(hwnd_, kPracticeTimer);
      timer1_ = timer2_ = false;
      EnterPracticeInput(false);
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATE:
      ColourTitleBar(LOWORD(wparam) != WA_INACTIVE);
      if (LOWORD(wparam) == WA_INACTIVE) {
        // Without RIDEV_INPUTSINK, key-ups that happen while another window is in front never
        // arrive, so held modifiers are forgotten on deactivation.
        translator_.ForgetKeyState();
        if (practice_ && current_page_ == kPracticePage) practice_->Deactivated();
      }
      return 0;
    case WM_TIMER:
      if (wparam == kPracticeTimer && practice_ && current_page_ == kPracticePage) practice_->Tick();
      // Each 1 s scan tick starts a device scan, advances a waiting flash flow, lets keyboards_
      // age its state, and refreshes the band.
      if (wparam == kScanTimer) {
        StartDeviceScan();
        if (flash_ && flash_->wants_timer()) {
          flash_->OnTick();
          AfterFlashStep();
        }
        if (keyboards_->OnTick()) InvalidateRect(hwnd_, nullptr, FALSE);
        RefreshStatusBand();
      }
      return 0;
    // The worker posts this message when a scan is done; Take may return nothing, and then the
    // message is dropped.
    case kMessageSnapshot:
      if (scan_worker_) {
        if (std::unique_ptr<DeviceSnapshot> snapshot = scan_worker_->Take()) ReceiveSnapshot(std::move(snapshot));
      }
      return 0;
    // The message carries no data: the flow already holds the writer's result and reads it in
    // OnWriterFinished.
    case kMessageWriteDone:
      if (flash_) {
        flash_->OnWriterFinished();
        AfterFlashStep();
      }
      return 0;
    case WM_INPUT:
      OnRawInput(reinterpret_cast<HRAWINPUT>(lparam));
      // Per the raw-input API, WM_INPUT still goes to DefWindowProcW after it is handled, so the
      // system can clean up the input.
      return DefWindowProcW(hwnd_, message, wparam, lparam);
    case WM_INPUT_DEVICE_CHANGE:
      // A keyboard that went away must not leave its modifiers held.
      if (wparam == GIDC_REMOVAL) {
        // For this message, lparam holds the device handle, which both the translator and
        // keyboards_ drop.
        translator_.ForgetDevice(static_cast<DeviceHandle>(lparam));
        keyboards_->ForgetDevice(static_cast<DeviceHandle>(lparam));
      }
      RefreshStatusBand();
      return 0;
    case WM_KEYDOWN:
      // Only the practice page takes WM_KEYDOWN, and only the keys its OnKeyDown reports as
      // handled; all others go to the default handling.
      if (current_page_ == kPracticePage && practice_ && practice_->OnKeyDown(static_cast<UINT>(wparam))) return 0;
      return DefWindowProcW(hwnd_, message, wparam, lparam);
    case WM_INPUTLANGCHANGE:
      if (current_page_ == kPracticePage && practice_) practice_->InputLanguageChanged();
      return DefWindowProcW(hwnd_, message, wparam, lparam);
    case WM_SIZE:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      // Alt must not open the system menu while practising, but Alt+F4 still closes the window.
      if (current_page_ == kPracticePage && !(message == WM_SYSKEYDOWN && wparam == VK_F4)) return 0;
      return DefWindowProcW(hwnd_, message, wparam, lparam);
    case WM_CTLCOLOREDIT: {
      // The edit boxes in the window's dark colours.
      const HDC edit = reinterpret_cast<HDC>(wparam);
      SetTextColor(edit, palette::kPrimaryText);
      SetBkColor(edit, palette::kFieldFace);
      return reinterpret_cast<LRESULT>(field_brush_.get());
    }
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Returning 1 skips the erase, because Paint covers every invalidated pixel from the back
      // buffer, and erasing first would flicker.
      return 1;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = Scale(960, dpi_);
      info->ptMinTrackSize.y = Scale(600, dpi_);
      return 0;
    }
    case WM_DPICHANGED: {
      // HIWORD holds the new DPI. Moving to the suggested rectangle changes the page area, and
      // together with the new dpi_ this makes LayoutPages lay the pages out again.
      UpdateDpi(HIWORD(wparam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOACTIVATE | SWP_NOZORDER);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      // TrackMouseEvent is asked for once each time the mouse enters, so that WM_MOUSELEAVE
      // arrives and clears the hovered tab.
      if (!mouse_tracked_) {
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd_, 0};
        mouse_tracked_ = TrackMouseEvent(&track) != 0;
      }
      const int tab = options_.problem ? -1 : TabAt({GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      if (tab != hovered_tab_) {
        hovered_tab_ = tab;
        InvalidateRect(hwnd_, nullptr, FALSE);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      mouse_tracked_ = false;
      if (hovered_tab_ != -1) {
        hovered_tab_ = -1;
        InvalidateRect(hwnd_, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONDOWN:
      OnClick({GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return 0;
    case WM_MOUSEWHEEL:
      // The wheel goes to the shown settings sub-page when the settings page is current, otherwise
      // to the current page if it has one.
      if (PageView* sub = SettingsSubPage()) {
        sub->OnWheel(GET_WHEEL_DELTA_WPARAM(wparam), wparam, lparam);
      } else if (PageView* page = CurrentPage()) {
        page->OnWheel(GET_WHEEL_DELTA_WPARAM(wparam), wparam, lparam);
      }
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == kLookupFieldId && HIWORD(wparam) == EN_CHANGE && keymap_page_) {
        keymap_page_->OnLookupChanged();
        return 0;
      }
      // Command ids map onto pages: 1101 to 1105 give pages 1 to 5 (1103 gives the keymap page),
      // 1106 gives the today page 0, and 1120 to 1124 give settings sub-pages 0 to 4.
      if (id >= 1101 && id <= 1105) SwitchPage(id - 1100);
      if (id == 1106) SwitchPage(0);
      if (id >= 1120 && id <= 1124) {
        SwitchPage(kSettingsPage);
        // SwitchPage has already activated the previous sub-page, or returned early if settings
        // was current, so the new sub_page_ is activated explicitly.
        sub_page_ = id - 1120;
        ActivateSettingsSubPage();
        InvalidateRect(hwnd_, nullptr, FALSE);
      }
      return 0;
    }
    default:
      return DefWindowProcW(hwnd_, message, wparam, lparam);
  }
}

// Reads the base layout and its outline, from the option texts or, when those are empty, from the
// embedded resources. Read errors are collected as diagnostics tagged with the file name.
// Everything is then handed to in_force_, and ReloadKeymap picks the keymap for the selected
// keyboard.
void MainWindow::LoadKeyboard() {
  const auto text_or_resource = [&](const std::string& text, int id) {
    return text.empty() ? LoadResourceText(instance_, id) : text;
  };
  KeyboardInForce::Sources sources;
  std::string error;
  sources.base_layout = ReadLayoutJson(text_or_resource(options_.layout_json, kResourceLayout), &error);
  if (!sources.base_layout.ok) sources.layout_diagnostics.push_back("ostraval.json: " + error);
  // An outline text of "-" skips the outline, and the outline is only read onto a base layout that
  // read correctly.
  if (options_.outline_json != "-" && sources.base_layout.ok &&
      !ReadOutlineJson(sources.base_layout, text_or_resource(options_.outline_json, kResourceOutline), &error)) {
    sources.layout_diagnostics.push_back("ostraval-outline.json: " + error);
  }
  sources.recommended_keymap = text_or_resource(options_.recommended_keymap, kResourceRecommendedKeymap);
  sources.fixed_keymap = options_.initial_keymap;
  sources.db = options_.database;
  sources.now_ms = options_.now_ms;
  in_force_.Load(std::move(sources));
  ReloadKeymap();
}

// Asks in_force_ to reload for the selected keyboard, then rebuilds the source label. The label is
// the resource text with the argument filled in, or the bare argument when the text id is 0, and
// it is wrapped in the versioned form when the version is above 0, so version 3 gives
// kTextVersionedSource with the label and "3". Pages are reset only when the reload reports a
// change.
void MainWindow::ReloadKeymap() {
  const KeyboardInForce::Change change = in_force_.Reload(keyboards_ ? keyboards_->selected() : std::nullopt);
  const std::wstring argument = Utf8ToWide(in_force_.source_label_argument());
  keymap_source_label_ =
      in_force_.source_label_text() != 0 ? LoadText(instance_, in_force_.source_label_text(), argument) : argument;
  if (in_force_.keymap_version() > 0) {
    keymap_source_label_ =
        LoadText(instance_, kTextVersionedSource, keymap_source_label_, std::to_wstring(in_force_.keymap_version()));
  }
  keymap_notice_ = in_force_.notice_text();
  if (!change.any) return;
  // Pages that hold on to the keymap's identity or show it start over with the new one.
  if (practice_) {
    practice_->SetKeymapIdentity(in_force_.keymap_hash(), in_force_.compat_fingerprint());
    // Only an active practice page reloads now; a background one reloads when it is shown.
    if (practice_->active()) practice_->Reload();
  }
  // The keymap page starts over only when the keymap itself changed, not for other parts of the
  // change.
  if (keymap_page_ && change.keymap) keymap_page_->Reset();
}

void MainWindow::UpdateDpi(int dpi) {
  // A DPI of 0 or below falls back to 96. The UI font is made again at the new DPI.
  dpi_ = dpi > 0 ? dpi : 96;
  font_.reset(CreateUiFont(11, dpi_));
}

// Tries the caption-colour attribute first; if that succeeds, the text and border colours are set
// too, with dimmer text when the window is inactive. If it fails, the dark-mode attribute is set,
// and then its older attribute number if that also fails.
void MainWindow::ColourTitleBar(bool active) {
  const COLORREF caption = 0x3C3C3C;
  if (SUCCEEDED(DwmSetWindowAttribute(hwnd_, kDwmCaptionColour, &caption, sizeof caption))) {
    const COLORREF text = active ? 0xCCCCCC : 0x939393;
    const COLORREF border = 0x333333;
    DwmSetWindowAttribute(hwnd_, kDwmTextColour, &text, sizeof text);
    DwmSetWindowAttribute(hwnd_, kDwmBorderColour, &border, sizeof border);
    return;
  }
  const BOOL dark = TRUE;
  if (FAILED(DwmSetWindowAttribute(hwnd_, kDwmDarkMode, &dark, sizeof dark))) {
    DwmSetWindowAttribute(hwnd_, kDwmDarkModeBefore20H1, &dark, sizeof dark);
  }
}

// Ignores pages outside 0 to 5 and a switch to the current page, so calling this again does not
// re-activate anything. Activating sub-pages here also deactivates them when leaving settings,
// because SettingsSubPage returns null then. The input method is given back when leaving practice
// and detached, with focus taken, when entering it, so that WM_KEYDOWN reaches this window.
// Settings starts a scan at once instead of waiting for the first tick.
void MainWindow::SwitchPage(int page) {
  if (page < 0 || page > 5 || page == current_page_) return;
  const bool leaving_practice = current_page_ == kPracticePage;
  current_page_ = page;
  for (int i = 0; i < 6; ++i) {
    if (pages_[i]) pages_[i]->SetActive(i == page);
  }
  ActivateSettingsSubPage();
  if (leaving_practice) EnterPracticeInput(false);
  if (page == kPracticePage) {
    if (hwnd_) SetFocus(hwnd_);
    EnterPracticeInput(true);
  }
  if (page == kSettingsPage) StartDeviceScan();
  UpdateTimers();
  RefreshStatusBand();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Does nothing without a scan function or a window. Inline scans run synchronously and are
// received at once. Otherwise the worker is created on first use and posts kMessageSnapshot when
// its scan ends.
void MainWindow::StartDeviceScan() {
  if (!options_.scan_devices || hwnd_ == nullptr) return;
  const std::vector<std::string> names = keyboards_->known_product_names();
  if (options_.scan_inline) {
    scan_started_at_ = options_.now_ms();
    ReceiveSnapshot(std::make_unique<DeviceSnapshot>(options_.scan_devices(names)));
    return;
  }
  if (!scan_worker_) scan_worker_ = std::make_unique<DeviceScanWorker>(options_.scan_devices, hwnd_, kMessageSnapshot);
  const int64_t started_at = options_.now_ms();
  // The start time is recorded only when Start accepts, so a refused start leaves scan_started_at_
  // at the previous scan's start.
  if (scan_worker_->Start(names)) scan_started_at_ = started_at;
}

// Logs each unknown device once per run: the set rejects duplicates, and nothing is logged without
// a logs folder.
void MainWindow::LogUnknownDevices(const DeviceSnapshot& snapshot) {
  for (const std::string& device : snapshot.unknown_devices) {
    if (options_.logs_folder.empty() || !logged_unknown_devices_.insert(device).second) continue;
    // A line the log did not take is tried again after the next scan.
    if (!AppendLogLine(options_.logs_folder, options_.now_ms(), LoadText(instance_, kTextUnknownDevice, Utf8ToWide(device)))) {
      logged_unknown_devices_.erase(device);
    }
  }
}

// Passes the snapshot to keyboards_, the keyboards page and a waiting flash flow, each with the
// time its scan started. It is then kept as last_snapshot_, so that a wait that begins later can
// use it.
void MainWindow::ReceiveSnapshot(std::unique_ptr<DeviceSnapshot> snapshot) {
  ++snapshots_received_;
  LogUnknownDevices(*snapshot);
  if (keyboards_->OnSnapshot(*snapshot, scan_started_at_)) InvalidateRect(hwnd_, nullptr, FALSE);
  if (keyboards_page_) {
    keyboards_page_->OnSnapshot();
    if (KeyboardsPageShown()) InvalidateRect(hwnd_, nullptr, FALSE);
  }
  // A write's wait goes on whatever page is in front.
  if (flash_ && flash_->wants_timer()) {
    flash_->OnSnapshot(*snapshot, scan_started_at_);
    AfterFlashStep();
  }
  last_snapshot_ = std::move(snapshot);
  last_snapshot_started_at_ = scan_started_at_;
  UpdateTimers();
  RefreshStatusBand();
}

// The side is known only when the key translated and a route finder exists. A device that is not
// registered is passed on as having no keyboard id.
void MainWindow::FlashKeystroke(DeviceHandle device, const std::optional<KeyEvent>& event) {
  // A right half that was written confirms its return by a key through its left half.
  if (!flash_ || !flash_->wants_timer()) return;
  const std::optional<Side> side =
      event && in_force_.route_finder() ? KeySide(*in_force_.route_finder(), in_force_.layout(), *event)
                                      : std::optional<Side>();
  const std::optional<RegisteredDevice> owner = keyboards_->Registered(device);
  flash_->OnKeystroke(owner ? std::optional<int64_t>(owner->keyboard_id) : std::nullopt, side);
  AfterFlashStep();
}

void MainWindow::ShowSettingsSubPage(int sub_page) {
  SwitchPage(kSettingsPage);
  sub_page_ = sub_page;
  ActivateSettingsSubPage();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// last_finish stays set after its job ends, so finished_job_ makes the registration reload run
// once per finished job, not on every later step.
void MainWindow::AfterFlashStep() {
  // The job view shows every step and counts down its waits.
  if (current_page_ == kFirmwarePage && hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
  // A finished write may have confirmed a half's return: attribution and pages read it anew.
  const std::optional<FinishReport>& finish = flash_->last_finish();
  if (finish && finished_job_ != finish->job_id) {
    finished_job_ = finish->job_id;
    RegistrationsChanged();
  }
  UpdateTimers();
}

void MainWindow::StopScanWorker() {
  if (scan_worker_) scan_worker_->Stop();
}

// Does nothing when the state is already as asked, so a call to enter twice cannot overwrite the
// saved context with null. Detaching returns the previous context, which is restored on leaving.
void MainWindow::EnterPracticeInput(bool entering) {
  if (hwnd_ == nullptr || entering == ime_detached_) return;
  if (entering) {
    // The input method must not swallow practice keystrokes; it comes back when the page is left.
    saved_input_context_ = ImmAssociateContext(hwnd_, nullptr);
  } else {
    ImmAssociateContext(hwnd_, saved_input_context_);
    saved_input_context_ = nullptr;
  }
  ime_detached_ = entering;
}

// The scan timer runs while settings is current or the flow wants ticks, and the practice timer
// runs while practice is current. SetTimer and KillTimer are called only when the wanted state
// differs from the flags.
void MainWindow::UpdateTimers() {
  if (hwnd_ == nullptr) return;
  const bool want1 = current_page_ == kSettingsPage || (flash_ && flash_->wants_timer());
  const bool want2 = current_page_ == kPracticePage;
  if (want1 != timer1_) {
    if (want1) {
      SetTimer(hwnd_, kScanTimer, 1000, nullptr);
    } else {
      KillTimer(hwnd_, kScanTimer);
    }
    timer1_ = want1;
  }
  if (want2 != timer2_) {
    if (want2) {
      SetTimer(hwnd_, kPracticeTimer, 200, nullptr);
    } else {
      KillTimer(hwnd_, kPracticeTimer);
    }
    timer2_ = want2;
  }
}

// May return null: in problem mode no page exists, and Create fills no pages_ entry for the
// settings index, whose content comes from sub_pages_.
PageView* MainWindow::CurrentPage() const { return pages_[current_page_].get(); }

// size goes in as the buffer size and comes back as the record size. Input with no device handle,
// such as synthesized input, is dropped.
void MainWindow::OnRawInput(HRAWINPUT input) {
  RAWINPUT record;
  UINT size = sizeof record;
  const UINT got = GetRawInputData(input, RID_INPUT, &record, &size, sizeof(RAWINPUTHEADER));
  // A record shorter than a keyboard record, or an error, is never read from.
  if (got == static_cast<UINT>(-1) || got < sizeof(RAWINPUTHEADER) + sizeof(RAWKEYBOARD)) return;
  if (record.header.dwType != RIM_TYPEKEYBOARD || record.header.hDevice == nullptr) return;
  const RAWKEYBOARD& k = record.data.keyboard;
  RawKeystroke keystroke;
  keystroke.make_code = k.MakeCode;
  keystroke.e0 = (k.Flags & RI_KEY_E0) != 0;
  keystroke.key_up = (k.Flags & RI_KEY_BREAK) != 0;
  keystroke.vkey = k.VKey;
  // Each keystroke is stamped with the monotonic clock when it is read here, not when it was
  // typed.
  keystroke.time_ms = MonotonicMs();
  OnRawKeystroke(reinterpret_cast<DeviceHandle>(record.header.hDevice), keystroke);
}

// The routing rules live in RouteKeystroke. In a firmware wait, every keystroke is translated,
// key-ups included, so that modifier state stays right, but only key-downs reach the flash flow.
void MainWindow::OnRawKeystroke(DeviceHandle device, const RawKeystroke& keystroke) {
  switch (RouteKeystroke(static_cast<AppPage>(current_page_), flash_ && flash_->wants_timer())) {
    case KeystrokeDestination::kFirmwareWait: {
      const std::optional<KeyEvent> event = translator_.Translate(device, keystroke);
      if (!keystroke.key_up) FlashKeystroke(device, event);
      break;
    }
    case KeystrokeDestination::kConfirmation:
      ConfirmationKeystroke(device, keystroke);
      break;
    case KeystrokeDestination::kPractice:
      CountKeystroke(device, keystroke);
      break;
    case KeystrokeDestination::kNowhere:
      break;
  }
}

// Only key-downs are attributed to a half and passed to the keyboards page and the flash flow.
void MainWindow::ConfirmationKeystroke(DeviceHandle device, const RawKeystroke& keystroke) {
  // The translator still sees key ups, so that its modifier state stays true.
  const std::optional<KeyEvent> event = translator_.Translate(device, keystroke);
  if (keystroke.key_up) return;
  const std::optional<Side> side =
      event && in_force_.route_finder() ? KeySide(*in_force_.route_finder(), in_force_.layout(), *event)
                                      : std::optional<Side>();
  if (keyboards_->OnConfirmationKeystroke(device, side)) InvalidateRect(hwnd_, nullptr, FALSE);
  if (keyboards_page_ && KeyboardsPageShown()) {
    keyboards_page_->OnKeystroke(device);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  FlashKeystroke(device, event);
}

// A keystroke from a keyboard that doesn't count reports why on key-down and goes no further. A
// counted one clears or updates the ignored line first. Layer indicator keys go to practice as a
// layer signal and never reach the translator. Only a translated event is passed to the flash
// flow, counted, and given to practice with its endpoint kind.
void MainWindow::CountKeystroke(DeviceHandle device, const RawKeystroke& keystroke) {
  const KeystrokeOwner owner = keyboards_->Owner(device);
  if (!owner.counts) {
    if (!keystroke.key_up) ShowIgnored(owner);
    return;
  }
  ShowIgnored(owner);
  if (const std::optional<LayerSignal> signal = LayerIndicatorFor(in_force_.keymap(), keystroke)) {
    if (practice_) practice_->OnLayerSignal(signal->layer, signal->held);
    return;
  }
  if (std::optional<KeyEvent> event = translator_.Translate(device, keystroke)) {
    FlashKeystroke(device, event);
    last_key_kind_ = owner.kind == EndpointKind::kBleHid ? EndpointKind::kBleHid : EndpointKind::kUsbHid;
    ++counted_keys_;
    if (practice_) practice_->OnKey(*event, last_key_kind_ == EndpointKind::kBleHid ? kEndpointBle : kEndpointUsb);
    last_key_event_ = std::move(event);
  }
}

// Turns the owner's reason into one "ignored" line; kNone gives an empty line, which clears it.
// The line is sent to practice only when it differs from the last one, so a stream of keys from
// the same source makes one call.
void MainWindow::ShowIgnored(const KeystrokeOwner& owner) {
  std::wstring reason;
  switch (owner.reason) {
    case IgnoredReason::kOtherKeyboard: {
      // The rows attribution already holds: no database read for every key of the other keyboard.
      std::wstring name = L"—";
      for (const LogicalKeyboard& k : keyboards_->keyboards()) {
        if (owner.other_keyboard && k.id == *owner.other_keyboard) name = Utf8ToWide(k.user_label);
      }
      reason = LoadText(instance_, kTextOtherKeyboard, name);
      break;
    }
    case IgnoredReason::kUnregisteredOstraval:
      reason = LoadText(instance_, kTextUnregisteredOstraval,
                        LoadText(instance_, owner.unregistered_kind == EndpointKind::kBleHid ? kTextBluetooth
                                                                                              : kTextUsb));
      break;
    case IgnoredReason::kNotOstraval:
      reason = LoadText(instance_, kTextNotOstraval);
      break;
    case IgnoredReason::kNone:
      break;
  }
  const std::wstring line = reason.empty() ? std::wstring() : LoadText(instance_, kTextIgnored, reason);
  if (line == ignored_input_) return;
  ignored_input_ = line;
  if (practice_) practice_->ShowIgnored(line);
}

// Returns the side-bar row under the point, or -1. With Scale giving a top of 12 and a height of
// 40, y 100 gives (100−12)/40 = 2, the analysis tab, and y 260 gives 6, which is -1.
int MainWindow::TabAt(POINT p) const {
  if (p.x < 0 || p.x >= Scale(kSideBarWidth, dpi_)) return -1;
  const int top = Scale(kTabTop, dpi_);
  const int height = Scale(kTabHeight, dpi_);
  if (p.y < top) return -1;
  const int tab = (p.y - top) / height;
  return tab < 6 ? tab : -1;
}

// On the problem screen, any outcome other than staying records whether a retry was asked for and
// destroys the window. On settings, a click on a sub-tab switches sub-pages and does not reach the
// sub-page. sub_tabs_ holds the rectangles of the last paint.
void MainWindow::OnClick(POINT p) {
  if (problem_screen_) {
    const DatabaseProblemScreen::Outcome outcome = problem_screen_->OnClick(p);
    if (outcome != DatabaseProblemScreen::Outcome::kStay) {
      retry_requested_ = outcome == DatabaseProblemScreen::Outcome::kRetry;
      DestroyWindow(hwnd_);
      return;
    }
  } else if (const int tab = TabAt(p); tab >= 0) {
    SwitchPage(tab);
  } else if (current_page_ == kSettingsPage) {
    bool tab = false;
    for (int i = 0; i < 5; ++i) {
      if (Inside(sub_tabs_[i], p)) {
        sub_page_ = i;
        tab = true;
      }
    }
    if (tab) ActivateSettingsSubPage();
    if (PageView* sub = SettingsSubPage(); sub && !tab) sub->OnClick(p);
  } else if (PageView* page = CurrentPage()) {
    page->OnClick(p);
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// Null unless settings is current and sub_page_ is a valid index into sub_pages_.
PageView* MainWindow::SettingsSubPage() const {
  if (current_page_ != kSettingsPage || sub_page_ < 0 || sub_page_ >= static_cast<int>(sub_pages_.size())) return nullptr;
  return sub_pages_[sub_page_].get();
}

void MainWindow::ActivateSettingsSubPage() {
  PageView* shown = SettingsSubPage();
  for (auto& sub : sub_pages_) {
    // SetActive is called only on sub-pages whose state actually changes.
    if (sub && sub->active() != (sub.get() == shown)) sub->SetActive(sub.get() == shown);
  }
}

bool MainWindow::KeyboardsPageShown() const {
  return keyboards_page_ && current_page_ == kSettingsPage && sub_page_ == 0;
}

// Adjacent-literal concatenation turns the build's version string into a wide string.
std::wstring ProgramVersion() { return L"" FINGRAIL_VERSION; }

void MainWindow::Paint() {
  // Exactly what was invalidated is repainted: a keystroke invalidates a few keys' squares and a
  // line, and the cost of a paint follows what is drawn.
  GdiObject region(CreateRectRgn(0, 0, 0, 0));
  // The update region is copied before BeginPaint, because BeginPaint validates it. A copy that
  // fails or comes back empty makes the paint cover the whole client area.
  const bool known = region.get() && GetUpdateRgn(hwnd_, static_cast<HRGN>(region.get()), FALSE) > NULLREGION;
  PAINTSTRUCT ps;
  HDC screen = BeginPaint(hwnd_, &ps);
  RECT client;
  GetClientRect(hwnd_, &client);
  // A minimised window, with zero client size, is not painted.
  if (client.right > 0 && client.bottom > 0 && region.get()) {
    bool whole = !known;
    if (!back_dc_ || back_size_.cx != client.right || back_size_.cy != client.bottom) {
      if (!back_dc_) back_dc_ = CreateCompatibleDC(screen);
      back_bitmap_.reset(CreateCompatibleBitmap(screen, client.right, client.bottom));
      SelectObject(back_dc_, back_bitmap_.get());
      back_size_ = {client.right, client.bottom};
      whole = true;  // a new buffer holds nothing yet
    }
    if (whole) SetRectRgn(static_cast<HRGN>(region.get()), 0, 0, client.right, client.bottom);
    PaintRegion(screen, client, static_cast<HRGN>(region.get()));
  }
  EndPaint(hwnd_, &ps);
}

// Clips the back buffer, and practice's own drawing, to the region, and passes its bounds to
// PaintPages through clip_. Both clips are cleared afterwards, so a later paint starts unclipped.
void MainWindow::PaintRegion(HDC target, const RECT& client, HRGN region) {
  // One pass over the page, clipped to exactly the region.
  RECT bounds = {};
  GetRgnBox(region, &bounds);
  SelectClipRgn(back_dc_, region);
  if (practice_) practice_->set_clip(region);
  IntersectRect(&clip_, &bounds, &client);
  Render(back_dc_, client);
  clip_ = {};
  if (practice_) practice_->set_clip(nullptr);
  SelectClipRgn(back_dc_, nullptr);
  // The paint DC is clipped to what was invalidated: one copy of the bounds shows just that.
  BitBlt(target, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, back_dc_, bounds.left,
         bounds.top, SRCCOPY);
}

// Lays out again only when the page area or the DPI changed. Sub-pages sit 16 + 32 lower, which is
// the top and height of the sub-tab strip in PaintSubPageTabs.
void MainWindow::LayoutPages(const RECT& client) {
  const RECT area = PageArea(client);
  if (EqualRect(&area, &laid_out_) && dpi_ == laid_out_dpi_) return;
  laid_out_ = area;
  laid_out_dpi_ = dpi_;
  for (auto& page : pages_) {
    if (page) page->Layout(area, dpi_, static_cast<HFONT>(font_.get()));
  }
  RECT below_tabs = area;
  below_tabs.top += Scale(16 + 32, dpi_);
  for (auto& sub : sub_pages_) {
    if (sub) sub->Layout(below_tabs, dpi_, static_cast<HFONT>(font_.get()));
  }
}

void MainWindow::Render(HDC dc, const RECT& client) {
  HGDIOBJ old_font = SelectObject(dc, font_.get());
  SetBkMode(dc, TRANSPARENT);
  if (problem_screen_) {
    problem_screen_->Paint(dc, client, dpi_);
  } else {
    PaintPages(dc, client);
  }
  SelectObject(dc, old_font);
}

// The area right of the side bar and its 1-pixel separator, and above the status band and its
// separator line.
RECT MainWindow::PageArea(const RECT& client) const {
  return {Scale(kSideBarWidth, dpi_) + 1, 0, client.right, client.bottom - Scale(kStatusHeight, dpi_) - 1};
}

// Fills the bar with GDI, then draws the tab highlights and icons through the Direct2D target. Tab
// names come afterwards through GDI.
void MainWindow::PaintSideBar(HDC dc, const RECT& client) {
  const int side = Scale(kSideBarWidth, dpi_);
  const int status = Scale(kStatusHeight, dpi_);
  const int tab_top = Scale(kTabTop, dpi_);
  const int tab_height = Scale(kTabHeight, dpi_);
  const int icon = Scale(kIconSize, dpi_);
  const int inset = Scale(12, dpi_);
  const auto row_of = [&](int i) { return RECT{0, tab_top + i * tab_height, side, tab_top + (i + 1) * tab_height}; };
  const RECT bar = {0, 0, side, client.bottom - status};
  FillSolid(dc, bar, palette::kKeyFace);
  // A Direct2D target over a GDI bitmap owns everything it is bound to, so the bar's fills are
  // drawn through it too, and the tab names through GDI afterwards.
  if (renderer_.Begin(dc, bar)) {
    ID2D1DCRenderTarget* target = renderer_.target();
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush;
    target->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0), brush.GetAddressOf());
    const auto colour = [&](COLORREF c) {
      brush->SetColor(ToD2D(c));
      return brush.Get();
    };
    const auto fill = [&](const RECT& r, COLORREF c) {
      target->FillRectangle(D2D1::RectF(static_cast<float>(r.left), static_cast<float>(r.top),
                                        static_cast<float>(r.right), static_cast<float>(r.bottom)),
                            colour(c));
    };
    // The stroke is 1.5 at 96 dpi and grows with the DPI, for example 2.25 at 144, but never falls
    // below 1.
    const float stroke = std::max(1.0f, 1.5f * dpi_ / 96.0f);
    target->Clear(ToD2D(palette::kKeyFace));
    // If the brush could not be made, no highlights or icons are drawn, but the names below still
    // are.
    for (int i = 0; brush && i < 6; ++i) {
      const RECT row = row_of(i);
      if (i == current_page_) {
        fill(row, palette::kTabCurrent);
        fill({row.left, row.top, row.left + Scale(2, dpi_), row.bottom}, palette::kAccent);
      } else if (i == hovered_tab_) {
        fill(row, palette::kTabHover);
      }
      const float top = static_cast<float>(row.top + (tab_height - icon) / 2);
      const float left = static_cast<float>(inset);
      DrawTabIcon(target, colour(i == current_page_ ? palette::kWhite : palette::kTabText), i,
                  D2D1::RectF(left, top, left + icon, top + icon), stroke);
    }
    renderer_.End();
  }
  FillSolid(dc, {side, 0, side + 1, client.bottom - status}, palette::kSeparator);
  for (int i = 0; i < 6; ++i) {
    RECT row = row_of(i);
    row.left = inset + icon + Scale(10, dpi_);
    SetTextColor(dc, i == current_page_ ? palette::kWhite : palette::kTabText);
    DrawTextW(dc, tab_names_[i].c_str(), -1, &row, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

// Each tab is as wide as its text plus 24, with a gap of 4 before the next. The rectangles are
// stored in sub_tabs_ for OnClick's hit test.
void MainWindow::PaintSubPageTabs(HDC dc, const RECT& area) {
  int x = area.left + Scale(24, dpi_);
  const int top = area.top + Scale(16, dpi_);
  const int height = Scale(32, dpi_);
  for (int i = 0; i < 5; ++i) {
    SIZE extent = {};
    GetTextExtentPoint32W(dc, sub_page_names_[i].c_str(), static_cast<int>(sub_page_names_[i].size()), &extent);
    RECT tab = {x, top, x + extent.cx + Scale(24, dpi_), top + height};
    if (i == sub_page_) {
      FillSolid(dc, tab, palette::kTabCurrent);
      FillSolid(dc, {tab.left, tab.bottom - Scale(2, dpi_), tab.right, tab.bottom}, palette::kAccent);
    }
    SetTextColor(dc, i == sub_page_ ? palette::kWhite : palette::kTabText);
    RECT text = tab;
    DrawTextW(dc, sub_page_names_[i].c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    sub_tabs_[i] = tab;
    x = tab.right + Scale(4, dpi_);
  }
  FillSolid(dc, {area.left + Scale(24, dpi_), top + height, area.right - Scale(24, dpi_), top + height + 1},
            palette::kSeparator);
}

void MainWindow::PaintPages(HDC dc, const RECT& client) {
  const int status = Scale(kStatusHeight, dpi_);
  LayoutPages(client);
  // An empty clip_ means no region was given, and then the whole client area is painted.
  RECT clip = clip_.right > clip_.left ? clip_ : client;
  FillSolid(dc, clip, palette::kPageBackground);
  RECT overlap;
  const RECT bar = {0, 0, Scale(kSideBarWidth, dpi_) + 1, client.bottom};
  // The side bar is painted only when the clip touches it, which spares its Direct2D pass on
  // keystroke repaints.
  if (IntersectRect(&overlap, &bar, &clip)) PaintSideBar(dc, client);

  FillSolid(dc, {0, client.bottom - status - 1, client.right, client.bottom - status}, palette::kSeparator);
  RECT band = {0, client.bottom - status, client.right, client.bottom};
  FillSolid(dc, band, palette::kKeyFace);
  band.left += Scale(12, dpi_);
  band.right -= Scale(12, dpi_);
  SetTextColor(dc, palette::kSecondaryText);
  DrawTextW(dc, status_band_.left.c_str(), -1, &band, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  DrawTextW(dc, status_band_.right.c_str(), -1, &band, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);

  RECT area = PageArea(client);
  // Cleared on every paint, so no sub-tab rectangles remain once another page is current.
  sub_tabs_ = {};
  if (current_page_ == kSettingsPage) {
    PaintSubPageTabs(dc, area);
    if (PageView* sub = SettingsSubPage()) sub->Paint(dc);
    return;
  }
  if (PageView* page = CurrentPage()) page->Paint(dc);
}

// Shows the window maximised unless the launcher asked for a particular state, such as minimised,
// which is then honoured.
void ShowMainWindow(HWND hwnd) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  const bool given = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0;
  const WORD requested = startup.wShowWindow;
  if (!given || requested == SW_SHOWNORMAL || requested == SW_SHOW || requested == SW_SHOWDEFAULT) {
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    // The first ShowWindow of a process may take the launcher's state instead of ours.
    if (!IsZoomed(hwnd)) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  } else {
    ShowWindow(hwnd, requested);
  }
  UpdateWindow(hwnd);
}

// Returns the exit code that PostQuitMessage gave, which is 0 from WM_DESTROY, and also returns 0
// when GetMessageW fails.
int PumpMessages() {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return 0;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace fg
