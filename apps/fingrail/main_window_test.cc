/*
 * Drives the main window through real Win32 messages and checks what it shows and does. Each test
 * fills a MainWindowOptions, creates a window, then sends clicks, DPI changes and WM_COMMAND ids
 * with SendMessageW and reads the window's accessors or pixels of a rendered Picture saved as PNG.
 * The problem-screen tests pass a DatabaseProblem whose move_aside callback decides whether the
 * window closes with a retry or stays open with the failure text. The page, keyboard and scan
 * suites cover page switching, the parsed layout and keymap, and device scans delivered from a
 * worker or inline. After a click that destroys the window, Drain must run before checking, so the
 * queued messages are dispatched.
 */
#include "apps/fingrail/main_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>

#include "apps/fingrail/testing/screenshot.h"
#include "apps/fingrail/ui/palette.h"
#include "platform/testing/scratch_folder.h"
#include "practice/progress/compat_fingerprint.h"
#include "storage/schema.h"

namespace fg {
namespace {

using fg::testing::Picture;
using fg::testing::Render;
using fg::testing::SavePng;

// The executable's own module handle is the instance both for registering the class and for
// creating each window.
HINSTANCE Self() { return GetModuleHandleW(nullptr); }

// Packs the centre of a rectangle into a mouse-message lParam, for example {10, 20, 30, 40} gives
// (20, 30); MAKELPARAM keeps 16 bits per coordinate, so centres must lie in 0..65535.
LPARAM Point(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Delivers everything queued for the thread (paints, the quit message of a destroyed window).
void Drain() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessageW hands back WM_QUIT like any other message; it is skipped so the loop keeps
    // draining instead of dispatching it.
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

class MainWindowTest : public ::testing::Test {
 protected:
  // Runs once for the fixture's tests; a failed registration aborts the suite's setup.
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMainWindowClass(Self())); }
  void SetDpi(MainWindow& window, int dpi) {
    RECT r;
    GetWindowRect(window.hwnd(), &r);
    // WM_DPICHANGED is sent synchronously with the same DPI for both axes and the current window
    // rectangle as the suggested one, so only the DPI changes, not the window's size.
    SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
  }
};

// Builds a corrupt-database problem that has both the question and the text shown when moving
// aside fails; move_aside may be null, as the minimum-size test passes.
DatabaseProblem Problem(std::function<bool()> move_aside) {
  DatabaseProblem problem;
  problem.message = L"fingrail.dbが壊れているか、Fingrailのデータベースではありません。元のファイルは消さずに"
                    L"C:\\Tools\\Fingrail\\fingrail.db.broken-20240131-235959へ移し、新しいデータベースで始めますか？";
  problem.move_aside = std::move(move_aside);
  problem.move_failed_message = L"C:\\Toolsにfingrail.dbを作れません。Fingrailを書き込めるフォルダ（例: "
                                L"C:\\Tools\\Fingrail）に移してください。";
  return problem;
}

TEST_F(MainWindowTest, ProblemScreenMovesAsideAndAsksForARetry) {
  int moves = 0;
  MainWindowOptions options;
  // The callback counts its calls and reports success, which should close the window and request a
  // retry.
  options.problem = Problem([&] { return ++moves > 0; });
  MainWindow window;
  ASSERT_TRUE(window.Create(Self(), options));
  const Picture picture = Render(window, 1280, 800);
  EXPECT_FALSE(SavePng(picture, L"problem-corrupt").empty());
  EXPECT_EQ(picture.At(5, 5), 0x1E1E1Eu);
  ASSERT_GT(window.move_button().right, window.move_button().left);
  // At 96 dpi the quit button follows the move button with an 8-pixel gap.
  EXPECT_EQ(window.quit_button().left, window.move_button().right + 8);
  // The move button is outlined in the accent colour.
  EXPECT_EQ(picture.At(window.move_button().left, window.move_button().top + 5), 0xA3E635u);

  SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(window.move_button()));
  // The click closes the window; draining delivers the messages that destruction queued before the
  // state is checked.
  Drain();
  EXPECT_EQ(moves, 1);
  EXPECT_TRUE(window.retry_requested());
  // hwnd() reads null once the window has been destroyed.
  EXPECT_EQ(window.hwnd(), nullptr);
}

TEST_F(MainWindowTest, ProblemScreenShowsTheMoveFailureAndQuitsWithoutRetry) {
  MainWindowOptions options;
  options.problem = Problem([] { return false; });
  MainWindow window;
  ASSERT_TRUE(window.Create(Self(), options));
  Render(window, 1280, 800);
  const RECT before = window.move_button();
  // SendMessageW runs the handler before returning, so the failed move is visible at once without
  // draining.
  SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(before));
  EXPECT_TRUE(window.move_failed_shown());
  EXPECT_NE(window.hwnd(), nullptr);
  // Re-laying out at 144 dpi with the failure text shown must keep the buttons below it.
  SetDpi(window, 144);
  const Picture picture = Render(window, 1920, 1200);
  EXPECT_FALSE(SavePng(picture, L"problem-move-failed-144dpi").empty());
  EXPECT_GT(window.move_button().top, before.top);  // the failure message pushed the buttons down

  SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(window.quit_button()));
  Drain();
  // Quitting from the failure screen closes the window without asking for another attempt.
  EXPECT_FALSE(window.retry_requested());
  EXPECT_EQ(window.hwnd(), nullptr);
}

TEST_F(MainWindowTest, NewerVersionOffersOnlyQuitting) {
  MainWindowOptions options;
  DatabaseProblem problem;
  problem.message = L"このfingrail.dbは新しい版のFingrailで作られています。新しい版のFingrailで開いてください。";
  options.problem = problem;
  MainWindow window;
  ASSERT_TRUE(window.Create(Self(), options));
  EXPECT_FALSE(SavePng(Render(window, 1280, 800), L"problem-newer-version").empty());
  // With no move_aside the move button collapses to zero width and quit takes its place at the
  // 24-pixel left margin.
  EXPECT_EQ(window.move_button().right, window.move_button().left);
  EXPECT_EQ(window.quit_button().left, 24);
}

TEST_F(MainWindowTest, TabsSwitchPagesAndTheFirmwarePageLeadsToRegistration) {
  fg::testing::ScratchFolder dir;
  OpenResult opened = Database::Open(dir.File(L"fingrail.db"), SchemaSteps());
  ASSERT_EQ(opened.status, OpenStatus::kOk);
  MainWindowOptions options;
  options.database = opened.database.get();
  MainWindow window;
  ASSERT_TRUE(window.Create(Self(), options));
  EXPECT_EQ(window.current_page(), 0);
  // The title names the program and its version, the one the release zip is named by.
  wchar_t title[64] = {};
  GetWindowTextW(window.hwnd(), title, 64);
  EXPECT_EQ(std::wstring(title), L"Fingrail " + ProgramVersion());
  EXPECT_TRUE(std::regex_match(ProgramVersion(), std::wregex(L"[0-9]+\\.[0-9]+\\.[0-9]+")));
  // No keyboard is registered: the band says so and names no connection or keymap version.
  EXPECT_EQ(window.KeyboardPresence(), 0);
  EXPECT_EQ(window.status_band().left, L"キーボード: 未登録");
  EXPECT_EQ(window.status_band().right, L"");
  const wchar_t* names[] = {L"today", L"practice", L"analysis", L"keymap", L"firmware", L"settings"};
  for (int dpi : {96, 144}) {
    SetDpi(window, dpi);
    const int scale = dpi / 48;  // 2 at 96, 3 at 144
    for (int page = 0; page < 6; ++page) {
      // Click the middle of the tab row.
      const int y = (12 + 40 * page + 20) * scale / 2;
      SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, y));
      EXPECT_EQ(window.current_page(), page);
      // The render size follows the DPI: 1280×800 at 96, 1920×1200 at 144.
      const Picture picture = Render(window, 1280 * scale / 2, 800 * scale / 2);
      EXPECT_FALSE(SavePng(picture, std::wstring(L"page-") + names[page] + L"-" + std::to_wstring(dpi) + L"dpi").empty());
      // The current tab carries the accent bar.
      EXPECT_EQ(picture.At(0, y), 0xA3E635u);
    }
  }
  // At 144 dpi the first tab begins at 12 * 3 / 2 = 18, so y = 23 lands just inside it and selects
  // page 0.
  SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 12 * 3 / 2 + 5));
  EXPECT_EQ(window.current_page(), 0);
  // Without a keyboard the firmware page leads to the keyboards page of the settings.
  window.SwitchPage(4);
  // The render lays out and paints the firmware page before its button rectangle is looked up.
  Render(window, 1920, 1200);
  SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(window.firmware_page()->ButtonRect(L"キーボードの登録へ")));
  EXPECT_EQ(window.current_page(), 5);
  // Sub-page 0 of the settings is the keyboards sub-page, the first in the names used by the
  // settings test.
  EXPECT_EQ(window.settings_sub_page(), 0);
}

TEST_F(MainWindowTest, CannotBeMadeSmallerThanItsMinimum) {
  MainWindowOptions options;
  options.problem = Problem(nullptr);
  MainWindow window;
  ASSERT_TRUE(window.Create(Self(), options));
  // The minimum track size scales with the DPI: 960×600 at 96 dpi and 1.5 times that, 1440×900, at
  // 144 dpi.
  for (auto [dpi, width, height] : {std::tuple{96, 960, 600}, std::tuple{144, 1440, 900}}) {
    SetDpi(window, dpi);
    MINMAXINFO info = {};
    SendMessageW(window.hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, width);
    EXPECT_EQ(info.ptMinTrackSize.y, height);
  }
}

}  // namespace
}  // namespace fg

namespace fg {
namespace {

TEST(MainWindowKeyboard, LoadsTheCarriedLayoutOutlineAndKeymap) {
  ASSERT_TRUE(RegisterMainWindowClass(GetModuleHandleW(nullptr)));
  MainWindow window;
  // Default options make the window load the layout, outline and keymap it carries itself.
  ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr), MainWindowOptions{}));
  EXPECT_TRUE(window.layout_and_keymap_parsed());
  // Google Test evaluates the streamed operand only when the expectation fails, so front() is
  // called only on a non-empty list.
  EXPECT_TRUE(window.keyboard_diagnostics().empty()) << window.keyboard_diagnostics().front();
  EXPECT_EQ(window.layout().keys.size(), 42u);
  EXPECT_EQ(window.layout().outline.size(), 6u);
  EXPECT_EQ(window.keymap().layers.size(), 4u);
  EXPECT_EQ(window.keymap_hash().size(), 64u);
  // The window's fingerprint must equal the one computed independently over the same keymap and
  // layout with 0 as the third argument.
  EXPECT_EQ(window.compat_fingerprint(), CompatFingerprint(&window.keymap(), &window.layout(), 0));
  EXPECT_EQ(window.compat_fingerprint().size(), 64u);
}

TEST(MainWindowKeyboard, ReportsTextsItCannotReadWithTheirFileNames) {
  MainWindowOptions options;
  // Unparseable layout JSON and keymap text each yield a diagnostic; an outline of "-" yields
  // none.
  options.layout_json = "{";
  options.outline_json = "-";
  options.initial_keymap = "/ { };";
  MainWindow window;
  ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr), options));
  EXPECT_FALSE(window.layout_and_keymap_parsed());
  ASSERT_EQ(window.keyboard_diagnostics().size(), 2u);
  EXPECT_EQ(window.keyboard_diagnostics()[0], "ostraval.json: JSON として読めない");
  // rfind with position 0 is a prefix test: the second diagnostic must start with the keymap
  // file's text.
  EXPECT_EQ(window.keyboard_diagnostics()[1].rfind(".keymap keymap の節", 0), 0u) << window.keyboard_diagnostics()[1];
  EXPECT_EQ(window.compat_fingerprint(), "");  // nothing to compare rounds by

  // An outline of "-" alone still parses and leaves the layout without an outline.
  MainWindowOptions no_outline;
  no_outline.outline_json = "-";
  MainWindow second;
  ASSERT_TRUE(second.Create(GetModuleHandleW(nullptr), no_outline));
  EXPECT_TRUE(second.layout_and_keymap_parsed());
  EXPECT_TRUE(second.layout().outline.empty());
}

}  // namespace
}  // namespace fg

namespace fg {
namespace {

TEST(MainWindowPages, TimersAndTheInputContextFollowThePage) {
  ASSERT_TRUE(RegisterMainWindowClass(GetModuleHandleW(nullptr)));
  MainWindow window;
  ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr), MainWindowOptions{}));
  // No timer runs before any page switch.
  EXPECT_FALSE(window.timer_running(1) || window.timer_running(2));
  window.SwitchPage(1);
  EXPECT_TRUE(window.timer_running(2));
  EXPECT_TRUE(window.input_context_detached());
  window.SwitchPage(5);
  EXPECT_FALSE(window.timer_running(2));
  EXPECT_TRUE(window.timer_running(1));
  EXPECT_FALSE(window.input_context_detached());  // restored once, on leaving
  // Switching to the page already shown changes neither the timers nor the input context.
  window.SwitchPage(5);
  EXPECT_FALSE(window.input_context_detached());
  // The settings sub-page tabs and the commands that select them.
  fg::testing::Render(window, 1280, 800);
  const RECT fingers = window.sub_page_tab(2);
  SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON,
               MAKELPARAM((fingers.left + fingers.right) / 2, (fingers.top + fingers.bottom) / 2));
  EXPECT_EQ(window.settings_sub_page(), 2);
  const wchar_t* names[] = {L"keyboards", L"practice-display", L"fingers", L"data", L"recovery"};
  for (int sub = 0; sub < 5; ++sub) {
    // Command ids 1120 to 1124 select settings sub-pages 0 to 4 in order.
    SendMessageW(window.hwnd(), WM_COMMAND, 1120 + sub, 0);
    EXPECT_EQ(window.settings_sub_page(), sub);
    EXPECT_FALSE(
        fg::testing::SavePng(fg::testing::Render(window, 1280, 800), std::wstring(L"settings-") + names[sub]).empty());
  }
  // Command 1106 returns to page 0, and leaving the settings page stops timer 1.
  SendMessageW(window.hwnd(), WM_COMMAND, 1106, 0);
  EXPECT_EQ(window.current_page(), 0);
  EXPECT_FALSE(window.timer_running(1));
}

}  // namespace
}  // namespace fg

namespace fg {
namespace {

TEST(MainWindowScan, ScansOnTheSettingsPageOnceAtATimeAndFreesEveryResult) {
  std::atomic<int> calls{0};
  // A manual-reset event that starts unsignalled keeps the first scan blocked, so the second
  // request arrives while it still runs; the 5000 ms bound stops a hang if it is never set.
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  MainWindowOptions options;
  // The counter is atomic because the callback can run off the window's thread.
  options.scan_devices = [&](const std::vector<std::string>&) {
    ++calls;
    WaitForSingleObject(release, 5000);
    DeviceSnapshot snapshot;
    snapshot.ble_devices.push_back({"BTHLE\\DEV_D1D2D3D4D5D6\\7&1", "Ostraval"});
    return snapshot;
  };
  MainWindow window;
  ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr), options));
  window.SwitchPage(5);  // entering the settings page starts a scan
  EXPECT_TRUE(window.scan_running());
  window.StartDeviceScan();  // dropped: one is running
  SetEvent(release);
  // Pumps for up to 200 rounds of 10 ms, about two seconds, until the scan's result message has
  // been handled.
  for (int i = 0; i < 200 && window.snapshots_received() == 0; ++i) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(10);
  }
  EXPECT_EQ(window.snapshots_received(), 1);
  EXPECT_EQ(calls.load(), 1);
  EXPECT_FALSE(window.scan_running());
  // The same message from anyone else carries nothing the window would take or free.
  SendMessageW(window.hwnd(), kMessageSnapshot, 0, 0x12345678);
  EXPECT_EQ(window.snapshots_received(), 1);
  // The event stays signalled after SetEvent, so this scan's callback returns at once and its
  // result is still queued when the window is destroyed.
  window.StartDeviceScan();  // allowed again; its result is still queued when the window goes
  DestroyWindow(window.hwnd());
  EXPECT_FALSE(window.scan_running());
  CloseHandle(release);
}

TEST(MainWindowScan, InlineScansDeliverAtOnce) {
  MainWindowOptions options;
  // Inline scanning runs the callback inside SwitchPage, so the snapshot is counted without
  // pumping messages.
  options.scan_inline = true;
  options.scan_devices = [](const std::vector<std::string>&) { return DeviceSnapshot{}; };
  MainWindow window;
  ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr), options));
  window.SwitchPage(5);
  EXPECT_EQ(window.snapshots_received(), 1);
  EXPECT_FALSE(window.scan_running());
}

}  // namespace
}  // namespace fg
