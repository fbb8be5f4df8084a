// The real Windows writer and drive check, run under Wine against a fake bootloader drive: a
// scratch folder holding INFO_UF2.TXT and CURRENT.UF2.
#include "firmware/win32/drive_access.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "devices/endpoint_facts.h"
#include "devices/seen_endpoints.h"
#include "firmware/flashing/flash_flow.h"
#include "firmware/flashing/testing/flash_fixture.h"
#include "firmware/shelf/testing/shelf_fixture.h"
#include "platform/files.h"

namespace fg {
namespace {

using fg::testing::FakeBootloaderDrive;
using fg::testing::ReadTestFile;
using fg::testing::Scan;
using namespace std::chrono_literals;

// Sorts the names so that comparisons do not depend on listing order; a folder that cannot be
// listed gives an empty vector.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  for (const FolderEntry& entry : ListFolder(folder).value_or(std::vector<FolderEntry>{})) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteUf2ToDrive, WritesTheOneFileInPlace) {
  FakeBootloaderDrive drive("BOOTLEFT1", ImageRole::kCentral);
  // Creating FINGRAIL.UF2 first with other bytes shows that the writer replaces an existing file,
  // since the read-back below must equal the image exactly.
  ASSERT_TRUE(fg::testing::WriteTestFile(drive.written_file(), std::string(300000, 'o')));
  const std::string image = fg::testing::MakeImage(ImageRole::kCentral, "Ostraval", 300);
  WriteControl control(image.size());
  const WriteOutcome outcome = WriteUf2ToDrive(drive.root(), image, control);
  EXPECT_TRUE(outcome.complete);
  EXPECT_EQ(outcome.error, 0u);
  EXPECT_EQ(outcome.bytes, image.size());
  EXPECT_EQ(control.written(), image.size());
  EXPECT_EQ(ReadTestFile(drive.written_file()), image);
  // No temporary name, no rename: only the bootloader's files and ours.
  EXPECT_EQ(NamesIn(drive.root()), (std::vector<std::wstring>{L"CURRENT.UF2", L"FINGRAIL.UF2", L"INFO_UF2.TXT"}));
  // The root may come without its trailing separator.
  std::wstring bare = drive.root();
  bare.pop_back();
  WriteControl again(image.size());
  // A fresh WriteControl starts the second write from zero written bytes; the first control
  // already counted the whole image.
  EXPECT_TRUE(WriteUf2ToDrive(bare, image, again).complete);
}

TEST(WriteUf2ToDrive, RefusesWhatIsNoUf2AndReportsWindowsErrors) {
  FakeBootloaderDrive drive("BOOTLEFT1", ImageRole::kCentral);
  WriteControl odd(1000);
  // A run of one letter is not UF2, so the writer returns an error and never creates the file, as
  // drive.written() shows.
  const WriteOutcome refused = WriteUf2ToDrive(drive.root(), std::string(1000, 'u'), odd);
  EXPECT_EQ(refused.error, 13u);
  EXPECT_FALSE(drive.written());

  const std::string image = fg::testing::MakeImage(ImageRole::kCentral);
  WriteControl missing(image.size());
  // A subfolder that does not exist makes file creation fail, and the Windows error code is passed
  // through unchanged as the outcome's error.
  const WriteOutcome nowhere = WriteUf2ToDrive(drive.root() + L"gone\\", image, missing);
  EXPECT_FALSE(nowhere.complete);
  EXPECT_EQ(nowhere.error, static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));

  WriteControl stopped(image.size());
  // With the abort requested before writing starts, the writer returns its abort error and no file
  // appears on the drive.
  stopped.RequestAbort();
  EXPECT_EQ(WriteUf2ToDrive(drive.root(), image, stopped).error, 1167u);
  EXPECT_FALSE(drive.written());
}

TEST(VerifyBootloaderDrive, AFolderOnAFixedDiskIsNoBootloaderDrive) {
  FakeBootloaderDrive drive("BOOTLEFT1", ImageRole::kCentral);
  // The fake drive is a scratch folder on a fixed disk, so the check reports not_removable even
  // when given the drive's own volume serial; the system drive is refused too.
  const DriveCheck check = VerifyBootloaderDrive(ExpectedDrive{drive.root(), "BOOTLEFT1", drive.volume_serial, std::nullopt});
  EXPECT_FALSE(check.ok);
  EXPECT_EQ(check.problem, "not_removable");
  EXPECT_FALSE(VerifyBootloaderDrive(ExpectedDrive{L"C:\\", "BOOTLEFT1", drive.volume_serial, std::nullopt}).ok);
}

using fg::testing::Notifications;

class WindowsFlash : public fg::testing::ShelfFixture {
 protected:
  // Imports the good bundle into the shelf, creates one keyboard, and registers every endpoint
  // seen in a scan of the fake drive as that keyboard's left bootloader.
  void SetUp() override {
    ShelfFixture::SetUp();
    const ImportResult imported = ImportGoodBundle();
    ASSERT_TRUE(imported.ok);
    // The first imported image is the one every queued write job uses.
    image_ = imported.image_ids[0];
    keyboard_ = *CreateKeyboard(*db_, "たろう", 100);
    for (const SeenEndpoint& seen : ListSeenEndpoints(Scan({&drive_}))) {
      ASSERT_TRUE(AddEndpoint(*db_, keyboard_.id, Side::kLeft, EndpointKind::kBootloader, seen.identity, seen.product,
                              FactsJson(FactsOf(seen)), 100));
    }
  }

  // Every option is fixed here: the real writer, a clock read from now_, one placeholder text for
  // any message id, and a notify callback that bumps the shared Notifications. Only the drive
  // verifier changes between tests.
  FlashFlowOptions Options(DriveVerifier verify) {
    FlashFlowOptions o;
    o.db = db_.get();
    o.firmware_folder = shelf_->folder();
    o.logs_folder = dir_.File(L"logs");
    o.now_ms = [this] { return now_; };
    o.texts = [](int) { return std::wstring(L"%1  %2  %3"); };
    o.writer = WriteUf2ToDrive;
    o.verify_drive = std::move(verify);
    // The lambda copies the shared_ptr, so Notifications stays alive as long as the callback does,
    // whichever thread calls it.
    o.notify = [notes = notes_] { notes->Notify(); };
    return o;
  }

  // To state 3, then "書く", then the writer's message.
  void Write(FlashFlow& flow) {
    // Enqueue and Begin, then a snapshot stamped 500 ms before now_ that shows the drive, which
    // must bring the flow to kDriveAttached.
    flow.Enqueue({WriteJob{keyboard_.id, Side::kLeft, image_, 0}});
    ASSERT_TRUE(flow.Begin(true));
    now_ += 2000;
    flow.OnSnapshot(Scan({&drive_}), now_ - 500);
    ASSERT_EQ(flow.state(), WriteState::kDriveAttached);
    now_ += 1000;
    // Write returns before the writer is done; waiting for one more notification than before, and
    // then calling OnWriterFinished on this thread, hands the writer's outcome back to the flow.
    const int before = notes_->count;
    ASSERT_TRUE(flow.Write());
    ASSERT_TRUE(notes_->WaitFor(before + 1));
    flow.OnWriterFinished();
  }

  FakeBootloaderDrive drive_{"BOOTLEFT1", ImageRole::kCentral};
  std::shared_ptr<Notifications> notes_ = std::make_shared<Notifications>();
  int64_t now_ = 1'717'200'000'000;
  int64_t image_ = 0;
  LogicalKeyboard keyboard_;
};

TEST_F(WindowsFlash, TheRealWriterWritesTheShelfImageIntoTheFakeDrive) {
  DWORD writer_thread = 0;
  // The verifier records which thread runs it and accepts only the fake drive's root and serial;
  // the second field is the problem text reported on refusal.
  FlashFlowOptions options = Options([&](const ExpectedDrive& d) {
    writer_thread = GetCurrentThreadId();
    return DriveCheck{d.root == drive_.root() && d.serial == "BOOTLEFT1", "unexpected drive"};
  });
  FlashFlow flow(options);
  Write(flow);
  ASSERT_EQ(flow.state(), WriteState::kWaitingForDriveGone);
  EXPECT_NE(writer_thread, 0u);
  // The drive check must run on a thread other than the test's own.
  EXPECT_NE(writer_thread, GetCurrentThreadId());
  EXPECT_EQ(ReadTestFile(drive_.written_file()), shelf_->ReadImageBytes(image_).value_or("?"));
  EXPECT_EQ(NamesIn(drive_.root()), (std::vector<std::wstring>{L"CURRENT.UF2", L"FINGRAIL.UF2", L"INFO_UF2.TXT"}));
  // A later empty snapshot shows the drive gone. Skip then closes the job, and the history records
  // written_unconfirmed with the shelf image's byte count.
  now_ += 2000;
  flow.OnSnapshot(Scan({}), now_);
  ASSERT_TRUE(flow.Skip());
  const std::vector<FlashHistoryItem> history = FlashHistory(*db_).value();
  ASSERT_EQ(history.size(), 1u);
  ASSERT_TRUE(history[0].verdict.has_value());
  EXPECT_EQ(history[0].verdict->result, "written_unconfirmed");
  EXPECT_EQ(history[0].verdict->bytes, static_cast<int64_t>(shelf_->ReadImageBytes(image_)->size()));
}

TEST_F(WindowsFlash, TheRealDriveCheckKeepsTheWriterAwayFromAnythingButABootloaderDrive) {
  // With the real check, the scratch folder is refused before writing: the flow stays attached, no
  // file appears and no history row is added.
  FlashFlow flow(Options(VerifyBootloaderDrive));
  Write(flow);
  EXPECT_EQ(flow.state(), WriteState::kDriveAttached);
  EXPECT_EQ(flow.last_refusal(), "not_removable");
  EXPECT_FALSE(drive_.written());
  EXPECT_TRUE(FlashHistory(*db_).value().empty());
}

}  // namespace
}  // namespace fg
