/*
 * Tests ReadBundleFolder on real files in a scratch folder and then passes each result to
 * CheckBundle. They cover a full round trip, a link that is listed but not followed, reading that
 * stops once the running total passes its limit, and entries past the entry limit left unread.
 * Outside Windows they also check that a pipe under an image or manifest name is flagged as not
 * regular and refused for that reason alone.
 */
#include "firmware/bundle_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "firmware/bundle_check.h"
#include "firmware/testing/bundle_fixture.h"
#include "platform/testing/scratch_folder.h"
#include "platform/utf.h"

namespace fg {
namespace {

using fg::testing::BundleFiles;
using fg::testing::GoodBundle;
using fg::testing::ScratchFolder;
namespace fs = std::filesystem;

// A file of that size without writing it: sparse where the file system allows.
bool MakeSizedFile(const std::wstring& path, uint64_t size) {
  // An empty file is extended with resize_file, so sizes near the total limit need not be written
  // out.
  if (!fg::testing::WriteTestFile(path, "")) return false;
  std::error_code ec;
  fs::resize_file(fs::path(path), size, ec);
  return !ec;
}

TEST(ReadBundleFolder, AWrittenBundleReadsBackAndPasses) {
  ScratchFolder dir;
  const BundleFiles files = GoodBundle();
  ASSERT_TRUE(files.WriteTo(dir.path()));
  std::optional<std::vector<BundleEntry>> entries = ReadBundleFolder(dir.path());
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), files.files.size());
  for (const BundleEntry& entry : *entries) {
    EXPECT_EQ(entry.bytes.size(), entry.size) << entry.name;
    EXPECT_FALSE(entry.is_link || entry.is_directory) << entry.name;
  }
  const BundleCheck check = CheckBundle(std::move(*entries));
  EXPECT_TRUE(check.importable());
  EXPECT_EQ(check.images.size(), 3u);
  // A folder that cannot be listed gives no result at all, not an empty list.
  EXPECT_FALSE(ReadBundleFolder(dir.File(L"missing")).has_value());
}

TEST(ReadBundleFolder, LinksAreListedButNeverFollowed) {
  ScratchFolder dir, elsewhere;
  BundleFiles files = GoodBundle();
  const std::string image = *files.Find("ostraval_right.uf2");
  files.Remove("ostraval_right.uf2");
  ASSERT_TRUE(files.WriteTo(dir.path()));
  ASSERT_TRUE(fg::testing::WriteTestFile(elsewhere.File(L"ostraval_right.uf2"), image));
  std::error_code ec;
  fs::create_symlink(fs::path(elsewhere.File(L"ostraval_right.uf2")), fs::path(dir.File(L"ostraval_right.uf2")), ec);
  // Where the platform refuses to create the link, the test is skipped rather than failed.
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  std::optional<std::vector<BundleEntry>> entries = ReadBundleFolder(dir.path());
  ASSERT_TRUE(entries.has_value());
  for (const BundleEntry& entry : *entries) {
    if (entry.name != "ostraval_right.uf2") continue;
    EXPECT_TRUE(entry.is_link);
    EXPECT_TRUE(entry.bytes.empty());
  }
  const BundleCheck check = CheckBundle(std::move(*entries));
  const std::vector<Reject> expected = {{RejectCode::kLink, "ostraval_right.uf2", ""}};
  EXPECT_EQ(check.rejects, expected);
  // Only the link is refused, and the other two images are still accepted.
  EXPECT_EQ(check.images.size(), 2u);
}

TEST(ReadBundleFolder, StopsReadingOncePastTheTotalLimit) {
  ScratchFolder dir;
  ASSERT_TRUE(GoodBundle().WriteTo(dir.path()));
  ASSERT_TRUE(MakeSizedFile(dir.File(L"big.bin"), kBundleMaxTotalBytes - 1000));
  // One file takes the total past its limit when added to the fixture, and the other is over the
  // image limit. Neither of the two is ever read.
  ASSERT_TRUE(MakeSizedFile(dir.File(L"large.uf2"), kBundleMaxImageBytes + 1));
  std::optional<std::vector<BundleEntry>> entries = ReadBundleFolder(dir.path());
  ASSERT_TRUE(entries.has_value());
  // Whatever order the folder lists them in: an entry is read exactly while the sizes so far,
  // its own included, stay within the total, and never when it is too large for an image.
  uint64_t running = 0;
  size_t read = 0;
  for (const BundleEntry& entry : *entries) {
    running += entry.size;
    const bool should_read = running <= kBundleMaxTotalBytes && entry.size <= kBundleMaxImageBytes;
    // Every entry has a size above zero, so empty bytes can only mean the entry was not read.
    ASSERT_GT(entry.size, 0u);
    EXPECT_EQ(!entry.bytes.empty(), should_read) << entry.name;
    if (should_read) {
      EXPECT_EQ(entry.bytes.size(), entry.size) << entry.name;
      ++read;
    }
  }
  EXPECT_LT(read, entries->size());
  const BundleCheck check = CheckBundle(std::move(*entries));
  ASSERT_FALSE(check.rejects.empty());
  // The entry walk finds nothing else to refuse here, so the total reject comes first.
  EXPECT_EQ(check.rejects[0].code, RejectCode::kTotalTooLarge);
}

TEST(ReadBundleFolder, ReadsNothingAfterTheEntryLimit) {
  ScratchFolder dir;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(fg::testing::WriteTestFile(dir.File(L"f" + std::to_wstring(i) + L".txt"), "abc"));
  }
  std::optional<std::vector<BundleEntry>> entries = ReadBundleFolder(dir.path());
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 40u);
  for (size_t i = 0; i < entries->size(); ++i) {
    // 40 files against a limit of 32: entries at index 32 and later stay empty.
    EXPECT_EQ((*entries)[i].bytes, i < kBundleMaxEntries ? "abc" : "") << i;
  }
}

#ifndef _WIN32
TEST(ReadBundleFolder, APipeUnderAnImageOrManifestNameIsRefusedAsNoRegularFile) {
  for (const char* name : {"ostraval_right.uf2", "manifest.json"}) {
    ScratchFolder dir;
    BundleFiles files = GoodBundle();
    files.Remove(name);
    ASSERT_TRUE(files.WriteTo(dir.path()));
    ASSERT_EQ(mkfifo(fs::path(dir.File(fg::Utf8ToWide(name))).c_str(), 0600), 0);
    // Listing and reading must not wait for a writer that never comes.
    std::optional<std::vector<BundleEntry>> entries = ReadBundleFolder(dir.path());
    ASSERT_TRUE(entries.has_value());
    const BundleCheck check = CheckBundle(std::move(*entries));
    const std::vector<Reject> expected = {{RejectCode::kNotRegularFile, name, ""}};
    // For the manifest, CheckBundle returns right after the not-regular reject. For the image, the
    // entry is found and flagged, so no missing-file reject appears.
    EXPECT_EQ(check.rejects, expected) << name;
  }
}
#endif

}  // namespace
}  // namespace fg
