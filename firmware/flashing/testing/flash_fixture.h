// Fakes for the flashing tests: a bootloader drive that is a scratch folder with INFO_UF2.TXT and
// CURRENT.UF2, scans built from such drives, a drive file that fails, stalls or writes where it is
// told, and a registry with one keyboard whose halves are registered from the fake drives.
#ifndef FINGRAIL_FIRMWARE_FLASHING_TESTING_FLASH_FIXTURE_H_
#define FINGRAIL_FIRMWARE_FLASHING_TESTING_FLASH_FIXTURE_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_snapshot.h"
#include "firmware/flashing/drive_writer.h"
#include "firmware/testing/bundle_fixture.h"
#include "platform/files.h"
#include "platform/testing/scratch_folder.h"
#include "platform/utf.h"
#include "uf2/image_map.h"
#include "uf2/image_role.h"
#include "uf2/uf2_image.h"

namespace fg::testing {

inline constexpr char kInfoUf2[] =
    "UF2 Bootloader 0.6.0 lib/nrfx (v2.0.0)\r\nModel: nice!nano\r\nBoard-ID: nRF52840-nicenano\r\n"
    "SoftDevice: S140 version 6.1.1\r\nDate: Jun 19 2021\r\n";

// A bootloader's drive: a folder of its own holding what a real one shows.
class FakeBootloaderDrive {
 public:
  FakeBootloaderDrive(std::string serial, ImageRole current_role, std::string product = kTestKeyboard)
      : serial_(std::move(serial)) {
    WriteInfo(kInfoUf2);
    // The whole flash as the bootloader shows it: SoftDevice, the application, the bootloader.
    const std::string app = MakeAppContent(current_role, product, 16);
    WriteCurrent(MakeUf2(std::string(8 * 256, 'S'), 0x1000) + MakeUf2(app) + MakeUf2(std::string(8 * 256, 'B'), 0xF4000));
  }

  void WriteInfo(const std::string& text) { WriteTestFile(folder_.File(L"INFO_UF2.TXT"), text); }
  void RemoveInfo() { DeleteFileAt(folder_.File(L"INFO_UF2.TXT")); }
  void WriteCurrent(const std::string& uf2) { WriteTestFile(folder_.File(L"CURRENT.UF2"), uf2); }
  void RemoveCurrent() { DeleteFileAt(folder_.File(L"CURRENT.UF2")); }

  const std::string& serial() const { return serial_; }
  std::wstring root() const { return folder_.path(); }
  std::wstring written_file() const { return folder_.File(L"FINGRAIL.UF2"); }
  bool written() const { return PathExists(written_file()); }

  std::string label = "NICENANO";
  std::string volume_serial = "0x1A2B3C4D";
  // Replaces the folder as the volume path the scan reports, e.g. to make it relative.
  std::optional<std::string> volume_path;

  // The drive as the scan reads it.
  RemovableDrive Drive() const {
    RemovableDrive d;
    d.label = label;
    d.volume_serial = volume_serial;
    d.ancestors = {"USBSTOR\\DISK&VEN_NICE&PROD_NANO\\7&1", "USB\\VID_239A&PID_00B3\\" + serial_};
    const FileBytes info = ReadWholeFile(folder_.File(L"INFO_UF2.TXT"), 4096);
    if (info.status == ReadStatus::kOk) d.info_text = info.bytes;
    const FileBytes current = ReadWholeFile(folder_.File(L"CURRENT.UF2"), 4 << 20);
    if (current.status == ReadStatus::kOk) {
      const std::string flat = FlattenImage(BuildImageMap(ParseUf2(current.bytes)));
      d.current_role = ClassifyContent(flat);
      for (const char* name : {"Ostraval", "Ostraval 2"}) {
        if (d.current_role == ImageRole::kCentral && ImageNamesProduct(flat, name)) d.current_product_name = name;
      }
      d.current_bytes = current.bytes;
    }
    d.volume_path = volume_path.value_or(WideToUtf8(folder_.path()));
    return d;
  }
  UsbDeviceNode Usb() const { return {"USB\\VID_239A&PID_00B3\\" + serial_, std::nullopt, {}}; }

 private:
  std::string serial_;
  ScratchFolder folder_;
};

inline constexpr char kLeftUsbSerial[] = "ZMKLEFT01";

// A scan that sees the given bootloader drives and, when asked, the left half in normal operation
// over USB.
inline DeviceSnapshot Scan(const std::vector<const FakeBootloaderDrive*>& drives, bool left_connected = false) {
  DeviceSnapshot s;
  for (const FakeBootloaderDrive* drive : drives) {
    s.bootloader_usb_devices.push_back(drive->Usb());
    s.drives.push_back(drive->Drive());
  }
  if (left_connected) {
    s.zmk_usb_devices.push_back({std::string("USB\\VID_1D50&PID_615E\\") + kLeftUsbSerial, std::string("Ostraval"),
                                 {"HID\\VID_1D50&PID_615E&MI_00\\8&1"}});
  }
  return s;
}

// A gate a test opens from its own thread.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits until opened or cancelled; true when opened.
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return open_ || cancelled_; });
    return open_;
  }
  void Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool cancelled_ = false;
};

// How a test drive file behaves.
struct DriveFileScript {
  std::optional<uint64_t> fail_at;  // the piece that would pass this offset fails
  uint32_t fail_error = 31;         // ERROR_GEN_FAILURE
  bool short_piece = false;         // the failing piece writes half and reports no error
  uint32_t flush_error = 0;
  uint32_t close_error = 0;
  std::optional<uint64_t> block_at;  // the piece at this offset waits for `gate` (or a cancel)
  bool ignore_cancel = false;        // a cancel does not release the blocked piece
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  // Set once the writer has returned, also for a writer that was abandoned.
  std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<int>> creates = std::make_shared<std::atomic<int>>(0);
};

// A drive file that really writes the file it is given, in place, and misbehaves as scripted.
class ScriptedDriveFile : public DriveFile {
 public:
  explicit ScriptedDriveFile(DriveFileScript script) : script_(std::move(script)) {}
  ~ScriptedDriveFile() override {
    if (file_) std::fclose(file_);
  }
  uint32_t Create(const std::wstring& path) override {
    ++*script_.creates;
    file_ = std::fopen(WideToUtf8(path).c_str(), "wb");
    return file_ ? 0 : 3;  // ERROR_PATH_NOT_FOUND
  }
  uint32_t Write(std::string_view piece, size_t* written) override {
    *written = 0;
    if (script_.block_at && offset_ == *script_.block_at) {
      const bool opened = script_.gate->Wait();
      if (!opened && !script_.ignore_cancel) return 995;  // ERROR_OPERATION_ABORTED
    }
    if (script_.fail_at && offset_ + piece.size() > *script_.fail_at) {
      if (!script_.short_piece) return script_.fail_error;
      piece = piece.substr(0, piece.size() / 2);
      std::fwrite(piece.data(), 1, piece.size(), file_);
      *written = piece.size();
      offset_ += piece.size();
      return 0;
    }
    *written = std::fwrite(piece.data(), 1, piece.size(), file_);
    offset_ += *written;
    return 0;
  }
  uint32_t Flush() override { return std::fflush(file_) == 0 ? script_.flush_error : 1117; }
  uint32_t Close() override {
    const int rc = std::fclose(file_);
    file_ = nullptr;
    return rc == 0 ? script_.close_error : 1117;
  }
  void Cancel() override {
    if (!script_.ignore_cancel) script_.gate->Cancel();
  }

 private:
  DriveFileScript script_;
  std::FILE* file_ = nullptr;
  uint64_t offset_ = 0;
};

// The writer of the program, with the platform's file replaced by a scripted one.
inline Uf2Writer ScriptedWriter(DriveFileScript script) {
  return [script](const std::wstring& root, std::string_view bytes, WriteControl& control) {
    ScriptedDriveFile file(script);
    WriteOutcome outcome = WriteUf2Pieces(file, root, bytes, control);
    script.finished->store(true);
    return outcome;
  };
}

// Counts the writer's notifications, which arrive on its own thread, and waits for them.
struct Notifications {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  void Notify() {
    std::lock_guard<std::mutex> lock(mutex);
    ++count;
    changed.notify_all();
  }
  bool WaitFor(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return count >= n; });
  }
};

}  // namespace fg::testing

#endif  // FINGRAIL_FIRMWARE_FLASHING_TESTING_FLASH_FIXTURE_H_
