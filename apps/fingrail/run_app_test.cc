/*
 * Runs RunApp end to end against scratch database files. A thread timer closes the main window so
 * the message loop returns. Each test checks the exit code and whether the file on disk was left
 * as it was.
 */
#include "apps/fingrail/run_app.h"

#include <gtest/gtest.h>

#include "apps/fingrail/main_window.h"
#include "platform/files.h"
#include "platform/testing/scratch_folder.h"

namespace fg {
namespace {

using fg::testing::ReadTestFile;
using fg::testing::ScratchFolder;
using fg::testing::WriteTestFile;


// Closes the main window once it is up, as a user clicking the close box would.
void CALLBACK CloseMainWindow(HWND, UINT, UINT_PTR timer, DWORD) {
  // The timer keeps firing until a main window exists. It is killed as soon as one is found, so
  // only one close is posted.
  if (HWND window = FindWindowW(kMainWindowClass, nullptr)) {
    KillTimer(nullptr, timer);
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
}

TEST(RunApp, ClosingTheProblemScreenEndsWithoutDatabaseAndTouchesNothing) {
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  // Bytes that are no database, so the open fails and the problem screen is shown.
  const std::string garbage(8192, '\x5A');
  ASSERT_TRUE(WriteTestFile(path, garbage));
  LaunchOptions options;
  options.db = path;
  // Set before RunApp, because RunApp returns only after its message loop ends. Closing the screen
  // is not a retry.
  SetTimer(nullptr, 0, 200, CloseMainWindow);
  EXPECT_EQ(RunApp(GetModuleHandleW(nullptr), options), kExitNoDatabase);
  // Quitting without moving the file aside must leave the damaged file unchanged, byte for byte.
  EXPECT_EQ(ReadTestFile(path), garbage);
  EXPECT_EQ(FindWindowW(kMainWindowClass, nullptr), nullptr);
}

TEST(RunApp, ANormalRunEndsWithZeroWhenTheWindowIsClosed) {
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  LaunchOptions options;
  options.db = path;
  SetTimer(nullptr, 0, 200, CloseMainWindow);
  EXPECT_EQ(RunApp(GetModuleHandleW(nullptr), options), kExitOk);
  EXPECT_TRUE(PathExists(path));  // a missing file is created with the current schema
}

TEST(RunApp, SmokeModeRefusesADamagedFileAtOnce) {
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  // No timer here: smoke mode returns before any window is shown.
  ASSERT_TRUE(WriteTestFile(path, std::string(4096, '\x11')));
  LaunchOptions options;
  options.smoke = true;
  options.db = path;
  EXPECT_EQ(RunApp(GetModuleHandleW(nullptr), options), kExitNoDatabase);
  EXPECT_EQ(ReadTestFile(path), std::string(4096, '\x11'));
}

}  // namespace
}  // namespace fg
