#include "platform/files.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"

namespace fg {
namespace {

using fg::testing::ReadTestFile;
using fg::testing::ScratchFolder;
using fg::testing::WriteTestFile;

TEST(Files, FolderOfCutsAtTheLastSeparatorOfEitherKind) {
  EXPECT_EQ(FolderOf(L"C:\\Tools\\Fingrail\\fingrail.db"), L"C:\\Tools\\Fingrail");
  EXPECT_EQ(FolderOf(L"a/b\\c"), L"a/b");
  EXPECT_EQ(FolderOf(L"fingrail.db"), L".");
  EXPECT_EQ(FolderOf(L"\\x"), L"");
}

TEST(Files, MoveRefusesAnExistingTargetUnlessAskedToReplace) {
  ScratchFolder dir;
  ASSERT_TRUE(WriteTestFile(dir.File(L"a"), "new"));
  ASSERT_TRUE(WriteTestFile(dir.File(L"b"), "old"));
  EXPECT_FALSE(MoveFileDurably(dir.File(L"a"), dir.File(L"b"), false));
  EXPECT_EQ(ReadTestFile(dir.File(L"b")), "old");
  EXPECT_TRUE(PathExists(dir.File(L"a")));
  EXPECT_TRUE(MoveFileDurably(dir.File(L"a"), dir.File(L"b"), true));
  EXPECT_EQ(ReadTestFile(dir.File(L"b")), "new");
  EXPECT_FALSE(PathExists(dir.File(L"a")));
  EXPECT_FALSE(MoveFileDurably(dir.File(L"missing"), dir.File(L"c"), false));
}

TEST(Files, ReadWholeFileHonoursItsLimit) {
  ScratchFolder dir;
  ASSERT_TRUE(WriteTestFile(dir.File(L"f"), "12345"));
  FileBytes exact = ReadWholeFile(dir.File(L"f"), 5);
  EXPECT_EQ(exact.status, ReadStatus::kOk);
  EXPECT_EQ(exact.bytes, "12345");
  EXPECT_EQ(ReadWholeFile(dir.File(L"f"), 4).status, ReadStatus::kTooLarge);
  EXPECT_EQ(ReadWholeFile(dir.File(L"nothing"), 4).status, ReadStatus::kNotFound);
  EXPECT_NE(ReadWholeFile(dir.path(), 100).status, ReadStatus::kOk);  // a folder is no file
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  ScratchFolder dir;
  const std::wstring target = dir.File(L"profile.json");
  ASSERT_TRUE(WriteTestFile(target, "old contents"));
  EXPECT_TRUE(WriteFileAtomically(target, "new"));
  EXPECT_EQ(ReadTestFile(target), "new");
  EXPECT_FALSE(PathExists(target + L".fgr-tmp"));
  // A folder where the file should go makes the write fail without touching it.
  ASSERT_TRUE(CreateFolder(dir.File(L"blocked")));
  EXPECT_FALSE(WriteFileAtomically(dir.File(L"blocked"), "x"));
  EXPECT_TRUE(IsFolder(dir.File(L"blocked")));
  EXPECT_FALSE(PathExists(dir.File(L"blocked.fgr-tmp")));
}

TEST(Files, FoldersEndWithASeparator) {
  for (const std::wstring& folder : {TempFolder(), ProgramFolder()}) {
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.back() == L'/' || folder.back() == L'\\');
    EXPECT_TRUE(IsFolder(folder));
  }
}

}  // namespace
}  // namespace fg
