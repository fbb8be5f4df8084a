/*
 * Runs the last drive checks and then the writer; WriteWorker does this on a thread of its own.
 * The owner and the thread share a Shared block (progress control, mutex, condition variable, done
 * flag, result) through a shared_ptr, and the thread holds its own copy of that pointer, so an
 * abandoned thread keeps the block alive. The thread stores its result under the mutex, wakes
 * waiters, then calls notify, and TakeResult hands the result out once.
 */
#include "firmware/flashing/write_worker.h"

#include <exception>

namespace fg {

WorkerResult RunWrite(const WriteRequest& request, const DriveVerifier& verify, const Uf2Writer& write,
                      WriteControl& control) {
  WorkerResult result;
  result.job_id = request.job_id;
  DriveCheck check = CheckRootShape(request.drive.root);
  // A missing verifier counts as a failed check, so no write happens without one.
  if (check.ok) check = verify ? verify(request.drive) : DriveCheck{false, "no_check"};
  // The drive's files are rechecked only when the request lists them.
  if (check.ok && request.drive.files) check = RecheckDriveFiles(request.drive.root, *request.drive.files);
  if (!check.ok) {
    // A failed check with no problem text still gives a non-empty refusal.
    result.refusal = check.problem.empty() ? "refused" : check.problem;
    return result;
  }
  result.verified = true;
  // verified stays true here: the drive passed its checks, but there is no writer to use.
  if (!write) {
    result.outcome.error = kErrorDeviceNotConnected;
    return result;
  }
  result.outcome = write(request.drive.root, request.bytes, control);
  return result;
}

// job_id_ and the byte total are read from request in the initializer list, before the thread
// lambda moves request away.
WriteWorker::WriteWorker(WriteRequest request, DriveVerifier verify, Uf2Writer write, std::function<void()> notify)
    : job_id_(request.job_id), shared_(std::make_shared<Shared>(request.bytes.size())) {
  thread_ = std::thread([shared = shared_, request = std::move(request), verify = std::move(verify),
                         write = std::move(write), notify = std::move(notify)] {
    WorkerResult result;
    try {
      result = RunWrite(request, verify, write, shared->control);
    } catch (...) {
      // Out of memory inside the writer: whatever was written is unknown, the write failed.
      result.job_id = request.job_id;
      result.verified = true;
      result.outcome = WriteOutcome{false, shared->control.written(), kErrorWriteFault};
    }
    {
      std::lock_guard<std::mutex> lock(shared->mutex);
      shared->result = std::move(result);
      shared->done = true;
    }
    shared->done_changed.notify_all();
    if (notify) notify();
  });
}

WriteWorker::~WriteWorker() {
  if (thread_.joinable()) thread_.join();
}

bool WriteWorker::done() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->done;
}

std::optional<WorkerResult> WriteWorker::TakeResult() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  std::optional<WorkerResult> result = std::move(shared_->result);
  // The moved-from optional still holds a value, so it is reset; a second TakeResult then gets
  // nothing.
  shared_->result.reset();
  return result;
}

bool WriteWorker::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  return shared_->done_changed.wait_for(lock, timeout, [&] { return shared_->done; });
}

void WriteWorker::Abandon() {
  if (thread_.joinable()) thread_.detach();
}

}  // namespace fg
