#include "firmware/flashing/flash_flow.h"

#include <algorithm>
#include <chrono>

#include "devices/endpoint_facts.h"
#include "devices/identity.h"
#include "devices/registration.h"
#include "devices/seen_endpoints.h"
#include "platform/log_files.h"
#include "platform/text_ids.h"
#include "platform/utf.h"
#include "storage/keyboard_registry.h"

namespace fg {
namespace {

bool IsNormalConnection(EndpointKind kind) { return kind == EndpointKind::kUsbHid || kind == EndpointKind::kBleHid; }

// What the user's confirmations of weak warnings were given for: another drive, or the same one
// reporting other facts, must be confirmed anew.
std::string DriveKey(const std::optional<BootloaderDrive>& drive) {
  if (!drive) return {};
  const BootloaderFacts& f = drive->facts;
  return drive->serial + '\n' + f.volume_serial + '\n' + f.volume_path + '\n' + f.volume_label + '\n' + f.version +
         '\n' + f.date + '\n' + f.model + '\n' + f.board_id + '\n' + f.softdevice;
}

}  // namespace

FlashFlow::FlashFlow(FlashFlowOptions options)
    : options_(std::move(options)), shelf_(*options_.db, options_.firmware_folder) {}

FlashFlow::~FlashFlow() { Shutdown(); }

std::vector<uint64_t> FlashFlow::Enqueue(const std::vector<WriteJob>& jobs) {
  std::vector<uint64_t> ids;
  for (WriteJob job : jobs) {
    job.id = next_id_++;
    ids.push_back(job.id);
    queue_.push_back(job);
  }
  if (state_ == WriteState::kNoJob && !queue_.empty()) StartJob();
  return ids;
}

bool FlashFlow::Cancel() {
  if (state_ != WriteState::kReviewing && state_ != WriteState::kWaitingForDrive &&
      state_ != WriteState::kDriveAttached) {
    return false;
  }
  queue_.clear();
  subject_.reset();
  conditions_.reset();
  drives_.clear();
  message_ = {};
  EnterState(WriteState::kNoJob);
  return true;
}

bool FlashFlow::Next() {
  if (state_ != WriteState::kFinished) return false;
  if (!queue_.empty()) queue_.pop_front();
  if (queue_.empty()) {
    subject_.reset();
    conditions_.reset();
    EnterState(WriteState::kNoJob);
  } else {
    StartJob();
  }
  return true;
}

bool FlashFlow::Close() {
  if (state_ != WriteState::kFinished) return false;
  queue_.clear();
  subject_.reset();
  conditions_.reset();
  EnterState(WriteState::kNoJob);
  return true;
}

void FlashFlow::StartJob() {
  drives_.clear();
  conditions_.reset();
  confirmed_.clear();
  side_confirmed_ = false;
  confirmed_for_.clear();
  installed_.reset();
  installed_for_.clear();
  message_ = {};
  finish_.reset();
  refusal_.clear();
  written_drive_.reset();
  written_conditions_.reset();
  written_confirmed_.clear();
  outcome_.reset();
  started_entry_.reset();
  stalled_ = false;
  normal_gone_ = false;
  fresh_scan_ = false;
  total_bytes_ = 0;
  LoadSubject();
  EnterState(WriteState::kReviewing);
}

void FlashFlow::LoadSubject() {
  WriteSubject subject;
  subject.job = queue_.front();
  subject.keyboard = LoadKeyboard(*options_.db, subject.job.keyboard);
  if (std::optional<std::vector<DeviceEndpoint>> endpoints = EndpointsOf(*options_.db, subject.job.keyboard)) {
    subject.endpoints = std::move(*endpoints);
  } else {
    // Without its registered halves the keyboard is not known well enough to write to it: no
    // condition passes for a subject without a keyboard.
    subject.keyboard.reset();
  }
  subject.image = shelf_.FindImage(subject.job.image);
  if (subject.image) subject.image_bytes = shelf_.ReadImageBytes(*subject.image);
  subject_ = std::move(subject);
}

namespace {

// What a write relies on of a registration; when a half was last seen is not part of it.
bool SameRegistration(const std::optional<LogicalKeyboard>& a, const std::optional<LogicalKeyboard>& b) {
  if (!a || !b) return !a && !b;
  return a->id == b->id && a->logical_keyboard_id == b->logical_keyboard_id && a->firmware_target == b->firmware_target;
}

bool SameEndpoints(const std::vector<DeviceEndpoint>& a, const std::vector<DeviceEndpoint>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DeviceEndpoint& x, const DeviceEndpoint& y) {
    return x.id == y.id && x.keyboard_id == y.keyboard_id && x.side == y.side && x.kind == y.kind &&
           x.identity == y.identity;
  });
}

}  // namespace

bool FlashFlow::RegistrationUnchanged() {
  const std::optional<std::vector<DeviceEndpoint>> endpoints = EndpointsOf(*options_.db, subject_->job.keyboard);
  return SameRegistration(LoadKeyboard(*options_.db, subject_->job.keyboard), subject_->keyboard) && endpoints &&
         SameEndpoints(*endpoints, subject_->endpoints);
}

std::optional<WriteJob> FlashFlow::job() const {
  if (state_ == WriteState::kNoJob || queue_.empty()) return std::nullopt;
  return queue_.front();
}

bool FlashFlow::wants_timer() const {
  return state_ == WriteState::kWaitingForDrive || state_ == WriteState::kDriveAttached ||
         state_ == WriteState::kWriting || state_ == WriteState::kWaitingForDriveGone ||
         state_ == WriteState::kWaitingForReturn;
}

WriteProgress FlashFlow::progress() const {
  WriteProgress p;
  p.total = total_bytes_;
  p.written = worker_ ? worker_->control().written() : (outcome_ ? outcome_->bytes : 0);
  p.stalled = stalled_;
  return p;
}

void FlashFlow::EnterState(WriteState state) {
  state_ = state;
  state_since_ = Now();
}

bool FlashFlow::NeedsStudioChoice() {
  if (!subject_ || !subject_->keyboard || !subject_->image) return false;
  if (subject_->job.side != Side::kLeft || subject_->image->settings_reset()) return false;
  const SideState state = LoadSideState(*options_.db, subject_->keyboard->logical_keyboard_id, Side::kLeft);
  if (!state.current_image_id) return true;
  const std::optional<ShelfImage> current = shelf_.FindImage(*state.current_image_id);
  return !current || current->studio;
}

bool FlashFlow::Begin(bool studio_choice_made) {
  if (state_ != WriteState::kReviewing) return false;
  if (NeedsStudioChoice() && !studio_choice_made) return false;
  message_ = {};
  EnterState(WriteState::kWaitingForDrive);
  return true;
}

void FlashFlow::Evaluate() {
  if (!subject_) return;
  conditions_ = EvaluateWriteConditions(*subject_, drives_, side_confirmed_);
  const std::string key = DriveKey(conditions_->drive);
  if (key != confirmed_for_) {
    confirmed_.clear();
    confirmed_for_ = key;
    if (side_confirmed_) {
      side_confirmed_ = false;
      conditions_ = EvaluateWriteConditions(*subject_, drives_, false);
    }
  }
  // What the half holds now is read once per drive: the bootloader's file does not change while
  // it waits.
  if (conditions_->Passed(1) && subject_->keyboard && conditions_->drive) {
    const std::string installed_key = conditions_->drive->serial + '\n' + conditions_->drive->facts.volume_serial;
    if (installed_key != installed_for_) {
      installed_ = ReadInstalledContent(*options_.db, shelf_, subject_->keyboard->logical_keyboard_id,
                                        subject_->job.side, conditions_->drive->current_bytes, Now());
      installed_for_ = installed_key;
    }
  }
}

void FlashFlow::OnSnapshot(const DeviceSnapshot& snapshot, int64_t scan_started_at) {
  switch (state_) {
    case WriteState::kWaitingForDrive:
    case WriteState::kDriveAttached: {
      drives_ = FindBootloaderDrives(snapshot);
      if (drives_.empty()) {
        conditions_.reset();
        if (state_ == WriteState::kDriveAttached) EnterState(WriteState::kWaitingForDrive);
        return;
      }
      if (state_ == WriteState::kWaitingForDrive) EnterState(WriteState::kDriveAttached);
      Evaluate();
      return;
    }
    case WriteState::kWriting:
    case WriteState::kWaitingForDriveGone:
    case WriteState::kWaitingForReturn:
      break;
    default:
      return;
  }
  const std::vector<SeenEndpoint> seen = ListSeenEndpoints(snapshot);
  WatchNormalConnections(seen, scan_started_at);
  // Snapshots during the write change nothing; one begun before the write ended says nothing
  // about what followed it.
  if (state_ == WriteState::kWriting || scan_started_at < written_at_) return;
  const bool fresh = scan_started_at >= written_at_ + kFreshEvidenceMs;
  if (state_ == WriteState::kWaitingForDriveGone) {
    const std::string serial = written_drive_ ? written_drive_->serial : std::string();
    const bool present = std::any_of(seen.begin(), seen.end(), [&](const SeenEndpoint& e) {
      return e.kind == EndpointKind::kBootloader && e.identity == serial;
    });
    if (present) {
      if (fresh) FinishWrite(FlashResult::kRejected, false, kReasonDriveRemained);
      return;
    }
    EnterState(WriteState::kWaitingForReturn);
  }
  if (fresh) fresh_scan_ = true;
  if (subject_->job.side == Side::kLeft && normal_gone_ && NormalConnectionBack(seen)) {
    FinishWrite(FlashResult::kWritten, true, kReasonAppEndpointBack);
  }
}

void FlashFlow::WatchNormalConnections(const std::vector<SeenEndpoint>& seen, int64_t scan_started_at) {
  if (scan_started_at >= write_started_at_ && !NormalConnectionBack(seen)) normal_gone_ = true;
}

bool FlashFlow::NormalConnectionBack(const std::vector<SeenEndpoint>& seen) const {
  if (!subject_) return false;
  return std::any_of(seen.begin(), seen.end(), [&](const SeenEndpoint& e) {
    return IsNormalConnection(e.kind) &&
           std::any_of(subject_->endpoints.begin(), subject_->endpoints.end(), [&](const DeviceEndpoint& r) {
             return r.kind == e.kind && r.keyboard_id == subject_->job.keyboard &&
                    NormalizeIdentity(r.identity) == NormalizeIdentity(e.identity);
           });
  });
}

void FlashFlow::OnTick() {
  const int64_t now = Now();
  switch (state_) {
    case WriteState::kWaitingForDrive:
      if (now - state_since_ > kDriveWaitMs) {
        // Nothing was written: the whole queue ends, without a record.
        if (queue_.size() > 1) queue_.erase(queue_.begin() + 1, queue_.end());
        message_ = {kTextNoDriveFound, L""};
        EnterState(WriteState::kFinished);
      }
      return;
    case WriteState::kWriting: {
      if (!worker_) return;
      // A result whose message never arrived is taken here, before it could look like a stall.
      if (worker_->done()) {
        OnWriterFinished();
        return;
      }
      const uint64_t written = worker_->control().written();
      if (written != last_written_bytes_) {
        last_written_bytes_ = written;
        last_progress_at_ = now;
        return;
      }
      if (!stalled_ && now - last_progress_at_ >= kWriteStallMs) {
        stalled_ = true;
        stalled_at_ = now;
        message_ = {kTextWriteStalled, L""};
        worker_->RequestAbort();
      } else if (stalled_ && now - stalled_at_ >= kWriteStallMs) {
        StopStalledWriter(now);
      }
      return;
    }
    case WriteState::kWaitingForReturn:
      if (now - state_since_ > kReturnWaitMs && fresh_scan_) {
        FinishWrite(FlashResult::kWritten, false, kReasonReturnTimeout);
      }
      return;
    case WriteState::kWaitingForDriveGone:
      // Scans that never come (their thread held up by a device) must not hold the page forever:
      // what happened is unknown, and the record says only that it was written.
      if (now - state_since_ > kReturnWaitMs) FinishWrite(FlashResult::kWritten, false, kReasonDriveGoneTimeout);
      return;
    default:
      return;
  }
}

void FlashFlow::StopStalledWriter(int64_t now) {
  // The system holds the write up even after being asked to stop: the thread is left to end by
  // itself, and the record says what is known.
  outcome_ = WriteOutcome{false, worker_ ? worker_->control().written() : 0, kErrorTimeout};
  if (worker_) {
    worker_->Abandon();
    worker_.reset();
  }
  FinishWrite(FlashResult::kFailed, false, kReasonWriteStalled);
}

void FlashFlow::OnKeystroke(std::optional<int64_t> keyboard_id, std::optional<Side> side) {
  if (state_ != WriteState::kWaitingForReturn || subject_->job.side != Side::kRight || !keyboard_id || !side) return;
  const WriteJob& job = subject_->job;
  if (*side == Side::kRight && *keyboard_id == job.keyboard) {
    // A settings-reset image runs no keymap: a key that arrives proves nothing about it.
    const bool reset = subject_->image && subject_->image->settings_reset();
    FinishWrite(FlashResult::kWritten, !reset, kReasonRightKeyThroughLeft);
  } else if (*side == Side::kRight) {
    const std::optional<LogicalKeyboard> other = LoadKeyboard(*options_.db, *keyboard_id);
    message_ = {kTextRightThroughAnotherKeyboard, other ? Utf8ToWide(other->user_label) : L""};
  } else if (*keyboard_id == job.keyboard) {
    message_ = {kTextLeftKeyArrived, L""};
  }
}

void FlashFlow::ConfirmWarning(int id) {
  if (state_ != WriteState::kDriveAttached || !conditions_) return;
  const bool raised = std::any_of(conditions_->weak.begin(), conditions_->weak.end(),
                                  [&](const WeakWarning& w) { return w.id == id; });
  if (raised) confirmed_.insert(id);
}

void FlashFlow::ConfirmSide() {
  if (state_ != WriteState::kDriveAttached || !conditions_ || !conditions_->side_unproven || !conditions_->drive) return;
  side_confirmed_ = true;
  Evaluate();
}

bool FlashFlow::ReadyToWrite() {
  if (!conditions_ || !conditions_->AllStrongPassed() || !conditions_->drive) return false;
  return std::all_of(conditions_->weak.begin(), conditions_->weak.end(),
                     [&](const WeakWarning& w) { return confirmed_.count(w.id) != 0; });
}

bool FlashFlow::Write() {
  if (state_ != WriteState::kDriveAttached || !subject_) return false;
  refusal_.clear();
  // The bytes are read again now, and the conditions judged on exactly these bytes.
  std::optional<std::string> bytes = subject_->image ? shelf_.ReadImageBytes(*subject_->image) : std::nullopt;
  if (!bytes) {
    message_ = {kTextShelfImageBroken, L""};
    return false;
  }
  // The registration is read again with the conditions: a keyboard deleted, or a half moved or
  // registered anew while the job waited, makes what the job began with about another keyboard.
  if (!RegistrationUnchanged()) {
    LoadSubject();
    Evaluate();
    message_ = {kTextRegistrationChanged, L""};
    return false;
  }
  subject_->image_bytes = bytes;
  Evaluate();
  if (!conditions_ || !conditions_->AllStrongPassed()) {
    message_ = {kTextCannotWrite, L""};
    return false;
  }
  if (!ReadyToWrite()) {
    message_ = {kTextStoppedBeforeWrite, L""};
    return false;
  }
  if (!RecordStart()) {
    message_ = {kTextStartNotRecorded, L""};
    return false;
  }
  written_drive_ = conditions_->drive;
  written_conditions_ = conditions_;
  written_confirmed_.assign(confirmed_.begin(), confirmed_.end());
  outcome_.reset();
  stalled_ = false;
  normal_gone_ = false;
  fresh_scan_ = false;
  message_ = {};
  total_bytes_ = bytes->size();
  EnterState(WriteState::kWriting);
  write_started_at_ = state_since_;
  last_progress_at_ = state_since_;
  last_written_bytes_ = 0;
  WriteRequest request;
  request.job_id = subject_->job.id;
  request.drive.root = Utf8ToWide(written_drive_->facts.volume_path);
  request.drive.serial = written_drive_->serial;
  request.drive.volume_serial = written_drive_->facts.volume_serial;
  const BootloaderFacts& seen = written_drive_->facts;
  request.drive.files =
      DriveFiles{seen.version, seen.model, seen.board_id, seen.softdevice, seen.date, seen.has_current, seen.role};
  request.bytes = std::move(*bytes);
  if (options_.synchronous) {
    WriteControl control(request.bytes.size());
    TakeWorkerResult(RunWrite(request, options_.verify_drive, options_.writer, control));
  } else {
    worker_ = std::make_unique<WriteWorker>(std::move(request), options_.verify_drive, options_.writer,
                                            options_.notify);
  }
  return true;
}

bool FlashFlow::RecordStart() {
  started_entry_.reset();
  const std::optional<LogicalKeyboard>& keyboard = subject_->keyboard;
  if (!AppendFlashLog(*options_.db, FlashLogKind::kFlash, keyboard ? &*keyboard : nullptr, subject_->job.side,
                      FlashStartedJson(subject_->image, conditions_->drive->serial), Now())) {
    return false;
  }
  started_entry_ = options_.db->LastInsertRowId();
  return true;
}

void FlashFlow::OnWriterFinished() {
  if (!worker_ || !worker_->done()) return;
  const std::optional<WorkerResult> result = worker_->TakeResult();
  worker_.reset();
  if (!result || state_ != WriteState::kWriting || !subject_ || result->job_id != subject_->job.id) return;
  TakeWorkerResult(*result);
}

void FlashFlow::TakeWorkerResult(const WorkerResult& result) {
  if (!result.verified) {
    // The drive was not the one the conditions saw: nothing was opened, and the start is closed
    // as such. Should even that fail, the next start calls it interrupted, which errs on the
    // side of looking at the half.
    if (started_entry_) {
      const std::optional<LogicalKeyboard>& keyboard = subject_->keyboard;
      static_cast<void>(AppendFlashLog(*options_.db, FlashLogKind::kFlash, keyboard ? &*keyboard : nullptr,
                                       subject_->job.side, FlashNotWrittenJson(*started_entry_), Now()));
      started_entry_.reset();
    }
    refusal_ = result.refusal;
    message_ = {kTextStoppedBeforeWrite, L""};
    EnterState(WriteState::kDriveAttached);
    return;
  }
  outcome_ = result.outcome;
  // A flush or close that failed after every piece was taken does not make the write a failure:
  // whether the drive goes and the half comes back says what happened.
  if (result.outcome.complete || result.outcome.only_closing_failed) {
    EnterState(WriteState::kWaitingForDriveGone);
    written_at_ = state_since_;
    return;
  }
  FinishWrite(FlashResult::kFailed, false, stalled_ ? kReasonWriteStalled : kReasonWriteFailed);
}

bool FlashFlow::Skip() {
  if (state_ != WriteState::kWaitingForReturn && state_ != WriteState::kWaitingForDriveGone) return false;
  FinishWrite(FlashResult::kWritten, false, kReasonSkipped);
  return true;
}

void FlashFlow::Shutdown() {
  if (state_ == WriteState::kWriting && worker_) {
    // Waited for in real time: the window is closing and no timer runs any more.
    using Clock = std::chrono::steady_clock;
    uint64_t seen_bytes = worker_->control().written();
    Clock::time_point progress_at = Clock::now();
    bool aborted = false;
    while (!worker_->WaitFor(std::chrono::milliseconds(200))) {
      const uint64_t written = worker_->control().written();
      if (written != seen_bytes) {
        seen_bytes = written;
        progress_at = Clock::now();
      } else if (Clock::now() - progress_at >= std::chrono::milliseconds(kWriteStallMs)) {
        if (aborted) break;
        worker_->RequestAbort();
        stalled_ = true;
        aborted = true;
        progress_at = Clock::now();
      }
    }
    if (worker_->done()) {
      OnWriterFinished();
    } else {
      StopStalledWriter(Now());
    }
  }
  if (state_ == WriteState::kWaitingForDriveGone || state_ == WriteState::kWaitingForReturn) {
    FinishWrite(FlashResult::kWritten, false, kReasonWindowClosed);
  }
}

void FlashFlow::FinishWrite(FlashResult result, bool confirmed_return, const std::string& reason) {
  const int64_t now = Now();
  const bool confirmed = result == FlashResult::kWritten && confirmed_return;
  const WriteJob job = subject_->job;
  const std::optional<LogicalKeyboard>& keyboard = subject_->keyboard;
  const std::optional<ShelfImage>& image = subject_->image;
  Database& db = *options_.db;

  FlashRecord record;
  record.result = result;
  record.confirmed = confirmed;
  record.reason = reason;
  record.image = image;
  // The drive written to, or else the one last examined for the job.
  const BootloaderDrive* drive = written_drive_ ? &*written_drive_
                                 : (conditions_ && conditions_->drive) ? &*conditions_->drive
                                                                       : nullptr;
  if (drive) {
    record.drive = RecordedDrive{drive->serial, drive->facts.volume_label, drive->facts.model, drive->facts.board_id};
  }
  const WriteConditions* judged = written_conditions_ ? &*written_conditions_ : conditions_ ? &*conditions_ : nullptr;
  if (judged) record.strong = judged->strong;
  record.weak_confirmed = written_confirmed_;
  record.outcome = outcome_;
  record.started = started_entry_;
  const std::string detail = FlashDetailJson(record);

  // The side state, the bootloader's return and the record change together or not at all.
  bool stored = false;
  {
    Transaction transaction(db);
    bool ok = transaction.began();
    if (ok && confirmed && keyboard && image && !image->settings_reset()) {
      ok = SetCurrent(db, keyboard->logical_keyboard_id, job.side, image->id, now);
    }
    std::optional<std::vector<DeviceEndpoint>> endpoints;
    if (ok && confirmed && written_drive_) {
      endpoints = EndpointsOf(db, job.keyboard);
      ok = endpoints.has_value();
    }
    if (ok && confirmed && written_drive_) {
      for (DeviceEndpoint e : *endpoints) {
        if (e.kind != EndpointKind::kBootloader || e.side != job.side ||
            NormalizeIdentity(e.identity) != NormalizeIdentity(written_drive_->serial)) {
          continue;
        }
        EndpointFacts facts = ReadFacts(e.facts);
        // The half runs the image of its side and came back with it: its side is proven now.
        if (image && !image->settings_reset() && facts.current_role != RoleNameOfSide(job.side)) {
          facts.current_role = std::string(RoleNameOfSide(job.side));
          e.facts = FactsJson(facts);
          ok = ok && SetEndpointFacts(db, e.id, e.facts);
        }
        if (facts.return_state != ReturnState::kConfirmed) {
          ok = ok && WriteReturnState(db, e, ReturnState::kConfirmed, reason, now);
        }
      }
    }
    ok = ok && AppendFlashLog(db, FlashLogKind::kFlash, keyboard ? &*keyboard : nullptr, job.side, detail, now);
    stored = ok && transaction.Commit();
  }
  // The file is the second record: written even when the database refused the first.
  const bool logged = AppendLogLine(
      options_.logs_folder, now,
      FlashLogMessage(options_.texts, keyboard, job.side, image, FlashResultName(result, confirmed)));

  finish_ = FinishReport{job.id, result, confirmed, reason, stored, logged, OutcomeTextId(result, confirmed)};
  // A record that was lost is said, never hidden behind the write's own outcome; the text names
  // the log file only when the line reached it.
  message_ = stored ? FlowMessage{} : FlowMessage{logged ? kTextRecordNotStored : kTextNothingRecorded, L""};
  EnterState(WriteState::kFinished);
  if (options_.on_job_end) options_.on_job_end(JobEnd{job.keyboard, job.side, job.image, result, confirmed, stored});
}

}  // namespace fg
