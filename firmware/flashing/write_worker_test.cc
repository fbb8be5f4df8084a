/*
 * Tests RunWrite directly, and WriteWorker, on a fake bootloader drive with scripted writers. A
 * refused drive must leave the drive untouched and the writer uncalled, and a passing check must
 * see the request's drive identity. The worker must write off the test thread, show progress, hand
 * over its result once and honour a stop request. Once abandoned, it must finish later without the
 * scope waiting for it.
 */
#include "firmware/flashing/write_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "firmware/flashing/testing/flash_fixture.h"
#include "firmware/testing/bundle_fixture.h"

namespace fg {
namespace {

using fg::testing::DriveFileScript;
using fg::testing::FakeBootloaderDrive;
using fg::testing::ScriptedWriter;
using namespace std::chrono_literals;

// Passes every drive, so only the root shape check and the writer are under test.
DriveVerifier Accept() {
  return [](const ExpectedDrive&) { return DriveCheck{true, ""}; };
}

TEST(RunWrite, NothingIsOpenedUnlessTheDriveIsStillTheOneSeen) {
  FakeBootloaderDrive drive("BOOTLEFT1", ImageRole::kCentral);
  const std::string image = fg::testing::MakeImage(ImageRole::kCentral);
  struct Case {
    const char* name;
    std::wstring root;
    DriveVerifier verify;
    std::string refusal;
  };
  // The first two roots fail the root shape check before any verifier runs; the other two reach a
  // verifier that refuses, or find none.
  const Case cases[] = {
      {"no root", L"", Accept(), "no_root"},
      {"a relative root", L"nano/", Accept(), "relative_root"},
      {"another volume now", drive.root(),
       [](const ExpectedDrive&) { return DriveCheck{false, "volume_changed"}; }, "volume_changed"},
      {"no check at all", drive.root(), nullptr, "no_check"},
  };
  for (const Case& c : cases) {
    int writes = 0;
    const Uf2Writer writer = [&](const std::wstring&, std::string_view, WriteControl&) {
      ++writes;
      return WriteOutcome{true, 0, 0};
    };
    WriteControl control(image.size());
    const WorkerResult result = RunWrite(WriteRequest{7, {c.root, "BOOTLEFT1", "0x1A2B3C4D", std::nullopt}, image}, c.verify,
                                         writer, control);
    EXPECT_FALSE(result.verified) << c.name;
    EXPECT_EQ(result.refusal, c.refusal) << c.name;
    EXPECT_EQ(result.job_id, 7u) << c.name;
    // writes counts calls to the writer, so each refusal must also mean the writer was never
    // reached.
    EXPECT_EQ(writes, 0) << c.name;
    EXPECT_FALSE(drive.written()) << c.name;
  }
  // The check sees what the conditions saw.
  ExpectedDrive checked;
  WriteControl control(image.size());
  const WorkerResult result = RunWrite(WriteRequest{8, {drive.root(), "BOOTLEFT1", "0x1A2B3C4D", std::nullopt}, image},
                                       [&](const ExpectedDrive& d) {
                                         checked = d;
                                         return DriveCheck{true, ""};
                                       },
                                       ScriptedWriter({}), control);
  EXPECT_TRUE(result.verified);
  EXPECT_TRUE(result.outcome.complete);
  EXPECT_EQ(checked.root, drive.root());
  EXPECT_EQ(checked.serial, "BOOTLEFT1");
  EXPECT_EQ(checked.volume_serial, "0x1A2B3C4D");
  EXPECT_EQ(fg::testing::ReadTestFile(drive.written_file()), image);
}

using fg::testing::Notifications;

TEST(WriteWorker, WritesOnItsOwnThreadAndHandsOverTheResultOnce) {
  FakeBootloaderDrive drive("BOOTLEFT1", ImageRole::kCentral);
  const std::string image = fg::testing::MakeImage(ImageRole::kCentral, "Ostraval", 300);
  DriveFileScript script;
  script.block_at = 32768;  // the second piece waits until the test has seen the progress
  auto notes = std::make_shared<Notifications>();
  const std::thread::id test_thread = std::this_thread::get_id();
  auto writer_thread = std::make_shared<std::thread::id>();
  Uf2Writer writer = [inner = ScriptedWriter(script), writer_thread](const std::wstring& root, std::string_view bytes,
                                                                    WriteControl& control) {
    *writer_thread = std::this_thread::get_id();
    return inner(root, bytes, control);
  };
  WriteWorker worker(WriteRequest{42, {drive.root(), "BOOTLEFT1", "0x1A2B3C4D", std::nullopt}, image}, Accept(), writer,
                     [notes] { notes->Notify(); });
  EXPECT_EQ(worker.job_id(), 42u);
  EXPECT_EQ(worker.control().total(), image.size());
  // Polls up to 1000 times, 5 ms apart, until the first piece has been counted.
  for (int i = 0; i < 1000 && worker.control().written() < 32768; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(worker.control().written(), 32768u);
  // The writer is held at the gate, so the thread is not done and there is no result yet.
  EXPECT_FALSE(worker.done());
  EXPECT_FALSE(worker.TakeResult().has_value());
  // Opening the gate lets the write finish; the test waits for the notification before taking the
  // result.
  script.gate->Open();
  ASSERT_TRUE(notes->WaitFor(1));
  EXPECT_TRUE(worker.WaitFor(1s));
  std::optional<WorkerResult> result = worker.TakeResult();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->job_id, 42u);
  EXPECT_TRUE(result->outcome.complete);
  // A second take finds the result already handed over.
  EXPECT_FALSE(worker.TakeResult().has_value());
  EXPECT_NE(*writer_thread, test_thread);
  EXPECT_EQ(notes->count, 1);
}

TEST(WriteWorker, AStopRequestBreaksOffAPieceTheSystemHoldsUp) {
  FakeBootloaderDrive drive("BOOTLEFT1", ImageRole::kCentral);
  const std::string image = fg::testing::MakeImage(ImageRole::kCentral, "Ostraval", 300);
  DriveFileScript script;
  // The script holds the very first piece, so no byte is written before the stop request.
  script.block_at = 0;
  auto notes = std::make_shared<Notifications>();
  WriteWorker worker(WriteRequest{1, {drive.root(), "BOOTLEFT1", "0x1A2B3C4D", std::nullopt}, image}, Accept(),
                     ScriptedWriter(script), [notes] { notes->Notify(); });
  // After 50 ms the blocked thread is still running.
  EXPECT_FALSE(worker.WaitFor(50ms));
  worker.RequestAbort();
  ASSERT_TRUE(notes->WaitFor(1));
  const std::optional<WorkerResult> result = worker.TakeResult();
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->outcome.complete);
  // The broken-off piece reports this error code and no bytes written.
  EXPECT_EQ(result->outcome.error, 995u);
  EXPECT_EQ(result->outcome.bytes, 0u);
}

TEST(WriteWorker, AnAbandonedWriteRunsOutByItself) {
  FakeBootloaderDrive drive("BOOTLEFT1", ImageRole::kCentral);
  const std::string image = fg::testing::MakeImage(ImageRole::kCentral);
  DriveFileScript script;
  script.block_at = 0;
  // ignore_cancel keeps the piece hanging even after the stop request, so only Abandon lets the
  // scope end.
  script.ignore_cancel = true;
  auto notes = std::make_shared<Notifications>();
  {
    WriteWorker worker(WriteRequest{1, {drive.root(), "BOOTLEFT1", "0x1A2B3C4D", std::nullopt}, image}, Accept(),
                       ScriptedWriter(script), [notes] { notes->Notify(); });
    // Waits until the writer has created its file, then a little longer, so the thread is inside
    // the hanging piece.
    for (int i = 0; i < 1000 && script.creates->load() == 0; ++i) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(20ms);  // into the piece that hangs
    worker.RequestAbort();
    EXPECT_FALSE(worker.WaitFor(50ms));
    worker.Abandon();
  }  // does not wait
  // The detached thread is still stuck; its own shared_ptr keeps the shared state alive.
  EXPECT_FALSE(script.finished->load());
  script.gate->Open();
  // Once the gate opens, the thread finishes and its notify still arrives, though no worker object
  // remains.
  ASSERT_TRUE(notes->WaitFor(1));
  EXPECT_TRUE(script.finished->load());
}

}  // namespace
}  // namespace fg
