/*
 * Tests WriteUf2Pieces against an in-memory DriveFile that fails, shortens or intervenes where
 * told, and against a scripted file on a fake bootloader drive. DriveImagePath and CheckRootShape
 * are tested too. The table test runs each failure on a fresh file and control, and checks that
 * the error, byte count, reported progress and closing agree.
 */
#include "firmware/flashing/drive_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "firmware/flashing/drive_check.h"
#include "firmware/flashing/testing/flash_fixture.h"
#include "firmware/testing/bundle_fixture.h"
#include "platform/files.h"
#include "platform/testing/scratch_folder.h"

namespace fg {
namespace {

using fg::testing::DriveFileScript;
using fg::testing::FakeBootloaderDrive;
using fg::testing::ReadTestFile;
using fg::testing::ScriptedDriveFile;

// A drive file in memory that records what the writer did and fails where it is told.
class MemoryDriveFile : public DriveFile {
 public:
  uint32_t create_error = 0;
  // Compared with the number of pieces already received, so 0 fails the first Write and 1 the
  // second.
  std::optional<size_t> fail_piece;  // index of the piece that fails
  uint32_t fail_error = 31;
  // With fail_piece, keeps half of that piece and returns 0 with a short written count, instead of
  // returning fail_error.
  bool short_piece = false;
  uint32_t flush_error = 0;
  uint32_t close_error = 0;
  // Runs at the start of every Write, so a test can read progress or request an abort mid-piece.
  std::function<void(uint64_t)> before_piece;  // given the offset

  int creates = 0, flushes = 0, closes = 0;
  std::wstring path;
  std::vector<size_t> pieces;
  std::string content;

  uint32_t Create(const std::wstring& p) override {
    ++creates;
    path = p;
    return create_error;
  }
  uint32_t Write(std::string_view piece, size_t* written) override {
    if (before_piece) before_piece(content.size());
    *written = 0;
    // The failing piece is recorded at its full requested size even when none or only half of it
    // is kept.
    if (fail_piece && pieces.size() == *fail_piece) {
      pieces.push_back(piece.size());
      if (!short_piece) return fail_error;
      piece = piece.substr(0, piece.size() / 2);
    } else {
      pieces.push_back(piece.size());
    }
    content.append(piece);
    *written = piece.size();
    return 0;
  }
  uint32_t Flush() override {
    ++flushes;
    return flush_error;
  }
  uint32_t Close() override {
    ++closes;
    return close_error;
  }
  void Cancel() override {}
};

std::string Image(size_t blocks) { return std::string(blocks * 512, 'u'); }

TEST(WriteUf2Pieces, WritesTheWholeFileInPiecesAndReportsProgress) {
  MemoryDriveFile file;
  const std::string bytes = Image(137);  // 70144 bytes: two whole pieces and the rest
  WriteControl control(bytes.size());
  std::vector<uint64_t> seen;
  file.before_piece = [&](uint64_t) { seen.push_back(control.written()); };
  const WriteOutcome outcome = WriteUf2Pieces(file, L"E:\\", bytes, control);
  EXPECT_TRUE(outcome.complete);
  EXPECT_EQ(outcome.bytes, bytes.size());
  EXPECT_EQ(outcome.error, 0u);
  EXPECT_EQ(file.path, L"E:\\FINGRAIL.UF2");
  // 137 blocks are 70144 bytes: two pieces of 32768 leave 70144 − 65536 = 4608 for the last.
  EXPECT_EQ(file.pieces, (std::vector<size_t>{32768, 32768, 4608}));
  // Each value is the progress seen as a piece starts. Report runs only after a piece, so these
  // are the totals before each one.
  EXPECT_EQ(seen, (std::vector<uint64_t>{0, 32768, 65536}));
  EXPECT_EQ(control.written(), bytes.size());
  EXPECT_EQ(file.content, bytes);
  EXPECT_EQ(file.flushes, 1);
  EXPECT_EQ(file.closes, 1);
}

TEST(WriteUf2Pieces, EveryFailureStopsWithItsErrorAndTheFileIsStillClosed) {
  struct Case {
    const char* name;
    std::string bytes;
    std::function<void(MemoryDriveFile&, WriteControl&)> setup;
    WriteOutcome expected;
    int creates;
  };
  // Each expected outcome lists complete, bytes and error, with only_closing_failed last and false
  // when left out. The final number is how many times Create must run.
  const Case cases[] = {
      {"1000 bytes is no UF2 length", std::string(1000, 'u'), nullptr, {false, 0, 13}, 0},
      {"nothing to write", "", nullptr, {false, 0, 13}, 0},
      {"the file cannot be created", Image(8), [](MemoryDriveFile& f, WriteControl&) { f.create_error = 5; },
       {false, 0, 5}, 1},
      {"the second piece fails", Image(137), [](MemoryDriveFile& f, WriteControl&) { f.fail_piece = 1; },
       {false, 32768, 31}, 1},
      {"a short piece", Image(137),
       [](MemoryDriveFile& f, WriteControl&) {
         // Half of the second piece is kept: 32768 + 16384 bytes. Write returns 0, so the writer
         // itself supplies 29 for the short count.
         f.fail_piece = 1;
         f.short_piece = true;
       },
       {false, 32768 + 16384, 29}, 1},
      {"the flush fails", Image(8), [](MemoryDriveFile& f, WriteControl&) { f.flush_error = 1117; },
       {false, 4096, 1117, true}, 1},
      {"the close fails", Image(8), [](MemoryDriveFile& f, WriteControl&) { f.close_error = 1117; },
       {false, 4096, 1117, true}, 1},
      {"the first error is kept", Image(137),
       [](MemoryDriveFile& f, WriteControl&) {
         // The first piece fails with 31, and the later flush error 1117 does not replace it.
         // Since no piece was taken, only_closing_failed stays false.
         f.fail_piece = 0;
         f.flush_error = 1117;
       },
       {false, 0, 31}, 1},
      {"stopped before the start", Image(8), [](MemoryDriveFile&, WriteControl& c) { c.RequestAbort(); },
       {false, 0, 1167}, 0},
      // Asked to stop while the first piece is being written: that piece ends, no other starts.
      {"stopped during the first piece", Image(137),
       [](MemoryDriveFile& f, WriteControl& c) {
         // The abort comes inside Write, after the check before the piece. Cancel does nothing
         // here, so the 32768-byte piece still counts, and the check before the second piece stops
         // with 1167.
         f.before_piece = [&c](uint64_t offset) {
           if (offset == 0) c.RequestAbort();
         };
       },
       {false, 32768, 1167}, 1},
  };
  for (const Case& c : cases) {
    MemoryDriveFile file;
    WriteControl control(c.bytes.size());
    if (c.setup) c.setup(file, control);
    const WriteOutcome outcome = WriteUf2Pieces(file, L"E:\\", c.bytes, control);
    EXPECT_EQ(outcome.complete, c.expected.complete) << c.name;
    EXPECT_EQ(outcome.error, c.expected.error) << c.name;
    EXPECT_EQ(outcome.bytes, c.expected.bytes) << c.name;
    EXPECT_EQ(outcome.only_closing_failed, c.expected.only_closing_failed) << c.name;
    EXPECT_EQ(control.written(), c.expected.bytes) << c.name;
    // Rejected lengths and an abort before the start return before Create. When Create fails with
    // 5, the writer returns at once, so nothing is flushed or closed.
    EXPECT_EQ(file.creates, c.creates) << c.name;
    // Whatever was opened is flushed and closed.
    EXPECT_EQ(file.closes, c.expected.error == 5 ? 0 : file.creates) << c.name;
  }
}

TEST(WriteUf2Pieces, TheFileOnTheDriveIsWrittenInPlace) {
  FakeBootloaderDrive drive("BOOTLEFT1", ImageRole::kCentral);
  // An older, longer file of that name is replaced, and no other name ever appears.
  ASSERT_TRUE(fg::testing::WriteTestFile(drive.written_file(), std::string(20000, 'o')));
  const std::string image = fg::testing::MakeImage(ImageRole::kCentral, "Ostraval", 200);
  ScriptedDriveFile file{DriveFileScript{}};
  WriteControl control(image.size());
  const WriteOutcome outcome = WriteUf2Pieces(file, drive.root(), image, control);
  ASSERT_TRUE(outcome.complete) << outcome.error;
  // Exact equality shows that nothing of the older 20000-byte content remains after the written
  // bytes.
  EXPECT_EQ(ReadTestFile(drive.written_file()), image);
  std::vector<std::wstring> names;
  const std::vector<FolderEntry> entries = ListFolder(drive.root()).value_or(std::vector<FolderEntry>{});
  for (const FolderEntry& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"CURRENT.UF2", L"FINGRAIL.UF2", L"INFO_UF2.TXT"}));
}

TEST(DriveImagePath, OneSeparatorBeforeTheName) {
  // A root ending in a separator gets none added, while E: gets a backslash.
  EXPECT_EQ(DriveImagePath(L"E:\\"), L"E:\\FINGRAIL.UF2");
  EXPECT_EQ(DriveImagePath(L"E:"), L"E:\\FINGRAIL.UF2");
  EXPECT_EQ(DriveImagePath(L"\\\\?\\Volume{12ab}\\"), L"\\\\?\\Volume{12ab}\\FINGRAIL.UF2");
  EXPECT_EQ(DriveImagePath(L"/media/nano/"), L"/media/nano/FINGRAIL.UF2");
}

TEST(CheckRootShape, EmptyAndRelativeRootsAreRefused) {
  EXPECT_EQ(CheckRootShape(L"").problem, "no_root");
  EXPECT_EQ(CheckRootShape(L"nano\\").problem, "relative_root");
  EXPECT_EQ(CheckRootShape(L"FINGRAIL").problem, "relative_root");
#ifdef _WIN32
  EXPECT_TRUE(CheckRootShape(L"E:\\").ok);
  EXPECT_TRUE(CheckRootShape(L"\\\\?\\Volume{12ab}\\").ok);
  EXPECT_EQ(CheckRootShape(L"E:").problem, "relative_root");
  EXPECT_EQ(CheckRootShape(L"\\nano").problem, "relative_root");
#else
  EXPECT_TRUE(CheckRootShape(L"/media/nano/").ok);
#endif
}

}  // namespace
}  // namespace fg
