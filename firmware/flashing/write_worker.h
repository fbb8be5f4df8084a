// The write itself, on a thread of its own: the last check of the drive, then the writer. The GUI
// thread only starts it, reads its progress, may ask it to stop, and collects its result after
// being told (the window's message); it never waits for it except when the program closes.
#ifndef FINGRAIL_FIRMWARE_FLASHING_WRITE_WORKER_H_
#define FINGRAIL_FIRMWARE_FLASHING_WRITE_WORKER_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "firmware/flashing/drive_check.h"
#include "firmware/flashing/drive_writer.h"

namespace fg {

struct WriteRequest {
  uint64_t job_id = 0;
  ExpectedDrive drive;
  std::string bytes;
};

struct [[nodiscard]] WorkerResult {
  uint64_t job_id = 0;
  bool verified = false;  // the drive passed the last check; else nothing was opened
  std::string refusal;    // the check's problem when it did not
  WriteOutcome outcome;
};

// The check and the write, in this order, on the calling thread.
WorkerResult RunWrite(const WriteRequest& request, const DriveVerifier& verify, const Uf2Writer& write,
                      WriteControl& control);

class WriteWorker {
 public:
  // Starts the thread; `notify` is called on it once the result can be taken.
  WriteWorker(WriteRequest request, DriveVerifier verify, Uf2Writer write, std::function<void()> notify);
  // Waits for the thread unless it was abandoned.
  ~WriteWorker();
  WriteWorker(const WriteWorker&) = delete;
  WriteWorker& operator=(const WriteWorker&) = delete;

  uint64_t job_id() const { return job_id_; }
  const WriteControl& control() const { return shared_->control; }
  void RequestAbort() { shared_->control.RequestAbort(); }

  bool done() const;
  // The result, once; absent before the thread is done.
  std::optional<WorkerResult> TakeResult();
  // True once the thread is done, waiting at most `timeout`.
  bool WaitFor(std::chrono::milliseconds timeout);
  // Lets a thread that the system holds up in a write run on by itself: it owns everything it
  // touches, and its late result is dropped.
  void Abandon();

 private:
  struct Shared {
    explicit Shared(uint64_t total) : control(total) {}
    WriteControl control;
    mutable std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    std::optional<WorkerResult> result;
  };
  uint64_t job_id_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_WRITE_WORKER_H_
