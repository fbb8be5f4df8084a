/*
 * Builds each page of the main window the first time it is asked for and wires it to the window
 * and to the other pages. Get fills one slot of a fixed array indexed by PageId through the
 * matching Make method, then gives the new page its owner window, a default change callback and,
 * when the window supplies one, a layout pass. The Make methods read the options, the keyboard in
 * force and the connected keyboards through env_. They hand pages lambdas that switch tabs and
 * reach other pages through the typed accessors, which build those pages on demand. Those lambdas
 * capture this, and the pages they sit in are owned by pages_.
 */
#include "apps/fingrail/app_pages.h"

#include "apps/fingrail/keyboard_in_force.h"
#include "apps/fingrail/keystroke_router.h"
#include "apps/fingrail/main_window.h"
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
#include "apps/fingrail/ui/file_dialogs.h"
#include "devices/connected_keyboards.h"

namespace fg {
namespace {

// Turns a main-window tab into the int that switch_page takes; tabs are AppPage values, not PageId
// slots.
constexpr int kTabOf(AppPage page) { return static_cast<int>(page); }

}  // namespace

AppPages::AppPages(PageEnvironment environment) : env_(std::move(environment)) {}

AppPages::~AppPages() = default;

PageView* AppPages::Get(PageId id) {
  // A reference into the std::array slot, so it stays valid while Make fills other slots, as
  // MakeKeymap does through jis_plan().
  std::unique_ptr<PageView>& page = pages_[static_cast<size_t>(id)];
  if (!page) {
    page = Make(id);
    // An id Make does not handle leaves the slot empty, so a later Get tries again.
    if (!page) return nullptr;
    page->set_owner(env_.owner);
    // Only fills a callback the page left empty; a page that set its own keeps it.
    if (!page->changed) page->changed = env_.refresh_status_band;
    if (env_.lay_out) env_.lay_out(id, *page);
  }
  return page.get();
}

std::unique_ptr<PageView> AppPages::Make(PageId id) {
  // Dereferenced unconditionally: options must be set before any page is asked for.
  const MainWindowOptions& o = *env_.options;
  switch (id) {
    case PageId::kToday: return MakeToday();
    case PageId::kPractice: return MakePractice();
    case PageId::kAnalysis: return MakeAnalysis();
    case PageId::kKeymap: return MakeKeymap();
    case PageId::kJisPlan: return MakeJisPlan();
    case PageId::kFirmware: return MakeFirmware();
    case PageId::kKeyboards: return MakeKeyboards();
    case PageId::kPrefs: return MakePrefs();
    case PageId::kFingers: return MakeFingers();
    case PageId::kData: return std::make_unique<DataView>(env_.instance, o.database, o.now_ms);
    case PageId::kRecovery: return MakeRecovery();
  }
  // Reached only for a value outside the listed enumerators; Get then returns null.
  return nullptr;
}

std::unique_ptr<PageView> AppPages::MakePractice() {
  const MainWindowOptions& o = *env_.options;
  KeyboardInForce& in_force = *env_.in_force;
  ConnectedKeyboards& keyboards = *env_.keyboards;
  PracticeContext context;
  context.keymap = &in_force.keymap();
  context.layout = &in_force.layout();
  // A corpus given in the options is used; otherwise the shared one from TextCorpus::Get.
  context.corpus = o.corpus ? o.corpus : &TextCorpus::Get();
  context.renderer = env_.renderer;
  context.keymap_hash = in_force.keymap_hash();
  context.compat_fingerprint = in_force.compat_fingerprint();
  // The lambdas ask for the selection on each call, so the page sees a keyboard chosen after it
  // was made; they hold references to objects env_ points at, which must outlive the page.
  context.selected_keyboard = [&keyboards] { return keyboards.selected(); };
  context.monotonic_ms = o.monotonic_ms;
  context.keyboard_connected = [this] { return env_.keyboard_presence() != 0; };
  // The low bit of GetKeyState's result is the toggle state, so this is true while Caps Lock is
  // on, whether or not the key is held down.
  context.caps_lock_on = [] { return (GetKeyState(VK_CAPITAL) & 1) != 0; };
  context.forget_key_state = env_.forget_key_state;
  context.open_keyboard_settings = [this] { env_.switch_page(kTabOf(AppPage::kSettings)); };
  // Shows the plan inside the keymap tab; keymap() builds the keymap page, and through it the JIS
  // plan page, if they do not exist yet.
  context.open_jis_plan = [this] {
    env_.switch_page(kTabOf(AppPage::kKeymap));
    if (KeymapView* page = keymap()) page->ShowPlan();
  };
  context.ime_name = o.ime_name;
  return std::make_unique<PracticeView>(env_.instance, o.database, o.now_ms, std::move(context));
}

std::unique_ptr<PageView> AppPages::MakeToday() {
  const MainWindowOptions& o = *env_.options;
  KeyboardInForce& in_force = *env_.in_force;
  ConnectedKeyboards& keyboards = *env_.keyboards;
  auto today = std::make_unique<TodayView>(env_.instance, o.database, o.now_ms,
                                           [&in_force, &keyboards]() -> std::optional<InsightKeyboard> {
                                             // Without a selected keyboard and a layout that
                                             // loaded, callers get nullopt rather than a
                                             // half-filled value.
                                             if (!keyboards.selected() || !in_force.layout().ok) return std::nullopt;
                                             return InsightKeyboard{keyboards.selected()->logical_keyboard_id,
                                                                    in_force.compat_fingerprint(), &in_force.keymap(),
                                                                    &in_force.layout()};
                                           });
  today->open_registration = [this] { env_.show_settings_sub_page(0); };
  // Switches first so the practice tab is current, then starts the round on the page, making it if
  // it was not made.
  today->start_round = [this](int32_t stage, PracticeFilter filter, int32_t minutes, const std::string& topic) {
    env_.switch_page(kTabOf(AppPage::kPractice));
    if (PracticeView* page = practice()) page->StartTimed(stage, filter, minutes, topic);
  };
  return today;
}

std::unique_ptr<PageView> AppPages::MakeAnalysis() {
  const MainWindowOptions& o = *env_.options;
  KeyboardInForce& in_force = *env_.in_force;
  ConnectedKeyboards& keyboards = *env_.keyboards;
  AnalysisContext context;
  context.keyboard = [&in_force, &keyboards]() -> std::optional<InsightKeyboard> {
    if (!keyboards.selected() || !in_force.layout().ok) return std::nullopt;
    return InsightKeyboard{keyboards.selected()->logical_keyboard_id, in_force.compat_fingerprint(),
                           &in_force.keymap(), &in_force.layout()};
  };
  context.keyboard_label = [&keyboards] {
    return keyboards.selected() ? keyboards.selected()->user_label : std::string();
  };
  context.renderer = env_.renderer;
  auto analysis = std::make_unique<AnalysisView>(env_.instance, o.database, o.now_ms, std::move(context));
  analysis->start = [this](int32_t stage, PracticeFilter filter) {
    env_.switch_page(kTabOf(AppPage::kPractice));
    // Started with 0 minutes and no topic, unlike the round started from the today page.
    if (PracticeView* page = practice()) page->StartTimed(stage, filter, 0);
  };
  return analysis;
}

std::unique_ptr<PageView> AppPages::MakeJisPlan() {
  const MainWindowOptions& o = *env_.options;
  KeyboardInForce& in_force = *env_.in_force;
  ConnectedKeyboards& keyboards = *env_.keyboards;
  JisPlanContext jis;
  jis.keymap = &in_force.keymap();
  jis.layout = &in_force.layout();
  // Built afresh on every call from the current selection; with no keyboard selected, keyboard_id
  // keeps its default.
  jis.target = [&o, &in_force, &keyboards] {
    JisPlanTarget target;
    target.db = o.database;
    if (keyboards.selected()) target.keyboard_id = keyboards.selected()->logical_keyboard_id;
    target.keymap_hash = in_force.keymap_hash();
    target.own_keymap_read = in_force.keymap().ok;
    return target;
  };
  // A chooser given in the options is used; otherwise the file dialog is used.
  jis.choose_file = o.choose_profile_file ? o.choose_profile_file : ChooseProfileFileWithDialog;
  auto plan = std::make_unique<JisPlanView>(env_.instance, o.database, o.now_ms, std::move(jis));
  // A changed profile asks the window to reload the keymap in force.
  plan->profile_changed = env_.reload_keymap;
  return plan;
}

std::unique_ptr<PageView> AppPages::MakeKeymap() {
  const MainWindowOptions& o = *env_.options;
  KeyboardInForce& in_force = *env_.in_force;
  KeymapPageContext context;
  context.keymap = &in_force.keymap();
  context.layout = &in_force.layout();
  context.diagnostics = &in_force.diagnostics();
  context.source_label = env_.keymap_source_label;
  context.notice = env_.keymap_notice;
  context.renderer = env_.renderer;
  // Making the keymap page also makes the JIS plan page, so both exist from here on, each laid out
  // in its own Get.
  context.plan = jis_plan();
  return std::make_unique<KeymapView>(env_.instance, o.database, o.now_ms, context);
}

std::unique_ptr<PageView> AppPages::MakeFirmware() {
  const MainWindowOptions& o = *env_.options;
  FirmwarePageContext firmware;
  firmware.flow = env_.flash;
  firmware.firmware_folder = o.firmware_folder;
  firmware.logs_folder = o.logs_folder;
  firmware.choose_folder = o.choose_bundle_folder ? o.choose_bundle_folder : ChooseFolderWithDialog;
  firmware.choose_uf2 = o.choose_uf2_file ? o.choose_uf2_file : ChooseUf2FileWithDialog;
  // Sub-page 0 of the settings, the same target as the registration link on the today page.
  firmware.show_registration = [this] { env_.show_settings_sub_page(0); };
  firmware.waiting_began = env_.waiting_began;
  auto page = std::make_unique<FirmwareView>(env_.instance, o.database, o.now_ms, firmware);
  // Set before Get sees the page, so Get's fallback to refresh_status_band does not apply to the
  // firmware page.
  page->changed = env_.page_changed;
  return page;
}

std::unique_ptr<PageView> AppPages::MakeKeyboards() {
  const MainWindowOptions& o = *env_.options;
  auto page = std::make_unique<KeyboardsView>(env_.instance, o.database, o.now_ms, *env_.keyboards);
  page->registrations_changed = env_.registrations_changed;
  page->choose_keymap_file = o.choose_keymap_file ? o.choose_keymap_file : ChooseKeymapFileWithDialog;
  return page;
}

std::unique_ptr<PageView> AppPages::MakePrefs() {
  const MainWindowOptions& o = *env_.options;
  ConnectedKeyboards& keyboards = *env_.keyboards;
  return std::make_unique<PrefsView>(env_.instance, o.database, o.now_ms, [&keyboards] {
    // An empty string stands for no selected keyboard.
    return keyboards.selected() ? keyboards.selected()->logical_keyboard_id : std::string();
  });
}

std::unique_ptr<PageView> AppPages::MakeFingers() {
  const MainWindowOptions& o = *env_.options;
  KeyboardInForce& in_force = *env_.in_force;
  ConnectedKeyboards& keyboards = *env_.keyboards;
  FingersPageContext context;
  context.layout = &in_force.layout();
  context.keymap = &in_force.keymap();
  context.renderer = env_.renderer;
  // A pointer to the hash held by the keyboard in force, so that object must outlive this page.
  context.keymap_hash = &in_force.keymap_hash();
  context.selected_keyboard = [&keyboards] { return keyboards.selected(); };
  auto page = std::make_unique<FingersView>(env_.instance, o.database, o.now_ms, context);
  // Changes on the fingers page are reported through the same callback as keyboard registrations.
  page->fingers_changed = env_.registrations_changed;
  return page;
}

std::unique_ptr<PageView> AppPages::MakeRecovery() {
  const MainWindowOptions& o = *env_.options;
  RecoveryPageContext recovery;
  recovery.firmware_folder = o.firmware_folder;
  recovery.show_firmware = [this] { env_.switch_page(kTabOf(AppPage::kFirmware)); };
  // Hands one write to the firmware page, making the page if needed, then refreshes the timers and
  // repaints the owner without erasing its background (FALSE).
  recovery.write_job = [this](const WriteJob& job) {
    env_.switch_page(kTabOf(AppPage::kFirmware));
    if (FirmwareView* page = firmware()) page->StartJobs({job});
    env_.update_timers();
    if (env_.owner) InvalidateRect(env_.owner, nullptr, FALSE);
  };
  return std::make_unique<RecoveryView>(env_.instance, o.database, o.now_ms, recovery);
}

// Each accessor makes its page on demand; the static_cast relies on Make building that view type
// for that id, and a null from Get stays null.
PracticeView* AppPages::practice() { return static_cast<PracticeView*>(Get(PageId::kPractice)); }
TodayView* AppPages::today() { return static_cast<TodayView*>(Get(PageId::kToday)); }
AnalysisView* AppPages::analysis() { return static_cast<AnalysisView*>(Get(PageId::kAnalysis)); }
KeymapView* AppPages::keymap() { return static_cast<KeymapView*>(Get(PageId::kKeymap)); }
JisPlanView* AppPages::jis_plan() { return static_cast<JisPlanView*>(Get(PageId::kJisPlan)); }
FirmwareView* AppPages::firmware() { return static_cast<FirmwareView*>(Get(PageId::kFirmware)); }
KeyboardsView* AppPages::keyboards() { return static_cast<KeyboardsView*>(Get(PageId::kKeyboards)); }
PrefsView* AppPages::prefs() { return static_cast<PrefsView*>(Get(PageId::kPrefs)); }
FingersView* AppPages::fingers() { return static_cast<FingersView*>(Get(PageId::kFingers)); }
DataView* AppPages::data() { return static_cast<DataView*>(Get(PageId::kData)); }
RecoveryView* AppPages::recovery() { return static_cast<RecoveryView*>(Get(PageId::kRecovery)); }

// These never create a page and return null for a page not yet made.
PracticeView* AppPages::practice_if_made() const { return static_cast<PracticeView*>(IfMade(PageId::kPractice)); }
KeymapView* AppPages::keymap_if_made() const { return static_cast<KeymapView*>(IfMade(PageId::kKeymap)); }
KeyboardsView* AppPages::keyboards_if_made() const { return static_cast<KeyboardsView*>(IfMade(PageId::kKeyboards)); }
FirmwareView* AppPages::firmware_if_made() const { return static_cast<FirmwareView*>(IfMade(PageId::kFirmware)); }
RecoveryView* AppPages::recovery_if_made() const { return static_cast<RecoveryView*>(IfMade(PageId::kRecovery)); }

}  // namespace fg
