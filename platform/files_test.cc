/*
 * Exercises the file layer against a real scratch folder. The tests cover path cutting, moves with
 * and without replace, size limits, refusal of pipes and devices, atomic writes, removal of stale
 * temporary files, listing without following links, and rereading a listed file only while it
 * still matches the listing. ScratchFolder gives each test its own folder, and NamesIn sorts the
 * listing so results can be compared with literal vectors.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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
  // A cut at the very first character leaves an empty folder, not ".".
  EXPECT_EQ(FolderOf(L"\\x"), L"");
}

TEST(Files, MoveRefusesAnExistingTargetUnlessAskedToReplace) {
  ScratchFolder dir;
  ASSERT_TRUE(WriteTestFile(dir.File(L"a"), "new"));
  ASSERT_TRUE(WriteTestFile(dir.File(L"b"), "old"));
  // The refused move must leave both files as they were: the target keeps "old" and the source
  // stays.
  EXPECT_FALSE(MoveFileDurably(dir.File(L"a"), dir.File(L"b"), false));
  EXPECT_EQ(ReadTestFile(dir.File(L"b")), "old");
  EXPECT_TRUE(PathExists(dir.File(L"a")));
  EXPECT_TRUE(MoveFileDurably(dir.File(L"a"), dir.File(L"b"), true));
  EXPECT_EQ(ReadTestFile(dir.File(L"b")), "new");
  EXPECT_FALSE(PathExists(dir.File(L"a")));
  // A missing source fails even when the target does not exist.
  EXPECT_FALSE(MoveFileDurably(dir.File(L"missing"), dir.File(L"c"), false));
}

TEST(Files, ReadWholeFileHonoursItsLimit) {
  ScratchFolder dir;
  ASSERT_TRUE(WriteTestFile(dir.File(L"f"), "12345"));
  FileBytes exact = ReadWholeFile(dir.File(L"f"), 5);
  EXPECT_EQ(exact.status, ReadStatus::kOk);
  EXPECT_EQ(exact.bytes, "12345");
  // A limit one byte short of the file's five bytes refuses it, while an exact fit is read.
  EXPECT_EQ(ReadWholeFile(dir.File(L"f"), 4).status, ReadStatus::kTooLarge);
  EXPECT_EQ(ReadWholeFile(dir.File(L"nothing"), 4).status, ReadStatus::kNotFound);
  EXPECT_NE(ReadWholeFile(dir.path(), 100).status, ReadStatus::kOk);  // a folder is no file
}

#ifndef _WIN32
TEST(Files, APipeUnderTheNameIsRefusedWithoutWaiting) {
  ScratchFolder dir;
  // mkfifo needs a narrow path, so the wide scratch path is converted first.
  const std::string fifo = std::filesystem::path(dir.File(L"pipe")).string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Without a writer, opening the pipe for reading would block for ever; the status says why the
  // name was not read, so that callers can tell the user it is no regular file.
  EXPECT_EQ(ReadWholeFile(dir.File(L"pipe"), 100).status, ReadStatus::kNotRegular);
  EXPECT_EQ(ReadListedFile(dir.path(), L"pipe", 0, 100).status, ReadStatus::kNotRegular);
  // A device is no regular file either.
  EXPECT_EQ(ReadWholeFile(L"/dev/null", 100).status, ReadStatus::kNotRegular);
}
#endif

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  // A folder that cannot be listed gives an empty vector. Sorting removes the system's listing
  // order.
  for (const FolderEntry& e : ListFolder(folder).value_or(std::vector<FolderEntry>{})) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  ScratchFolder dir;
  const std::wstring target = dir.File(L"profile.json");
  ASSERT_TRUE(WriteTestFile(target, "old contents"));
  EXPECT_TRUE(WriteFileAtomically(target, "new"));
  EXPECT_EQ(ReadTestFile(target), "new");
  // Only the target remains, which shows the temporary file was removed after the move.
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::wstring>{L"profile.json"});
  // A folder where the file should go makes the write fail without touching it, and the
  // temporary file goes too.
  ASSERT_TRUE(CreateFolder(dir.File(L"blocked")));
  EXPECT_FALSE(WriteFileAtomically(dir.File(L"blocked"), "x"));
  EXPECT_TRUE(IsFolder(dir.File(L"blocked")));
  // The failed write leaves no temporary name behind either.
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::wstring>{L"blocked", L"profile.json"}));
}

TEST(Files, TemporaryFilesOfEndedProcessesAreRemovedAndOthersKept) {
  ScratchFolder dir;
  constexpr uint32_t kEnded = 2147483000u;  // beyond any process number the system gives
  const std::wstring ended = TemporaryNameFor(L"a.log", kEnded, 3);
  const std::wstring mine = TemporaryNameFor(L"b.log", CurrentProcessId(), 7);
  EXPECT_EQ(TemporaryFileOwner(ended), std::optional<uint32_t>(kEnded));
  EXPECT_EQ(TemporaryFileOwner(L"c.log.fgr-tmp"), std::optional<uint32_t>(0u));  // before names held it
  EXPECT_EQ(TemporaryFileOwner(L"c.log.x-1.fgr-tmp"), std::optional<uint32_t>(0u));
  EXPECT_FALSE(TemporaryFileOwner(L"c.log").has_value());
  EXPECT_FALSE(TemporaryFileOwner(L".fgr-tmp").has_value());
  for (const std::wstring& name : {ended, mine, std::wstring(L"c.log.fgr-tmp"), std::wstring(L"keep.log")}) {
    ASSERT_TRUE(WriteTestFile(dir.File(name), "x"));
  }
  ASSERT_TRUE(CreateFolder(dir.File(L"d.fgr-tmp")));
  // Two files go: the ended process's file and the ownerless "c.log.fgr-tmp". The own process's
  // file, the non-temporary "keep.log" and the folder "d.fgr-tmp" stay.
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.path()), 2);
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::wstring>{mine, L"d.fgr-tmp", L"keep.log"}));
  // A folder that cannot be listed deletes nothing.
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.File(L"missing")), 0);
}

TEST(Files, ListFolderReportsEntriesWithoutFollowingLinks) {
  ScratchFolder dir;
  ASSERT_TRUE(WriteTestFile(dir.File(L"a.uf2"), "12345"));
  ASSERT_TRUE(CreateFolder(dir.File(L"sub")));
  std::error_code ec;
  // Creating a link may fail on some systems. `have_link` adjusts the expected counts instead of
  // failing the test.
  std::filesystem::create_symlink(std::filesystem::path(dir.File(L"a.uf2")), std::filesystem::path(dir.File(L"link")),
                                  ec);
  const bool have_link = !ec;
  std::optional<std::vector<FolderEntry>> listed = ListFolder(dir.path());
  ASSERT_TRUE(listed.has_value());
  std::vector<FolderEntry> entries = *listed;
  // Sorted by name, the order is "a.uf2", then "link" when present, then "sub", so the folder is
  // always last.
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& x, const FolderEntry& y) { return x.name < y.name; });
  ASSERT_EQ(entries.size(), have_link ? 3u : 2u);
  EXPECT_EQ(entries[0].name, L"a.uf2");
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_FALSE(entries[0].is_link || entries[0].is_directory);
  if (have_link) {
    EXPECT_EQ(entries[1].name, L"link");
    EXPECT_TRUE(entries[1].is_link);
    // The link leads to a readable file, and still it is not read.
    EXPECT_NE(ReadListedFile(dir.path(), L"link", 5, 100).status, ReadStatus::kOk);
  }
  EXPECT_TRUE(entries.back().is_directory);
  EXPECT_FALSE(ListFolder(dir.File(L"missing")).has_value());
  // Listing a regular file fails just as listing a missing folder does.
  EXPECT_FALSE(ListFolder(dir.File(L"a.uf2")).has_value());
}

TEST(Files, ReadListedFileTrustsNothingThatChangedSinceTheListing) {
  ScratchFolder dir;
  ASSERT_TRUE(WriteTestFile(dir.File(L"f"), "12345"));
  ASSERT_TRUE(CreateFolder(dir.File(L"sub")));
  ASSERT_TRUE(WriteTestFile(dir.File(L"sub") + L"/g", "x"));
  FileBytes same = ReadListedFile(dir.path(), L"f", 5, 5);
  EXPECT_EQ(same.status, ReadStatus::kOk);
  EXPECT_EQ(same.bytes, "12345");
  // The folder may be given without its trailing separator.
  EXPECT_EQ(ReadListedFile(dir.path().substr(0, dir.path().size() - 1), L"f", 5, 5).bytes, "12345");
  // The listed size is checked in both directions: a file now smaller than listed fails, and so
  // does one now larger.
  EXPECT_EQ(ReadListedFile(dir.path(), L"f", 6, 10).status, ReadStatus::kFailed);  // shrank
  EXPECT_EQ(ReadListedFile(dir.path(), L"f", 4, 10).status, ReadStatus::kFailed);  // grew
  // A listed size above the limit is refused before any reading.
  EXPECT_EQ(ReadListedFile(dir.path(), L"f", 5, 4).status, ReadStatus::kTooLarge);
  EXPECT_EQ(ReadListedFile(dir.path(), L"gone", 5, 10).status, ReadStatus::kNotFound);
  EXPECT_EQ(ReadListedFile(dir.path(), L"sub", 0, 10).status, ReadStatus::kFailed);
  // A name is one segment of the listed folder, never a path.
  for (const std::wstring& name : {std::wstring(L"sub/g"), std::wstring(L".."), std::wstring(L""), std::wstring(L"sub\\g")}) {
    EXPECT_NE(ReadListedFile(dir.path(), name, 1, 10).status, ReadStatus::kOk);
  }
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
