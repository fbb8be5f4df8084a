#include "apps/fingrail/instance_lock.h"

#include <gtest/gtest.h>

#include <cwctype>

#include "platform/testing/scratch_folder.h"

namespace fg {
namespace {

TEST(InstanceLock, OneProgramPerDatabaseFileHoweverItIsNamed) {
  fg::testing::ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  {
    InstanceLock holder(path);
    ASSERT_TRUE(holder.first());
    std::wstring upper = path;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    EXPECT_FALSE(InstanceLock(upper).first());
    EXPECT_FALSE(InstanceLock(dir.File(L"sub\\..\\fingrail.db")).first());
    EXPECT_TRUE(InstanceLock(dir.File(L"other.db")).first());

    // A later start finds the holder's window, and only once it was marked.
    HWND window = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    InstanceLock second(path);
    EXPECT_FALSE(second.ShowHolder());
    holder.Mark(window);
    EXPECT_TRUE(second.ShowHolder());
    EXPECT_FALSE(InstanceLock(dir.File(L"other.db")).ShowHolder());
    DestroyWindow(window);
  }
  // The lock goes with its holder.
  EXPECT_TRUE(InstanceLock(path).first());
}

}  // namespace
}  // namespace fg
