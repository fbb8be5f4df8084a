/*
 * Runs one device scan at a time on a worker thread and parks the snapshot in a mutex-guarded slot
 * shared with that thread. It then posts a message so the window calls Take. running_ stays set
 * from Start until Take hands out a result, the post fails, the scan throws, or Stop clears it.
 */
#include "apps/fingrail/device_scan_worker.h"

#include <utility>

namespace fg {

DeviceScanWorker::DeviceScanWorker(Scan scan, HWND window, UINT message)
    : scan_(std::move(scan)), window_(window), message_(message) {}

DeviceScanWorker::~DeviceScanWorker() { Stop(); }

bool DeviceScanWorker::Start(std::vector<std::string> product_names) {
  bool idle = false;
  // compare_exchange lets only one caller flip running_ from false, so a scan requested while one
  // runs is dropped.
  if (!scan_ || !running_.compare_exchange_strong(idle, true)) return false;
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread([scan = scan_, names = std::move(product_names), window = window_, message = message_,
                         running = &running_, slot = slot_] {
    try {
      auto snapshot = std::make_unique<DeviceSnapshot>(scan(names));
      {
        std::lock_guard<std::mutex> lock(slot->mutex);
        slot->result = std::move(snapshot);
      }
      if (PostMessageW(window, message, 0, 0)) return;
      std::lock_guard<std::mutex> lock(slot->mutex);
      slot->result.reset();
    } catch (...) {
    }
    // Nobody will take a result: the next tick must be able to scan again.
    running->store(false);
  });
  return true;
}

std::unique_ptr<DeviceSnapshot> DeviceScanWorker::Take() {
  std::unique_ptr<DeviceSnapshot> result;
  {
    std::lock_guard<std::mutex> lock(slot_->mutex);
    result = std::move(slot_->result);
  }
  // Only a real result ends the scan; a stray message with nothing waiting leaves running_ as it
  // was.
  if (result) running_.store(false);
  return result;
}

void DeviceScanWorker::Stop() {
  if (thread_.joinable()) thread_.join();
  if (window_ != nullptr) {
    MSG message;
    while (PeekMessageW(&message, window_, message_, message_, PM_REMOVE)) {
    }
  }
  {
    std::lock_guard<std::mutex> lock(slot_->mutex);
    slot_->result.reset();
  }
  running_.store(false);
}

}  // namespace fg
