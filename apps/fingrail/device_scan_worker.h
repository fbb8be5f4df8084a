// Device scans off the window's thread: one at a time, its result left where the window takes it
// when the message announcing it arrives. The message carries no pointer, so one posted by
// another program can never make the window take or free memory it names.
#ifndef FINGRAIL_APPS_FINGRAIL_DEVICE_SCAN_WORKER_H_
#define FINGRAIL_APPS_FINGRAIL_DEVICE_SCAN_WORKER_H_

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/device_snapshot.h"

namespace fg {

class DeviceScanWorker {
 public:
  using Scan = std::function<DeviceSnapshot(const std::vector<std::string>& product_names)>;

  // `message` is posted to `window` once a result waits.
  DeviceScanWorker(Scan scan, HWND window, UINT message);
  ~DeviceScanWorker();
  DeviceScanWorker(const DeviceScanWorker&) = delete;
  DeviceScanWorker& operator=(const DeviceScanWorker&) = delete;

  // Starts a scan on the worker; false when one runs already (the request is dropped).
  bool Start(std::vector<std::string> product_names);
  // The waiting result, on the announcing message; null when there is none. The next scan may
  // start from here on.
  std::unique_ptr<DeviceSnapshot> Take();
  // Waits for a scan that runs and throws away its result and its message.
  void Stop();
  bool running() const { return running_.load(); }

 private:
  struct Slot {
    std::mutex mutex;
    std::unique_ptr<DeviceSnapshot> result;
  };

  Scan scan_;
  HWND window_;
  UINT message_;
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_DEVICE_SCAN_WORKER_H_
