// The writing procedure of the firmware page, without the page: a queue of jobs, each taken from
// review through the wait for the bootloader drive, the conditions, the write on its own thread,
// the wait for the drive to go and for the half to come back, to its record in the flash log, the
// side state and the daily log file. Everything here runs on the GUI thread; the window feeds it
// scans, timer ticks, keystrokes and the writer's message, and the page reads what to show.
#ifndef FINGRAIL_FIRMWARE_FLASHING_FLASH_FLOW_H_
#define FINGRAIL_FIRMWARE_FLASHING_FLASH_FLOW_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "devices/device_snapshot.h"
#include "devices/seen_endpoint.h"
#include "firmware/flashing/bootloader_drives.h"
#include "firmware/flashing/drive_check.h"
#include "firmware/flashing/drive_writer.h"
#include "firmware/flashing/flash_record.h"
#include "firmware/flashing/write_conditions.h"
#include "firmware/flashing/write_job.h"
#include "firmware/flashing/write_worker.h"
#include "firmware/shelf/shelf.h"
#include "firmware/shelf/side_state.h"
#include "platform/text_format.h"
#include "storage/database.h"

namespace fg {

struct FlashFlowOptions {
  Database* db = nullptr;
  std::wstring firmware_folder;
  std::wstring logs_folder;
  std::function<int64_t()> now_ms;  // wall clock
  TextLookup texts;                 // for the daily log line
  Uf2Writer writer;                 // the platform's, or a test's
  DriveVerifier verify_drive;       // the last check on the writer's thread
  // Called on the writer's thread once its result waits: the window posts WM_APP + 3 and calls
  // OnWriterFinished when that message arrives.
  std::function<void()> notify;
  // The self-test: the writer runs at once on the calling thread.
  bool synchronous = false;
  std::function<void(const JobEnd&)> on_job_end;
};

// What the last finished job did.
struct FinishReport {
  uint64_t job_id = 0;
  FlashResult result = FlashResult::kFailed;
  bool confirmed = false;
  std::string reason;
  bool stored = false;  // the flash log record and the side state changes were committed together
  bool logged = false;  // the daily log line was written
  TextId text_id = {};
};

// A message for the page beside the state's own text; %1 is `argument`.
struct FlowMessage {
  TextId text_id = {};
  std::wstring argument;
};

struct WriteProgress {
  uint64_t written = 0;
  uint64_t total = 0;
  bool stalled = false;
};

class FlashFlow {
 public:
  explicit FlashFlow(FlashFlowOptions options);
  // Shutdown().
  ~FlashFlow();
  FlashFlow(const FlashFlow&) = delete;
  FlashFlow& operator=(const FlashFlow&) = delete;

  // Adds jobs behind those queued. A job never replaces the one in progress; when none is, the
  // first added one is reviewed (state 1). Returns the ids given to the jobs.
  std::vector<uint64_t> Enqueue(const std::vector<WriteJob>& jobs);
  // Drops the current job and those behind it; only while nothing is written (states 1 to 3).
  bool Cancel();
  // After a finished job: the next one is reviewed, or the flow is idle.
  bool Next();
  // After a finished job: the flow is idle and the jobs behind it are dropped.
  bool Close();

  // Whether going on needs the choice about a keymap ZMK Studio may have saved on the left half:
  // a normal image for the left side when its current image is unknown, gone from the shelf or
  // built with Studio.
  bool NeedsStudioChoice();
  // Review done: wait for the bootloader drive (state 2). Refused while the Studio choice is
  // needed and was not made.
  bool Begin(bool studio_choice_made = false);

  // A scan's result; `scan_started_at` is the wall-clock time the scan began.
  void OnSnapshot(const DeviceSnapshot& snapshot, int64_t scan_started_at);
  // Timer 1 (every second while wants_timer()).
  void OnTick();
  // A key down attributed to a registered keyboard (absent for others) and, when the keymap tells,
  // the side of the key that typed it.
  void OnKeystroke(std::optional<int64_t> keyboard_id, std::optional<Side> side);
  // The user confirmed a raised weak warning.
  void ConfirmWarning(int id);
  // The user confirmed that the drive in front of them is the job's half, whose side nothing proved.
  void ConfirmSide();
  bool side_confirmed() const { return side_confirmed_; }
  // The user pressed "書く": checks again and starts the writer. False (state 3 with a message)
  // when it does not start.
  bool Write();
  // The writer's message (WM_APP + 3): takes its result if it belongs to the current job.
  void OnWriterFinished();
  // "確かめずに終える" while waiting for the drive to go or for the half.
  bool Skip();
  // The window closes: a running write is waited for (and stopped if it stalls), and a write
  // whose half has not come back is recorded as written and unconfirmed. Nothing is lost.
  void Shutdown();

  WriteState state() const { return state_; }
  // The wall-clock time the state was entered, for the countdowns of the waits.
  int64_t state_since() const { return state_since_; }
  std::optional<WriteJob> job() const;
  // Jobs behind the current one ("このあと%1本").
  size_t following() const { return queue_.empty() ? 0 : queue_.size() - 1; }
  // The write the user asked for: the last of the queue (writes it needs come before it).
  std::optional<WriteJob> requested() const {
    if (state_ == WriteState::kNoJob || queue_.empty()) return std::nullopt;
    return queue_.back();
  }
  bool wants_timer() const;
  const std::optional<WriteSubject>& subject() const { return subject_; }
  const std::vector<BootloaderDrive>& drives() const { return drives_; }
  const std::optional<WriteConditions>& conditions() const { return conditions_; }
  const std::set<int>& confirmed_warnings() const { return confirmed_; }
  const std::optional<InstalledContent>& installed() const { return installed_; }
  WriteProgress progress() const;
  const FlowMessage& message() const { return message_; }
  const std::optional<FinishReport>& last_finish() const { return finish_; }
  // Why the writer's last check refused the drive ("" when it did not).
  const std::string& last_refusal() const { return refusal_; }

 private:
  void StartJob();
  void LoadSubject();
  // Whether the keyboard and its halves are registered as they were when the subject was read.
  bool RegistrationUnchanged();
  // Stores that the write begins; false (and nothing may be written) when the database refused.
  bool RecordStart();
  void Evaluate();
  void EnterState(WriteState state);
  bool ReadyToWrite();
  void TakeWorkerResult(const WorkerResult& result);
  void WatchNormalConnections(const std::vector<SeenEndpoint>& seen, int64_t scan_started_at);
  bool NormalConnectionBack(const std::vector<SeenEndpoint>& seen) const;
  void FinishWrite(FlashResult result, bool confirmed, const std::string& reason);
  void StopStalledWriter(int64_t now);
  int64_t Now() const { return options_.now_ms ? options_.now_ms() : 0; }

  FlashFlowOptions options_;
  FirmwareShelf shelf_;
  std::deque<WriteJob> queue_;
  uint64_t next_id_ = 1;
  WriteState state_ = WriteState::kNoJob;
  int64_t state_since_ = 0;

  std::optional<WriteSubject> subject_;
  std::vector<BootloaderDrive> drives_;
  std::optional<WriteConditions> conditions_;
  std::set<int> confirmed_;
  bool side_confirmed_ = false;
  std::string confirmed_for_;  // the drive the confirmations were given for
  std::optional<InstalledContent> installed_;
  std::string installed_for_;
  FlowMessage message_;
  std::optional<FinishReport> finish_;
  std::string refusal_;

  // The write and what followed it.
  std::unique_ptr<WriteWorker> worker_;
  uint64_t total_bytes_ = 0;
  std::optional<BootloaderDrive> written_drive_;
  std::optional<WriteConditions> written_conditions_;
  std::vector<int> written_confirmed_;
  std::optional<WriteOutcome> outcome_;
  std::optional<int64_t> started_entry_;  // the flash log entry stored before the first byte
  int64_t write_started_at_ = 0;
  int64_t written_at_ = 0;
  uint64_t last_written_bytes_ = 0;
  int64_t last_progress_at_ = 0;
  bool stalled_ = false;
  int64_t stalled_at_ = 0;
  bool normal_gone_ = false;    // a scan since the write began found no normal connection of the keyboard
  bool fresh_scan_ = false;     // a scan started kFreshEvidenceMs after the write has arrived
};

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_FLASH_FLOW_H_
