/*
 * Exercises FlashFlow end to end on one fixture: a shelf holding a good bundle and one larger left
 * image, a registered keyboard whose halves were registered from fake bootloader drives, a second
 * keyboard, a scripted writer, a scripted drive check and a clock the test moves by hand. Each
 * test calls only the flow's public methods (Enqueue, Begin, OnSnapshot with fake scans, OnTick,
 * OnKeystroke, Write, OnWriterFinished), in the order the window would. It then checks the state,
 * the flash log rows, the side state, the bootloader's return fact and the daily log file. Helpers
 * carry a job to state 3 or state 6, so each test starts at the step it examines. The writer runs
 * on its own thread unless `synchronous` is set, and tests wait on the notification count before
 * handing its result over.
 */
#include "firmware/flashing/flash_flow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "devices/endpoint_facts.h"
#include "devices/seen_endpoints.h"
#include "firmware/flashing/testing/flash_fixture.h"
#include "firmware/shelf/image_folder.h"
#include "firmware/shelf/side_state.h"
#include "firmware/shelf/testing/shelf_fixture.h"
#include "platform/clock.h"
#include "platform/log_text.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {
namespace {

using fg::testing::DriveFileScript;
using fg::testing::FakeBootloaderDrive;
using fg::testing::kLeftUsbSerial;
using fg::testing::ReadTestFile;
using fg::testing::Scan;
using fg::testing::ScriptedWriter;
using namespace std::chrono_literals;
using S = WriteState;

// Only the three texts the daily log line uses are known; any other id gives an empty string, so
// the expected log lines below depend on exactly these patterns.
TextLookup FlowTexts() {
  return [](int id) -> std::wstring {
    static const std::map<int, std::wstring> texts = {
        {kTextFlashLine, L"書き込み  %1  %2  %3"}, {kTextLeftSide, L"左手側"}, {kTextRightSide, L"右手側"}};
    const auto it = texts.find(id);
    return it == texts.end() ? L"" : it->second;
  };
}

using fg::testing::Notifications;

// A registered keyboard ("たろう", kb-001) whose halves were registered from fake bootloader
// drives, a second keyboard, a shelf holding a good bundle, and a clock the test moves.
class FlashFlowTest : public fg::testing::ShelfFixture {
 public:
  // The good bundle's images come back in a fixed order, taken here as left, right and settings
  // reset; the tests rely on that order through left_image_, right_image_ and reset_image_.
  void SetUp() override {
    ShelfFixture::SetUp();
    const ImportResult imported = ImportGoodBundle();
    ASSERT_TRUE(imported.ok);
    left_image_ = imported.image_ids[0];
    right_image_ = imported.image_ids[1];
    reset_image_ = imported.image_ids[2];
    // A left image of several write pieces, for writes that fail or stall half-way.
    const ImportResult big =
        shelf_->ImportUnknownImage(CheckSingleImage("big.uf2", fg::testing::MakeImage(ImageRole::kCentral,
                                                                                      "Ostraval", 300)).image, 90);
    ASSERT_TRUE(big.ok);
    big_image_ = big.image_ids[0];
    // Both keyboards are created before any endpoint, so `other_` exists as a target for moving
    // the right half and for keystrokes through another keyboard.
    keyboard_ = *CreateKeyboard(*db_, "たろう", 100);
    other_ = *CreateKeyboard(*db_, "予備", 100);
    // The left half's normal USB connection is registered too; scans built with a normal
    // connection present are matched against it when a return is confirmed.
    ASSERT_TRUE(AddEndpoint(*db_, keyboard_.id, Side::kLeft, EndpointKind::kUsbHid, kLeftUsbSerial,
                            std::string("Ostraval"), "{}", 100));
    Register(left_drive_, keyboard_.id, Side::kLeft);
    Register(right_drive_, keyboard_.id, Side::kRight);
  }

  // Scans a single fake drive and registers each bootloader endpoint found with its facts, so
  // later scans of that drive are recognised as the given half of the given keyboard.
  void Register(const FakeBootloaderDrive& drive, int64_t keyboard, Side side) {
    for (const SeenEndpoint& seen : ListSeenEndpoints(Scan({&drive}))) {
      if (seen.kind != EndpointKind::kBootloader) continue;
      ASSERT_TRUE(AddEndpoint(*db_, keyboard, side, EndpointKind::kBootloader, seen.identity, seen.product,
                              FactsJson(FactsOf(seen)), 100));
    }
  }

  // The clock lambda reads now_ through `this`, so moving now_ in a test moves the flow's clock
  // with no further call.
  FlashFlowOptions Options() {
    FlashFlowOptions o;
    o.db = db_.get();
    o.firmware_folder = shelf_->folder();
    o.logs_folder = logs_;
    o.now_ms = [this] { return now_; };
    o.texts = FlowTexts();
    o.writer = ScriptedWriter(script_);
    // Records what the writer's last check was asked about in checked_ and answers with check_, so
    // a test can both inspect the expected drive and choose the verdict.
    o.verify_drive = [this](const ExpectedDrive& d) {
      checked_ = d;
      return check_;
    };
    // The shared Notifications is copied into the lambda, so the writer's thread keeps it alive
    // for as long as the lambda exists.
    o.notify = [notes = notes_] { notes->Notify(); };
    o.on_job_end = [this](const JobEnd& end) { ends_.push_back(end); };
    return o;
  }

  // A fresh flow per call; loops over cases build one per iteration so no state carries over
  // between them.
  std::unique_ptr<FlashFlow> Flow() { return std::make_unique<FlashFlow>(Options()); }

  WriteJob Job(Side side, int64_t image) { return WriteJob{keyboard_.id, side, image, 0}; }

  // Review, then the drive appears: state 3.
  void ToDriveAttached(FlashFlow& flow, Side side, int64_t image, const FakeBootloaderDrive& drive) {
    // Begin(true) makes the Studio choice up front, so the helper works whether or not the job's
    // side needs it.
    flow.Enqueue({Job(side, image)});
    ASSERT_EQ(flow.state(), S::kReviewing);
    ASSERT_TRUE(flow.Begin(true));
    // The scan is stamped as begun 500 ms before now_, that is 1500 ms after Begin, so it counts
    // as a scan of the wait for the drive.
    now_ += 2000;
    flow.OnSnapshot(Scan({&drive}), now_ - 500);
    ASSERT_EQ(flow.state(), S::kDriveAttached);
  }

  // Starts the write and hands its result over once the writer's thread reports.
  void WriteAndCollect(FlashFlow& flow) {
    now_ += 1000;
    // The count is read before Write so the wait is for this write's notification, not for one
    // left from an earlier write in the same test.
    const int before = notes_->count;
    ASSERT_TRUE(flow.Write());
    ASSERT_EQ(flow.state(), S::kWriting);
    ASSERT_TRUE(notes_->WaitFor(before + 1));
    // Moving the clock before OnWriterFinished puts the end of the write 3000 ms after Write,
    // which the drive-gone and freshness checks measure from.
    now_ += 3000;
    flow.OnWriterFinished();
  }

  // Written, the drive gone (state 6).
  void ToWaitingForReturn(FlashFlow& flow, Side side, int64_t image, const FakeBootloaderDrive& drive) {
    ToDriveAttached(flow, side, image, drive);
    WriteAndCollect(flow);
    ASSERT_EQ(flow.state(), S::kWaitingForDriveGone);
    // The empty scan began 1500 ms after the writer's result was taken, so its missing drive
    // counts as the drive having gone.
    now_ += 2000;
    flow.OnSnapshot(Scan({}), now_ - 500);
    ASSERT_EQ(flow.state(), S::kWaitingForReturn);
  }

  // Rows that IsWriteBookkeeping recognises, such as the start stored before the first byte, are
  // left out, so tests see only results.
  std::vector<FlashLogEntry> Writes() {
    std::vector<FlashLogEntry> writes;
    std::vector<FlashLogEntry> log = ListFlashLog(*db_).value();
    for (FlashLogEntry& e : log) {
      if (e.kind == FlashLogKind::kFlash && !IsWriteBookkeeping(e.detail)) writes.push_back(std::move(e));
    }
    return writes;
  }
  // Expects exactly one result row; with none it returns a default verdict so the test can go on
  // after the reported failure.
  FlashVerdict OnlyVerdict() {
    const std::vector<FlashLogEntry> writes = Writes();
    EXPECT_EQ(writes.size(), 1u);
    if (writes.empty()) return {};
    return ReadFlashDetail(writes.back().detail).value_or(FlashVerdict{});
  }
  std::string ImageBytes(int64_t id) { return shelf_->ReadImageBytes(id).value_or(""); }
  std::string Sha(int64_t id) { return shelf_->FindImage(id)->uf2_sha256; }
  std::wstring ImageFile(int64_t id) { return ImageFilePath(shelf_->folder(), Sha(id)).value(); }
  SideState State(Side side) { return LoadSideState(*db_, keyboard_.logical_keyboard_id, side); }
  // Returns the return state of the first bootloader endpoint of that side, or kNotNeeded when the
  // keyboard has none.
  ReturnState BootloaderReturn(Side side) {
    const std::vector<DeviceEndpoint> endpoints = EndpointsOf(*db_, keyboard_.id).value();
    for (const DeviceEndpoint& e : endpoints) {
      if (e.kind == EndpointKind::kBootloader && e.side == side) return ReadFacts(e.facts).return_state;
    }
    return ReturnState::kNotNeeded;
  }
  // The daily log file is named after now_'s local date, so it must be read before the clock moves
  // to another day.
  std::string LogFileOfNow() {
    return ReadTestFile(JoinPath(logs_, DailyLogName(LocalTimeOf(now_))));
  }

  // A fixed starting time; tests only ever move it forward.
  int64_t now_ = 1'717'200'000'000;
  FakeBootloaderDrive left_drive_{"BOOTLEFT1", ImageRole::kCentral};
  FakeBootloaderDrive right_drive_{"BOOTRIGHT1", ImageRole::kPeripheral, ""};
  FakeBootloaderDrive other_drive_{"OTHER9", ImageRole::kCentral};
  DriveFileScript script_;
  // By default the writer's last check accepts the drive; refusal tests replace it.
  DriveCheck check_{true, ""};
  // Empty until the writer's check runs, so an empty root afterwards shows the check was never
  // reached.
  ExpectedDrive checked_;
  std::shared_ptr<Notifications> notes_ = std::make_shared<Notifications>();
  std::vector<JobEnd> ends_;
  std::wstring logs_ = dir_.File(L"logs");
  LogicalKeyboard keyboard_, other_;
  // Ids stay 0 until SetUp has imported the images.
  int64_t left_image_ = 0, right_image_ = 0, reset_image_ = 0, big_image_ = 0;
};

TEST_F(FlashFlowTest, ALeftHalfIsWrittenAndConfirmedWhenItsConnectionComesBack) {
  auto flow = Flow();
  const std::vector<uint64_t> ids = flow->Enqueue({Job(Side::kLeft, left_image_)});
  EXPECT_EQ(flow->state(), S::kReviewing);
  // No current image is known for the left half: the Studio choice comes first.
  EXPECT_TRUE(flow->NeedsStudioChoice());
  // Refused because the left side has no known current image and the choice was not passed.
  EXPECT_FALSE(flow->Begin());
  ASSERT_TRUE(flow->Begin(true));
  EXPECT_EQ(flow->state(), S::kWaitingForDrive);
  EXPECT_TRUE(flow->wants_timer());
  // An empty scan during the wait changes nothing; only the drive's arrival moves the flow on.
  flow->OnSnapshot(Scan({}), now_);
  EXPECT_EQ(flow->state(), S::kWaitingForDrive);

  now_ += 3000;
  // The scan began 500 ms before now_ and 2500 ms after Begin, inside the wait, and it shows only
  // the left drive.
  flow->OnSnapshot(Scan({&left_drive_}), now_ - 500);
  ASSERT_EQ(flow->state(), S::kDriveAttached);
  ASSERT_TRUE(flow->conditions().has_value());
  EXPECT_TRUE(flow->conditions()->AllStrongPassed());
  EXPECT_TRUE(flow->conditions()->weak.empty());
  // The drive shows the same application as the shelf's left image.
  ASSERT_TRUE(flow->installed().has_value());
  EXPECT_EQ(flow->installed()->content, "match");
  // Reading the drive's current content also stores what it matched in the side state, before
  // anything is written.
  EXPECT_EQ(State(Side::kLeft).installed_matches, std::vector<std::string>{"build-0001 ostraval_left.uf2"});

  WriteAndCollect(*flow);
  ASSERT_EQ(flow->state(), S::kWaitingForDriveGone);
  // The file the writer created on the drive holds the shelf image byte for byte.
  EXPECT_EQ(ReadTestFile(left_drive_.written_file()), ImageBytes(left_image_));
  // The writer's last check was given the drive found in the scan: its root, the bootloader serial
  // and its volume serial.
  EXPECT_EQ(checked_.root, left_drive_.root());
  EXPECT_EQ(checked_.serial, "BOOTLEFT1");
  EXPECT_EQ(checked_.volume_serial, left_drive_.volume_serial);
  // After the write, progress shows every byte written out of the image's full size.
  EXPECT_EQ(flow->progress().written, ImageBytes(left_image_).size());
  EXPECT_EQ(flow->progress().total, ImageBytes(left_image_).size());

  now_ += 2000;
  flow->OnSnapshot(Scan({}), now_ - 500);
  ASSERT_EQ(flow->state(), S::kWaitingForReturn);
  now_ += 3000;
  // The second argument lists the half's normal connection; after a scan without it, its
  // reappearance confirms the write.
  flow->OnSnapshot(Scan({}, true), now_ - 500);
  ASSERT_EQ(flow->state(), S::kFinished);

  ASSERT_TRUE(flow->last_finish().has_value());
  const FinishReport& finish = *flow->last_finish();
  // The report names the job by the id Enqueue returned for it.
  EXPECT_EQ(finish.job_id, ids[0]);
  EXPECT_TRUE(finish.confirmed);
  EXPECT_TRUE(finish.stored);
  EXPECT_TRUE(finish.logged);
  EXPECT_EQ(finish.text_id, kTextWriteDoneConfirmed);
  EXPECT_EQ(State(Side::kLeft).current_image_id, left_image_);
  // Only the written half's bootloader is marked as returned; the right half's stays pending.
  EXPECT_EQ(BootloaderReturn(Side::kLeft), ReturnState::kConfirmed);
  EXPECT_EQ(BootloaderReturn(Side::kRight), ReturnState::kPending);

  const std::vector<FlashLogEntry> writes = Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].keyboard_id, keyboard_.id);
  EXPECT_EQ(writes[0].side, std::optional<Side>(Side::kLeft));
  // The detail is compared as a whole string, so the key order, the condition numbers and the
  // field names are all fixed. `started` must equal the id of the oldest log row, the start record
  // stored before the first byte.
  EXPECT_EQ(writes[0].detail,
            R"({"action":"flash","result":"written_confirmed","return":"app_endpoint_back","uf2_sha256":")" +
                Sha(left_image_) + R"(","file":"ostraval_left.uf2","build_id":"build-0001","build_fingerprint":")" +
                *shelf_->FindImage(left_image_)->build_fingerprint +
                R"(","drive":{"serial":"BOOTLEFT1","label":"NICENANO","model":"nice!nano",)"
                R"("board_id":"nRF52840-nicenano"},"strong":{"0":true,"3":true,"1":true,"2":true,"4":true,)"
                R"("5":true,"6":true,"7":true},"weak_confirmed":[],"bytes":)" +
                std::to_string(ImageBytes(left_image_).size()) + R"(,"error":0,"started":)" +
                std::to_string(ListFlashLog(*db_).value().front().id) + "}");
  // The daily log line is the local minute, then the text pattern filled with keyboard, side and
  // file with its hash, then the result and CRLF.
  EXPECT_EQ(LogFileOfNow(), WideToUtf8(FormatLocalMinute(LocalTimeOf(now_))) +
                                "  書き込み  たろう（kb-001）  左手側  ostraval_left.uf2 sha256=" + Sha(left_image_) +
                                "  written_confirmed\r\n");
  // on_job_end runs once per finished job, with the job's image and whether it was confirmed.
  ASSERT_EQ(ends_.size(), 1u);
  EXPECT_EQ(ends_[0].image, left_image_);
  EXPECT_TRUE(ends_[0].confirmed);
  // No timer is needed once the job is finished.
  EXPECT_FALSE(flow->wants_timer());
  // With no job queued behind, Next leaves the flow idle.
  EXPECT_TRUE(flow->Next());
  EXPECT_EQ(flow->state(), S::kNoJob);
}

TEST_F(FlashFlowTest, TheRightHalfIsConfirmedByOneOfItsKeysThroughTheLeftHalf) {
  auto flow = Flow();
  ToWaitingForReturn(*flow, Side::kRight, right_image_, right_drive_);
  // The right half has its own waiting text, since it comes back through the left half.
  EXPECT_EQ(WriteStateTextId(flow->state(), Side::kRight), kTextWriteStateRightReturning);
  // Keys of no registered keyboard, or without a known side, say nothing.
  flow->OnKeystroke(std::nullopt, Side::kRight);
  flow->OnKeystroke(keyboard_.id, std::nullopt);
  EXPECT_EQ(flow->message().text_id, 0);
  // A left key of the right job's keyboard only raises a message and confirms nothing.
  flow->OnKeystroke(keyboard_.id, Side::kLeft);
  EXPECT_EQ(flow->message().text_id, kTextLeftKeyArrived);
  // A right key typed through another keyboard names that keyboard in the message's argument,
  // still without confirming.
  flow->OnKeystroke(other_.id, Side::kRight);
  EXPECT_EQ(flow->message().text_id, kTextRightThroughAnotherKeyboard);
  EXPECT_EQ(flow->message().argument, L"予備");
  EXPECT_EQ(flow->state(), S::kWaitingForReturn);
  // Only a right key attributed to the job's own keyboard confirms, recorded with reason
  // right_key_through_left.
  flow->OnKeystroke(keyboard_.id, Side::kRight);
  ASSERT_EQ(flow->state(), S::kFinished);
  EXPECT_EQ(OnlyVerdict().result, "written_confirmed");
  EXPECT_EQ(OnlyVerdict().reason, "right_key_through_left");
  EXPECT_EQ(State(Side::kRight).current_image_id, right_image_);
  // The other side's state is untouched by the right half's confirmation.
  EXPECT_FALSE(State(Side::kLeft).current_image_id.has_value());
  EXPECT_EQ(BootloaderReturn(Side::kRight), ReturnState::kConfirmed);
}

TEST_F(FlashFlowTest, AChosenSideIsConfirmedForTheDriveUntilAWriteOfThatSideCameBack) {
  // The right half was registered while its bootloader showed no firmware: the user chose "right".
  DeviceEndpoint right;
  // Finds the right half's bootloader endpoint so its facts can be made to say nothing about the
  // role.
  const std::vector<DeviceEndpoint> endpoints = EndpointsOf(*db_, keyboard_.id).value();
  for (const DeviceEndpoint& e : endpoints) {
    if (e.kind == EndpointKind::kBootloader && e.side == Side::kRight) right = e;
  }
  EndpointFacts facts = ReadFacts(right.facts);
  // With the role unknown and no current file on the drive, nothing proves which half this drive
  // is.
  facts.current_role = "unknown";
  ASSERT_TRUE(SetEndpointFacts(*db_, right.id, FactsJson(facts)));
  right_drive_.RemoveCurrent();

  auto flow = Flow();
  ToDriveAttached(*flow, Side::kRight, right_image_, right_drive_);
  EXPECT_TRUE(flow->conditions()->side_unproven);
  EXPECT_FALSE(flow->conditions()->Passed(kSideProvenCondition));
  // Confirming the raised warning alone is not enough: the side condition still fails, so Write
  // refuses.
  flow->ConfirmWarning(2);  // CURRENT.UF2 unreadable
  EXPECT_FALSE(flow->Write());
  EXPECT_EQ(flow->message().text_id, kTextCannotWrite);
  EXPECT_FALSE(right_drive_.written());
  // Another drive (here: the same half seen under another volume) must be confirmed anew.
  flow->ConfirmSide();
  EXPECT_TRUE(flow->conditions()->Passed(kSideProvenCondition));
  // A new volume serial counts as another drive, so the next scan drops the side confirmation.
  right_drive_.volume_serial = "0x0BADF00D";
  now_ += 1000;
  flow->OnSnapshot(Scan({&right_drive_}), now_ - 500);
  EXPECT_FALSE(flow->side_confirmed());
  EXPECT_FALSE(flow->conditions()->Passed(kSideProvenCondition));
  // Changing the serial again is still another drive: the side and the warning must both be
  // confirmed anew before the write.
  right_drive_.volume_serial = "0x1A2B3C4D";
  now_ += 1000;
  flow->OnSnapshot(Scan({&right_drive_}), now_ - 500);
  flow->ConfirmSide();
  flow->ConfirmWarning(2);
  WriteAndCollect(*flow);
  now_ += 2000;
  flow->OnSnapshot(Scan({}), now_ - 500);
  flow->OnKeystroke(keyboard_.id, Side::kRight);
  ASSERT_EQ(OnlyVerdict().result, "written_confirmed");
  // A confirmed write to this endpoint stores its role, which later proves the side.
  EXPECT_EQ(ReadFacts(LoadEndpoint(*db_, right.id)->facts).current_role, "peripheral");

  // Proven by that write: the next job needs no confirmation of the side.
  ASSERT_TRUE(flow->Close());
  ToDriveAttached(*flow, Side::kRight, right_image_, right_drive_);
  // The stored role now proves the side, so no confirmation is asked for.
  EXPECT_FALSE(flow->conditions()->side_unproven);
  EXPECT_TRUE(flow->conditions()->Passed(kSideProvenCondition));
}

TEST_F(FlashFlowTest, ASettingsResetImageIsNeverConfirmedByAKeystroke) {
  auto flow = Flow();
  ToWaitingForReturn(*flow, Side::kRight, reset_image_, right_drive_);
  // A key of the right half does not confirm a settings reset image; the job finishes unconfirmed
  // at once.
  flow->OnKeystroke(keyboard_.id, Side::kRight);
  ASSERT_EQ(flow->state(), S::kFinished);
  EXPECT_FALSE(flow->last_finish()->confirmed);
  EXPECT_EQ(flow->last_finish()->text_id, kTextWriteDoneUnconfirmed);
  EXPECT_EQ(OnlyVerdict().result, "written_unconfirmed");
  // An unconfirmed write leaves the side state and the bootloader's return as they were.
  EXPECT_FALSE(State(Side::kRight).current_image_id.has_value());
  EXPECT_EQ(BootloaderReturn(Side::kRight), ReturnState::kPending);
}

TEST_F(FlashFlowTest, AConfirmedSettingsResetLeavesCurrentAndPreviousAlone) {
  // A current image is set first so the test can show the reset leaves it in place.
  ASSERT_TRUE(SetCurrent(*db_, keyboard_.logical_keyboard_id, Side::kLeft, left_image_, 10));
  auto flow = Flow();
  ToWaitingForReturn(*flow, Side::kLeft, reset_image_, left_drive_);
  // Even with the normal connection back and the write confirmed, a settings reset changes neither
  // current nor previous.
  flow->OnSnapshot(Scan({}, true), now_);
  ASSERT_EQ(flow->state(), S::kFinished);
  EXPECT_TRUE(flow->last_finish()->confirmed);
  const SideState state = State(Side::kLeft);
  EXPECT_EQ(state.current_image_id, left_image_);
  EXPECT_FALSE(state.previous_image_id.has_value());
}

TEST_F(FlashFlowTest, AConfirmedWriteOfBOverAMakesAPrevious) {
  // B: the same left application from another build, stored as its own row.
  SingleImageCheck single = CheckSingleImage("b.uf2", fg::testing::MakeImage(ImageRole::kCentral, "Ostraval", 20));
  const ImportResult b = shelf_->ImportUnknownImage(single.image, 50);
  ASSERT_TRUE(b.ok);
  ASSERT_TRUE(SetCurrent(*db_, keyboard_.logical_keyboard_id, Side::kLeft, left_image_, 10));
  auto flow = Flow();
  ToWaitingForReturn(*flow, Side::kLeft, b.image_ids[0], left_drive_);
  flow->OnSnapshot(Scan({}, true), now_);
  ASSERT_EQ(flow->state(), S::kFinished);
  const SideState state = State(Side::kLeft);
  // Confirming B over current A moves A into previous and makes B current.
  EXPECT_EQ(state.current_image_id, b.image_ids[0]);
  EXPECT_EQ(state.previous_image_id, left_image_);
}

TEST_F(FlashFlowTest, AWriteThatFailsHalfWayIsRecordedAndChangesNothingElse) {
  // The scripted writer fails once fail_at bytes are reached, inside the big image.
  script_.fail_at = 40000;
  auto flow = Flow();
  ToDriveAttached(*flow, Side::kLeft, big_image_, left_drive_);
  WriteAndCollect(*flow);
  // A failed write skips the waits for the drive and the return and finishes at once.
  ASSERT_EQ(flow->state(), S::kFinished);
  EXPECT_EQ(flow->last_finish()->text_id, kTextWriteFailedMidway);
  EXPECT_TRUE(flow->last_finish()->stored);
  const FlashVerdict verdict = OnlyVerdict();
  EXPECT_EQ(verdict.result, "failed");
  EXPECT_EQ(verdict.reason, "write_failed");
  // The recorded byte count, 32768, falls short of fail_at (40000); the error is whatever the
  // scripted writer reported.
  EXPECT_EQ(verdict.bytes, std::optional<int64_t>(32768));
  EXPECT_EQ(verdict.error, std::optional<int64_t>(31));
  EXPECT_FALSE(State(Side::kLeft).current_image_id.has_value());
  EXPECT_EQ(BootloaderReturn(Side::kLeft), ReturnState::kPending);
  // The daily log also records the failure.
  EXPECT_NE(LogFileOfNow().find("  failed\r\n"), std::string::npos);
  ASSERT_EQ(ends_.size(), 1u);
  EXPECT_EQ(ends_[0].result, FlashResult::kFailed);
}

TEST_F(FlashFlowTest, AFlushOrCloseThatFailsAfterEveryByteLeavesItToTheHalfsReturn) {
  // The same fixture serves both rounds; the flow is made anew each time, and left_drive_ is
  // written again in the second round.
  for (const bool comes_back : {false, true}) {
    SCOPED_TRACE(comes_back ? "the half comes back" : "the half never comes back");
    // The bootloader resets on the last block, and the close finds the drive gone.
    script_.close_error = kErrorDeviceNotConnected;
    auto flow = Flow();
    ToWaitingForReturn(*flow, Side::kLeft, left_image_, left_drive_);
    if (comes_back) {
      flow->OnSnapshot(Scan({}, true), now_);
    } else {
      // Past the return wait, an empty scan that began after the wait started lets the next tick
      // time out.
      now_ += kReturnWaitMs + 1000;
      flow->OnSnapshot(Scan({}), now_ - 500);
      flow->OnTick();
    }
    ASSERT_EQ(flow->state(), S::kFinished);
    EXPECT_EQ(flow->last_finish()->text_id, comes_back ? kTextWriteDoneConfirmed : kTextWriteDoneUnconfirmed);
    const FlashVerdict verdict = Writes().empty() ? FlashVerdict{} : *ReadFlashDetail(Writes().back().detail);
    EXPECT_EQ(verdict.result, comes_back ? "written_confirmed" : "written_unconfirmed");
    // Either way the close's error is kept in the verdict.
    EXPECT_EQ(verdict.error, std::optional<int64_t>(kErrorDeviceNotConnected));
    // Only a confirmed return makes the image current.
    EXPECT_EQ(State(Side::kLeft).current_image_id.has_value(), comes_back);
  }
}

TEST_F(FlashFlowTest, RefusalsBeforeWritingWriteNothingAndRecordNothing) {
  struct Case {
    const char* name;
    // Each case acts from state 3 on the left drive; the message ids are the values compared with
    // the flow's message after Write refuses.
    std::function<void(FlashFlowTest&, FlashFlow&)> act;  // from state 3 on the left drive
    int message;
  };
  const Case cases[] = {
      {"two drives",
       [](FlashFlowTest& t, FlashFlow& f) { f.OnSnapshot(Scan({&t.left_drive_, &t.other_drive_}), t.now_); }, 3804},
      {"another serial", [](FlashFlowTest& t, FlashFlow& f) { f.OnSnapshot(Scan({&t.other_drive_}), t.now_); }, 3804},
      {"no INFO_UF2.TXT",
       [](FlashFlowTest& t, FlashFlow& f) {
         t.left_drive_.RemoveInfo();
         f.OnSnapshot(Scan({&t.left_drive_}), t.now_);
       },
       3804},
      {"the right half's drive", [](FlashFlowTest& t, FlashFlow& f) { f.OnSnapshot(Scan({&t.right_drive_}), t.now_); },
       3804},
      {"a warning not confirmed",
       [](FlashFlowTest& t, FlashFlow& f) {
         // A changed label raises a weak warning that nobody confirmed.
         t.left_drive_.label = "RENAMED";
         f.OnSnapshot(Scan({&t.left_drive_}), t.now_);
       },
       3809},
      {"the shelf file changed on disk",
       [](FlashFlowTest& t, FlashFlow&) {
         // Overwrites the shelf file on disk, with no scan needed, so the check at Write finds the
         // file no longer matches.
         fg::testing::WriteTestFile(t.ImageFile(t.left_image_), "changed");
       },
       3810},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlashFlowTest& t = *this;
    auto flow = Flow();
    ToDriveAttached(*flow, Side::kLeft, left_image_, left_drive_);
    c.act(t, *flow);
    // Each refusal stays in state 3 with a message and writes nothing to any drive or to the log.
    EXPECT_FALSE(flow->Write());
    EXPECT_EQ(flow->state(), S::kDriveAttached);
    EXPECT_EQ(flow->message().text_id, c.message);
    EXPECT_FALSE(left_drive_.written());
    EXPECT_FALSE(other_drive_.written());
    EXPECT_FALSE(right_drive_.written());
    EXPECT_TRUE(Writes().empty());
    // Cancel succeeds in state 3 because nothing has been written.
    EXPECT_TRUE(flow->Cancel());
    // Undo what the case changed on the fixture.
    left_drive_.label = "NICENANO";
    left_drive_.WriteInfo(fg::testing::kInfoUf2);
    ASSERT_TRUE(shelf_->StoreImage(ImageOfBundle(CheckBundle(fg::testing::GoodBundle().Entries()).images[0], true),
                                   std::nullopt, kBundleShelf, std::nullopt, 1));
  }
}

TEST_F(FlashFlowTest, ARegistrationChangedWhileTheJobWaitedIsNeverWritten) {
  // Returns the right half's bootloader endpoint id, or 0 when the keyboard has none.
  const auto right_bootloader = [&] {
    const std::vector<DeviceEndpoint> endpoints = EndpointsOf(*db_, keyboard_.id).value();
    for (const DeviceEndpoint& e : endpoints) {
      if (e.side == Side::kRight && e.kind == EndpointKind::kBootloader) return e.id;
    }
    return int64_t{0};
  };
  ASSERT_NE(right_bootloader(), 0);
  struct Case {
    const char* name;
    std::function<void()> change;  // while the right half's job waits at its drive
    std::function<void()> undo;
  };
  const Case cases[] = {
      {"a half registered anew",
       [&] {
         // A new endpoint for the right side changes the registration read when the job began.
         ASSERT_TRUE(AddEndpoint(*db_, keyboard_.id, Side::kRight, EndpointKind::kUsbHid, "F00D", std::nullopt, "{}",
                                 now_));
       },
       [] {}},
      {"the right half moved to another keyboard", [&] { ASSERT_TRUE(MoveEndpoint(*db_, right_bootloader(), other_.id)); },
       [&, id = right_bootloader()] { ASSERT_TRUE(MoveEndpoint(*db_, id, keyboard_.id)); }},
      {"the keyboard deleted", [&] { ASSERT_TRUE(DeleteKeyboard(*db_, keyboard_.id)); }, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto flow = Flow();
    ToDriveAttached(*flow, Side::kRight, right_image_, right_drive_);
    c.change();
    now_ += 1000;
    EXPECT_FALSE(flow->Write());
    EXPECT_EQ(flow->state(), S::kDriveAttached);
    EXPECT_EQ(flow->message().text_id, kTextRegistrationChanged);
    // creates counts files the writer created; 0 shows the refusal came before the writer ran.
    EXPECT_EQ(*script_.creates, 0);
    EXPECT_FALSE(right_drive_.written());
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(flow->Cancel());
    c.undo();
  }
}

TEST_F(FlashFlowTest, AHalfSeenAgainWhileTheJobWaitedIsTheSameRegistration) {
  auto flow = Flow();
  ToDriveAttached(*flow, Side::kLeft, left_image_, left_drive_);
  const std::vector<DeviceEndpoint> endpoints = EndpointsOf(*db_, keyboard_.id).value();
  for (const DeviceEndpoint& e : endpoints) {
    // Being seen again and getting new facts do not count as a changed registration; the write
    // goes ahead.
    ASSERT_TRUE(MarkEndpointSeen(*db_, e.id, std::string("Ostraval"), now_));
    ASSERT_TRUE(SetEndpointFacts(*db_, e.id, "{\"seen\":1}"));
  }
  WriteAndCollect(*flow);
  EXPECT_EQ(flow->state(), S::kWaitingForDriveGone);
  EXPECT_TRUE(left_drive_.written());
}

TEST_F(FlashFlowTest, ADriveThatChangedBetweenReviewAndWriteIsNeverWritten) {
  for (const char* problem : {"volume_changed", "not_removable", "serial_mismatch"}) {
    SCOPED_TRACE(problem);
    // The platform's check refuses with the given problem; the flow still starts the writer, and
    // the refusal arrives with its result.
    check_ = DriveCheck{false, problem};
    auto flow = Flow();
    ToDriveAttached(*flow, Side::kLeft, left_image_, left_drive_);
    now_ += 1000;
    const int before = notes_->count;
    ASSERT_TRUE(flow->Write());
    ASSERT_TRUE(notes_->WaitFor(before + 1));
    flow->OnWriterFinished();
    // A refused check returns the flow to state 3 with the refusal kept, so the user can try again
    // or cancel.
    EXPECT_EQ(flow->state(), S::kDriveAttached);
    EXPECT_EQ(flow->message().text_id, kTextStoppedBeforeWrite);
    EXPECT_EQ(flow->last_refusal(), problem);
    EXPECT_FALSE(left_drive_.written());
    EXPECT_EQ(*script_.creates, 0);
    EXPECT_TRUE(Writes().empty());
    // The start is closed as not written: the next start finds nothing interrupted.
    EXPECT_EQ(RecordInterruptedWrites(*db_, now_), std::optional<int>(0));
    EXPECT_TRUE(flow->Cancel());
  }
  // A relative volume path never reaches the platform's check.
  check_ = DriveCheck{true, ""};
  checked_ = ExpectedDrive{};
  // A volume path that is not absolute is refused as relative_root before the platform's check
  // runs, which checked_ still being empty shows.
  left_drive_.volume_path = "nano/";
  auto flow = Flow();
  ToDriveAttached(*flow, Side::kLeft, left_image_, left_drive_);
  const int before = notes_->count;
  ASSERT_TRUE(flow->Write());
  ASSERT_TRUE(notes_->WaitFor(before + 1));
  flow->OnWriterFinished();
  EXPECT_EQ(flow->last_refusal(), "relative_root");
  EXPECT_EQ(*script_.creates, 0);
  EXPECT_TRUE(checked_.root.empty());
}

TEST_F(FlashFlowTest, TheDrivesFilesAreReadAgainByTheWriterBeforeTheFileIsOpened) {
  struct Case {
    const char* name;
    // Each change is made after the conditions were judged at the scan, so only the writer's own
    // re-reading can catch it.
    std::function<void(FakeBootloaderDrive&)> change;  // after the conditions were judged
    const char* refusal;
  };
  const Case cases[] = {
      {"another bootloader version",
       [](FakeBootloaderDrive& d) { d.WriteInfo(std::string(fg::testing::kInfoUf2) + "Date: Jan  1 2030\r\n"); },
       "info_changed"},
      {"INFO_UF2.TXT gone", [](FakeBootloaderDrive& d) { d.RemoveInfo(); }, "info_changed"},
      {"the right half's firmware now",
       [](FakeBootloaderDrive& d) {
         d.WriteCurrent(fg::testing::MakeUf2(fg::testing::MakeAppContent(ImageRole::kPeripheral, "", 16)));
       },
       "current_changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh drive per case, since each change alters its files.
    FakeBootloaderDrive drive{"BOOTLEFT1", ImageRole::kCentral};
    auto flow = Flow();
    ToDriveAttached(*flow, Side::kLeft, left_image_, drive);
    c.change(drive);
    const int before = notes_->count;
    ASSERT_TRUE(flow->Write());
    ASSERT_TRUE(notes_->WaitFor(before + 1));
    flow->OnWriterFinished();
    EXPECT_EQ(flow->state(), S::kDriveAttached);
    // The writer compares INFO_UF2.TXT and CURRENT.UF2 with what was judged, and refuses with the
    // matching reason.
    EXPECT_EQ(flow->last_refusal(), c.refusal);
    EXPECT_FALSE(drive.written());
    EXPECT_TRUE(flow->Cancel());
  }
}

TEST_F(FlashFlowTest, AConfirmedWarningIsListedAndANewDriveMustBeConfirmedAgain) {
  auto flow = Flow();
  left_drive_.label = "RENAMED";
  ToDriveAttached(*flow, Side::kLeft, left_image_, left_drive_);
  ASSERT_EQ(flow->conditions()->weak.size(), 1u);
  // Only warnings actually raised can be confirmed; an unknown id is ignored.
  flow->ConfirmWarning(3);  // not raised: ignored
  flow->ConfirmWarning(0);
  EXPECT_EQ(flow->confirmed_warnings(), std::set<int>{0});
  // The drive comes back with another volume serial: the confirmation no longer holds.
  left_drive_.volume_serial = "0x00000002";
  // A new volume serial clears the confirmed warnings, since they were given for the previous
  // drive.
  flow->OnSnapshot(Scan({&left_drive_}), now_);
  EXPECT_TRUE(flow->confirmed_warnings().empty());
  EXPECT_FALSE(flow->Write());
  flow->ConfirmWarning(0);
  WriteAndCollect(*flow);
  ASSERT_EQ(flow->state(), S::kWaitingForDriveGone);
  now_ += 2000;
  flow->OnSnapshot(Scan({}), now_);
  // Skip in the wait for the drive to go... no: the empty scan already moved the flow to the wait
  // for the return, where Skip ends the job unconfirmed.
  ASSERT_TRUE(flow->Skip());
  const std::vector<FlashLogEntry> writes = Writes();
  ASSERT_EQ(writes.size(), 1u);
  // The result row lists the confirmed warning numbers.
  EXPECT_NE(writes[0].detail.find(R"("weak_confirmed":[0])"), std::string::npos);
  EXPECT_EQ(OnlyVerdict().result, "written_unconfirmed");
  EXPECT_EQ(OnlyVerdict().reason, "skipped");
}

TEST_F(FlashFlowTest, ADriveThatStaysIsReportedOnlyFromAScanBegunLateEnough) {
  auto flow = Flow();
  ToDriveAttached(*flow, Side::kLeft, left_image_, left_drive_);
  WriteAndCollect(*flow);
  const int64_t written_at = now_;
  ASSERT_EQ(flow->state(), S::kWaitingForDriveGone);
  // A scan begun before the write ended that misses the drive proves nothing.
  flow->OnSnapshot(Scan({}), written_at - 1);
  EXPECT_EQ(flow->state(), S::kWaitingForDriveGone);
  // Still there 5 s after: too early to judge; time alone judges nothing either.
  now_ = written_at + 6000;
  // A scan begun only 5 s after the write that still shows the drive is not fresh enough to judge.
  flow->OnSnapshot(Scan({&left_drive_}), written_at + 5000);
  now_ = written_at + 20000;
  // Time alone never turns a drive that stays into a rejection.
  flow->OnTick();
  EXPECT_EQ(flow->state(), S::kWaitingForDriveGone);
  // A scan begun exactly kFreshEvidenceMs after the write counts, so the boundary is inclusive;
  // the drive still there means the image was rejected.
  flow->OnSnapshot(Scan({&left_drive_}), written_at + kFreshEvidenceMs);
  ASSERT_EQ(flow->state(), S::kFinished);
  EXPECT_EQ(flow->last_finish()->text_id, kTextWriteNotAccepted);
  EXPECT_EQ(OnlyVerdict().result, "rejected");
  EXPECT_EQ(OnlyVerdict().reason, "drive_remained");
  // A rejected write leaves the side state as it was.
  EXPECT_FALSE(State(Side::kLeft).current_image_id.has_value());
}

TEST_F(FlashFlowTest, WaitingForTheDriveToGoCanBeEndedAndDoesNotWaitForever) {
  for (const bool user_ends_it : {true, false}) {
    SCOPED_TRACE(user_ends_it ? "ended by the user" : "no scan ever came");
    auto flow = Flow();
    ToDriveAttached(*flow, Side::kLeft, left_image_, left_drive_);
    WriteAndCollect(*flow);
    ASSERT_EQ(flow->state(), S::kWaitingForDriveGone);
    if (user_ends_it) {
      ASSERT_TRUE(flow->Skip());
    } else {
      // The wait for the drive to go uses kReturnWaitMs too: 1000 ms before it the state holds;
      // 1000 ms past it the tick finishes the job.
      now_ += kReturnWaitMs - 1000;
      flow->OnTick();
      EXPECT_EQ(flow->state(), S::kWaitingForDriveGone);
      now_ += 2000;
      flow->OnTick();
    }
    ASSERT_EQ(flow->state(), S::kFinished);
    EXPECT_EQ(flow->last_finish()->text_id, kTextWriteDoneUnconfirmed);
    const FlashVerdict verdict = ReadFlashDetail(Writes().back().detail).value_or(FlashVerdict{});
    EXPECT_EQ(verdict.result, "written_unconfirmed");
    EXPECT_EQ(verdict.reason, user_ends_it ? "skipped" : "drive_gone_timeout");
  }
}

TEST_F(FlashFlowTest, TheReturnTimesOutOnlyAfterAFreshScan) {
  auto flow = Flow();
  ToWaitingForReturn(*flow, Side::kLeft, left_image_, left_drive_);
  const int64_t waiting_since = now_;
  // The deadline passed, but no scan has begun since the wait started, so the tick does not time
  // out.
  now_ = waiting_since + kReturnWaitMs + 1;
  flow->OnTick();
  EXPECT_EQ(flow->state(), S::kWaitingForReturn);  // no scan has looked since
  // This empty scan began after the wait started; the next tick then times out with
  // return_timeout.
  flow->OnSnapshot(Scan({}), now_ - 100);
  flow->OnTick();
  ASSERT_EQ(flow->state(), S::kFinished);
  EXPECT_EQ(flow->last_finish()->text_id, kTextWriteDoneUnconfirmed);
  EXPECT_EQ(OnlyVerdict().result, "written_unconfirmed");
  EXPECT_EQ(OnlyVerdict().reason, "return_timeout");
  EXPECT_FALSE(State(Side::kLeft).current_image_id.has_value());
}

TEST_F(FlashFlowTest, AConnectionThatNeverWentAwayConfirmsNothing) {
  // A Bluetooth link Windows still lists from before the write is no proof the half came back.
  auto flow = Flow();
  ToDriveAttached(*flow, Side::kLeft, left_image_, left_drive_);
  now_ += 1000;
  ASSERT_TRUE(flow->Write());
  // A scan during the write that still lists the old normal link, as a Bluetooth list may, leaves
  // no gap in the connection.
  flow->OnSnapshot(Scan({&left_drive_}, true), now_);  // during the write, the old link still listed
  ASSERT_TRUE(notes_->WaitFor(1));
  flow->OnWriterFinished();
  now_ += 2000;
  flow->OnSnapshot(Scan({}, true), now_);
  ASSERT_EQ(flow->state(), S::kWaitingForReturn);
  // Since the connection was never seen gone, its being listed again does not confirm.
  flow->OnSnapshot(Scan({}, true), now_ + 1000);
  EXPECT_EQ(flow->state(), S::kWaitingForReturn);
  // Once it was gone, its coming back counts.
  flow->OnSnapshot(Scan({}), now_ + 2000);
  flow->OnSnapshot(Scan({}, true), now_ + 3000);
  EXPECT_EQ(flow->state(), S::kFinished);
  EXPECT_TRUE(flow->last_finish()->confirmed);
}

TEST_F(FlashFlowTest, NoDriveWithinAMinuteEndsTheQueueWithoutARecord) {
  auto flow = Flow();
  flow->Enqueue({Job(Side::kLeft, left_image_), Job(Side::kRight, right_image_)});
  EXPECT_EQ(flow->following(), 1u);
  ASSERT_TRUE(flow->Begin(true));
  // Exactly kDriveWaitMs is still within the wait; one millisecond more ends it.
  now_ += kDriveWaitMs;
  flow->OnTick();
  EXPECT_EQ(flow->state(), S::kWaitingForDrive);
  now_ += 1;
  flow->OnTick();
  ASSERT_EQ(flow->state(), S::kFinished);
  // The timeout finishes with a message but no report, record or on_job_end, and it drops the
  // queued right job too.
  EXPECT_EQ(flow->message().text_id, kTextNoDriveFound);
  EXPECT_FALSE(flow->last_finish().has_value());
  EXPECT_EQ(flow->following(), 0u);
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(ends_.empty());
  EXPECT_TRUE(flow->Next());
  EXPECT_EQ(flow->state(), S::kNoJob);
}

TEST_F(FlashFlowTest, ANewJobDuringAWriteQueuesBehindIt) {
  // The writer blocks once it reaches 32768 bytes, until the gate opens, so the flow stays in
  // state 4 while the test acts.
  script_.block_at = 32768;
  auto flow = Flow();
  ToDriveAttached(*flow, Side::kLeft, big_image_, left_drive_);
  const uint64_t first = flow->job()->id;
  now_ += 1000;
  ASSERT_TRUE(flow->Write());
  // A job added during the write goes to the back of the queue; the current job and its state are
  // unchanged.
  const std::vector<uint64_t> added = flow->Enqueue({Job(Side::kRight, right_image_)});
  EXPECT_EQ(flow->state(), S::kWriting);
  EXPECT_EQ(flow->job()->id, first);
  EXPECT_EQ(flow->following(), 1u);
  // Cancel is refused once writing has begun.
  EXPECT_FALSE(flow->Cancel());
  script_.gate->Open();
  ASSERT_TRUE(notes_->WaitFor(1));
  flow->OnWriterFinished();
  ASSERT_EQ(flow->state(), S::kWaitingForDriveGone);
  EXPECT_EQ(flow->job()->id, first);
  now_ += 2000;
  flow->OnSnapshot(Scan({}), now_);
  ASSERT_TRUE(flow->Skip());
  EXPECT_EQ(flow->last_finish()->job_id, first);
  // Next moves on to the queued job, which starts at review.
  ASSERT_TRUE(flow->Next());
  EXPECT_EQ(flow->state(), S::kReviewing);
  EXPECT_EQ(flow->job()->id, added[0]);
  EXPECT_EQ(flow->job()->side, Side::kRight);
}

TEST_F(FlashFlowTest, ClosingAFinishedJobDropsThoseBehindIt) {
  auto flow = Flow();
  flow->Enqueue({Job(Side::kLeft, left_image_), Job(Side::kRight, right_image_)});
  // Close is refused before the job has finished.
  EXPECT_FALSE(flow->Close());  // only a finished job closes
  ASSERT_TRUE(flow->Begin(true));
  // state_since is the clock at Begin, the start of the drive-wait countdown.
  EXPECT_EQ(flow->state_since(), now_);
  now_ += kDriveWaitMs + 1;
  flow->OnTick();
  ASSERT_EQ(flow->state(), S::kFinished);
  // A job added while the result shows is dropped by Close together with the rest of the queue.
  flow->Enqueue({Job(Side::kRight, right_image_)});  // handed in while the result shows
  ASSERT_TRUE(flow->Close());
  EXPECT_EQ(flow->state(), S::kNoJob);
  EXPECT_FALSE(flow->job().has_value());
  EXPECT_EQ(flow->following(), 0u);
}

TEST_F(FlashFlowTest, ProgressIsReportedAndAStalledWriteIsStopped) {
  script_.block_at = 32768;  // the second piece hangs until it is broken off
  auto flow = Flow();
  ToDriveAttached(*flow, Side::kLeft, big_image_, left_drive_);
  now_ += 1000;
  ASSERT_TRUE(flow->Write());
  // Progress is read from the writer's thread, so the test polls until the first piece has been
  // counted.
  for (int i = 0; i < 1000 && flow->progress().written < 32768; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(flow->progress().written, 32768u);
  EXPECT_EQ(flow->progress().total, ImageBytes(big_image_).size());
  // This tick notes the progress seen, and the stall window is measured from it.
  flow->OnTick();  // progress seen now
  now_ += kWriteStallMs - 1;
  // One millisecond short of kWriteStallMs is not yet a stall; at kWriteStallMs it is, and the
  // writer is stopped.
  flow->OnTick();
  EXPECT_FALSE(flow->progress().stalled);
  now_ += 1;
  flow->OnTick();
  EXPECT_TRUE(flow->progress().stalled);
  EXPECT_EQ(flow->message().text_id, kTextWriteStalled);
  ASSERT_TRUE(notes_->WaitFor(1));
  flow->OnWriterFinished();
  ASSERT_EQ(flow->state(), S::kFinished);
  const FlashVerdict verdict = OnlyVerdict();
  EXPECT_EQ(verdict.result, "failed");
  EXPECT_EQ(verdict.reason, "write_stalled");
  // The stopped write keeps the bytes written before the stall and the error the stopped writer
  // returned.
  EXPECT_EQ(verdict.bytes, std::optional<int64_t>(32768));
  EXPECT_EQ(verdict.error, std::optional<int64_t>(995));
}

TEST_F(FlashFlowTest, AWriteTheSystemNeverReleasesIsGivenUpAndItsLateResultDropped) {
  script_.block_at = 0;
  // The writer ignores the stop, so the stall cannot end it.
  script_.ignore_cancel = true;
  auto flow = Flow();
  ToDriveAttached(*flow, Side::kLeft, left_image_, left_drive_);
  now_ += 1000;
  ASSERT_TRUE(flow->Write());
  now_ += kWriteStallMs;
  flow->OnTick();
  EXPECT_TRUE(flow->progress().stalled);
  // A second kWriteStallMs after the stall, the flow gives the writer up and finishes the job
  // itself.
  now_ += kWriteStallMs;
  flow->OnTick();
  ASSERT_EQ(flow->state(), S::kFinished);
  const FlashVerdict verdict = OnlyVerdict();
  EXPECT_EQ(verdict.reason, "write_stalled");
  EXPECT_EQ(verdict.error, std::optional<int64_t>(1460));
  // The thread runs out later; what it reports then belongs to no job.
  script_.gate->Open();
  ASSERT_TRUE(notes_->WaitFor(1));
  // The late result belongs to no job: the state and the one record stay as they are.
  flow->OnWriterFinished();
  EXPECT_EQ(flow->state(), S::kFinished);
  EXPECT_EQ(Writes().size(), 1u);
  // Waits for the writer's thread to end before the fixture is torn down.
  for (int i = 0; i < 1000 && !script_.finished->load(); ++i) std::this_thread::sleep_for(5ms);
}

TEST_F(FlashFlowTest, AResultWhoseMessageWasLostIsTakenOnTheNextTick) {
  FlashFlowOptions options = Options();
  // Without notify, no message arrives, so only OnTick can take the writer's result.
  options.notify = nullptr;  // the window's message never comes
  FlashFlow flow(options);
  ToDriveAttached(flow, Side::kLeft, left_image_, left_drive_);
  ASSERT_TRUE(flow.Write());
  for (int i = 0; i < 2000 && flow.progress().written < flow.progress().total; ++i) std::this_thread::sleep_for(5ms);
  // Each tick advances the clock by 1000 ms and checks whether the writer's result waits.
  for (int i = 0; i < 2000 && flow.state() == S::kWriting; ++i) {
    std::this_thread::sleep_for(5ms);
    now_ += 1000;
    flow.OnTick();
  }
  EXPECT_EQ(flow.state(), S::kWaitingForDriveGone);
  // The result was taken without the write being judged stalled.
  EXPECT_FALSE(flow.progress().stalled);
}

TEST_F(FlashFlowTest, ARecordTheDatabaseRefusesChangesNothingAndSaysSo) {
  auto flow = Flow();
  ToWaitingForReturn(*flow, Side::kLeft, left_image_, left_drive_);
  // The trigger refuses every later insert into the flash log; the start row was stored before it.
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE INSERT ON flash_log BEGIN SELECT RAISE(ABORT, 'full'); END"), 0);
  flow->OnSnapshot(Scan({}, true), now_);
  ASSERT_EQ(flow->state(), S::kFinished);
  EXPECT_TRUE(flow->last_finish()->confirmed);
  EXPECT_FALSE(flow->last_finish()->stored);
  EXPECT_EQ(flow->message().text_id, kTextRecordNotStored);
  // Nothing of the confirmation stuck: the side state and the bootloader's return are as before.
  EXPECT_FALSE(State(Side::kLeft).current_image_id.has_value());
  EXPECT_EQ(BootloaderReturn(Side::kLeft), ReturnState::kPending);
  EXPECT_TRUE(Writes().empty());
  // The daily log still has the real outcome; a step waiting for this write stays open.
  EXPECT_NE(LogFileOfNow().find("written_confirmed\r\n"), std::string::npos);
  ASSERT_FALSE(ends_.empty());
  EXPECT_FALSE(ends_.back().stored);
  // A job end that was not stored does not complete a step waiting for this write.
  EXPECT_FALSE(CompletesPendingStep(Job(Side::kLeft, left_image_), ends_.back()));
}

TEST_F(FlashFlowTest, TheStartIsStoredBeforeTheFirstByteAndTheResultNamesIt) {
  // The writer looks at the log as it begins: the start must already be there.
  bool start_stored = false;
  FlashFlowOptions options = Options();
  // Wraps the scripted writer to look at the log when the writer begins, before any byte.
  options.writer = [&, inner = options.writer](const std::wstring& root, std::string_view bytes, WriteControl& c) {
    const std::vector<FlashLogEntry> log = ListFlashLog(*db_).value();
    for (const FlashLogEntry& e : log) start_stored = start_stored || IsWriteBookkeeping(e.detail);
    return inner(root, bytes, c);
  };
  // Synchronous, so the write has finished by the time Write returns.
  options.synchronous = true;
  FlashFlow flow(options);
  ToDriveAttached(flow, Side::kLeft, left_image_, left_drive_);
  ASSERT_TRUE(flow.Write());
  EXPECT_TRUE(start_stored);
  now_ += 2000;
  flow.OnSnapshot(Scan({}), now_ - 500);
  ASSERT_TRUE(flow.Skip());
  const std::vector<FlashLogEntry> all = ListFlashLog(*db_).value();
  // Two rows: the start and the result, which names the start by its id.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(OnlyVerdict().started, all[0].id);
  // The closed start leaves nothing for a later start to record as interrupted.
  EXPECT_EQ(RecordInterruptedWrites(*db_, now_), std::optional<int>(0));
}

TEST_F(FlashFlowTest, AWriteWhoseStartCannotBeStoredIsNeverBegun) {
  auto flow = Flow();
  ToDriveAttached(*flow, Side::kLeft, left_image_, left_drive_);
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE INSERT ON flash_log BEGIN SELECT RAISE(ABORT, 'full'); END"), 0);
  // With the start refused, Write returns false in state 3, and the writer is never started.
  EXPECT_FALSE(flow->Write());
  EXPECT_EQ(flow->state(), S::kDriveAttached);
  EXPECT_EQ(flow->message().text_id, kTextStartNotRecorded);
  EXPECT_FALSE(left_drive_.written());
}

TEST_F(FlashFlowTest, ARecordNeitherTheDatabaseNorTheLogTookNeverClaimsTheLog) {
  // A file where the logs folder should be makes the daily log fail as well as the database.
  ASSERT_TRUE(fg::testing::WriteTestFile(logs_, "a file where the logs folder should be"));
  auto flow = Flow();
  ToWaitingForReturn(*flow, Side::kLeft, left_image_, left_drive_);
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE INSERT ON flash_log BEGIN SELECT RAISE(ABORT, 'full'); END"), 0);
  flow->OnSnapshot(Scan({}, true), now_);
  ASSERT_EQ(flow->state(), S::kFinished);
  EXPECT_FALSE(flow->last_finish()->stored);
  EXPECT_FALSE(flow->last_finish()->logged);
  // Neither record taken gives its own message, not the one for the database alone.
  EXPECT_EQ(flow->message().text_id, kTextNothingRecorded);
}

TEST_F(FlashFlowTest, ClosingTheWindowWaitsForTheWriterAndKeepsTheRecord) {
  script_.block_at = 32768;
  auto flow = Flow();
  ToDriveAttached(*flow, Side::kLeft, big_image_, left_drive_);
  now_ += 1000;
  ASSERT_TRUE(flow->Write());
  // Releases the blocked writer 300 ms later from another thread while Shutdown waits.
  std::thread release([gate = script_.gate] {
    std::this_thread::sleep_for(300ms);
    gate->Open();
  });
  flow->Shutdown();
  release.join();
  ASSERT_EQ(flow->state(), S::kFinished);
  // The whole big image was written after the release, and it is recorded unconfirmed with reason
  // window_closed.
  EXPECT_EQ(ReadTestFile(left_drive_.written_file()), ImageBytes(big_image_));
  EXPECT_EQ(OnlyVerdict().result, "written_unconfirmed");
  EXPECT_EQ(OnlyVerdict().reason, "window_closed");
  EXPECT_NE(LogFileOfNow().find("written_unconfirmed"), std::string::npos);
}

TEST_F(FlashFlowTest, TheSelfTestWritesAtOnceOnItsOwnThread) {
  FlashFlowOptions options = Options();
  options.synchronous = true;
  const std::thread::id here = std::this_thread::get_id();
  std::thread::id writer_thread;
  options.writer = [&, inner = ScriptedWriter(script_)](const std::wstring& root, std::string_view bytes,
                                                        WriteControl& control) {
    writer_thread = std::this_thread::get_id();
    return inner(root, bytes, control);
  };
  FlashFlow flow(options);
  ToDriveAttached(flow, Side::kLeft, left_image_, left_drive_);
  ASSERT_TRUE(flow.Write());
  EXPECT_EQ(flow.state(), S::kWaitingForDriveGone);
  // In synchronous mode the writer runs on the calling thread and never notifies.
  EXPECT_EQ(writer_thread, here);
  EXPECT_EQ(notes_->count, 0);
}

TEST_F(FlashFlowTest, AShelfHashThatIsNoRealHashNeverMatches) {
  // Whatever a broken row says, no file is looked up under it and nothing is written.
  for (const char* sha : {"", "ABC", "0000000000000000000000000000000000000000000000000000000000000000"}) {
    SCOPED_TRACE(sha);
    // Writes each value into the left image's hash column directly, bypassing the shelf.
    Statement* s = db_->Prepare("UPDATE firmware_images SET uf2_sha256 = ?1 WHERE id = ?2");
    ASSERT_NE(s, nullptr);
    s->Reset();
    s->BindText(1, sha);
    s->BindInt64(2, left_image_);
    ASSERT_TRUE(s->Run());
    auto flow = Flow();
    ToDriveAttached(*flow, Side::kLeft, left_image_, left_drive_);
    // Condition 4 fails for every value, so Write refuses with the broken-image message and writes
    // nothing.
    EXPECT_FALSE(flow->conditions()->Passed(4));
    EXPECT_FALSE(flow->Write());
    EXPECT_EQ(flow->message().text_id, kTextShelfImageBroken);
    EXPECT_FALSE(left_drive_.written());
    EXPECT_TRUE(flow->Cancel());
  }
}

TEST_F(FlashFlowTest, AnImageWithoutAReadableShelfFileIsRefusedAtReview) {
  // Deletes the right image's shelf file, so condition 4 fails when the drive is reviewed and
  // nothing is written.
  ASSERT_TRUE(DeleteFileAt(ImageFile(right_image_)));
  auto flow = Flow();
  ToDriveAttached(*flow, Side::kRight, right_image_, right_drive_);
  EXPECT_FALSE(flow->conditions()->Passed(4));
  EXPECT_FALSE(flow->Write());
  EXPECT_EQ(flow->message().text_id, kTextShelfImageBroken);
  EXPECT_FALSE(right_drive_.written());
}

}  // namespace
}  // namespace fg
