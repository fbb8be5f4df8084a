// Writing an image to a bootloader drive: the one file "FINGRAIL.UF2" written in place, in pieces,
// with the progress reported and a way to break off. The bootloader consumes the file as it
// arrives and resets, so there is no temporary name and no rename here: that would give the
// bootloader a file it does not expect and a rename it never sees.
#ifndef FINGRAIL_FIRMWARE_FLASHING_DRIVE_WRITER_H_
#define FINGRAIL_FIRMWARE_FLASHING_DRIVE_WRITER_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace fg {

inline constexpr wchar_t kDriveImageName[] = L"FINGRAIL.UF2";
inline constexpr size_t kWritePieceBytes = 32768;

// Windows error codes, as the outcome records them.
inline constexpr uint32_t kErrorWriteFault = 29;
inline constexpr uint32_t kErrorInvalidData = 13;
inline constexpr uint32_t kErrorTimeout = 1460;
inline constexpr uint32_t kErrorDeviceNotConnected = 1167;

struct [[nodiscard]] WriteOutcome {
  bool complete = false;  // every byte written and flushed
  uint64_t bytes = 0;     // bytes written
  uint32_t error = 0;     // the first failure's Windows error code; 0 when none
  // Every piece was taken and only the flush or the close failed after it: the bootloader may well
  // have taken the image (it resets on the last block, which can break off the close), so only the
  // half's return can tell.
  bool only_closing_failed = false;
};

// What the writer thread and the GUI thread share about one write: how far it got, whether it
// should stop, and how to break off a piece that the system holds up.
class WriteControl {
 public:
  explicit WriteControl(uint64_t total = 0) : total_(total) {}

  uint64_t total() const { return total_; }
  uint64_t written() const { return written_.load(); }
  void Report(uint64_t written) { written_.store(written); }

  bool abort_requested() const { return abort_.load(); }
  // Stops the write before its next piece and breaks off the piece in progress, if any.
  void RequestAbort();

  // The writer names how to break off its open file for the time it is open.
  void SetCanceller(std::function<void()> cancel);
  void ClearCanceller();

 private:
  const uint64_t total_;
  std::atomic<uint64_t> written_{0};
  std::atomic<bool> abort_{false};
  std::mutex mutex_;
  std::function<void()> cancel_;
};

// The file on the drive, as the platform opens it.
class DriveFile {
 public:
  virtual ~DriveFile() = default;
  // Each returns 0 or the Windows error code of the failure.
  virtual uint32_t Create(const std::wstring& path) = 0;
  virtual uint32_t Write(std::string_view piece, size_t* written) = 0;
  virtual uint32_t Flush() = 0;
  virtual uint32_t Close() = 0;
  // Called from another thread while Write may be blocked: makes it return with an error.
  virtual void Cancel() = 0;
};

// The drive root (a volume path or a drive letter) joined with "FINGRAIL.UF2".
std::wstring DriveImagePath(const std::wstring& root);

// The length must be a positive multiple of 512 (else error 13 and nothing is created). Pieces of
// at most 32 KiB; before each, an abort request stops the write with error 1167. A failed or
// short piece stops it with its error. Flush and close failures count when nothing failed
// before (and say `only_closing_failed`); `complete` only when every byte was written and nothing
// failed.
WriteOutcome WriteUf2Pieces(DriveFile& file, const std::wstring& root, std::string_view bytes,
                            WriteControl& control);

// The replaceable writer: the platform's, or a test's that fails or stalls where it is told to.
using Uf2Writer =
    std::function<WriteOutcome(const std::wstring& root, std::string_view bytes, WriteControl& control)>;

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_DRIVE_WRITER_H_
