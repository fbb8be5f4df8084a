/*
 * Writes one UF2 image to a bootloader drive in fixed pieces, while a WriteControl shared with
 * another thread carries progress and abort requests. For the time the file is open,
 * WriteUf2Pieces names a canceller on the control. RequestAbort therefore both raises the flag
 * checked before each piece and breaks off a blocked Write through DriveFile::Cancel.
 */
#include "firmware/flashing/drive_writer.h"

#include <algorithm>

#include "uf2/uf2_image.h"

namespace fg {

void WriteControl::RequestAbort() {
  abort_.store(true);
  // The flag is set before taking the lock, so the writer sees it between pieces even while this
  // thread waits. The canceller runs under the lock, so ClearCanceller cannot drop it mid-call.
  std::lock_guard<std::mutex> lock(mutex_);
  if (cancel_) cancel_();
}

void WriteControl::SetCanceller(std::function<void()> cancel) {
  std::lock_guard<std::mutex> lock(mutex_);
  cancel_ = std::move(cancel);
}

void WriteControl::ClearCanceller() {
  std::lock_guard<std::mutex> lock(mutex_);
  cancel_ = nullptr;
}

std::wstring DriveImagePath(const std::wstring& root) {
  if (!root.empty() && (root.back() == L'\\' || root.back() == L'/')) return root + kDriveImageName;
  return root + L'\\' + kDriveImageName;
}

WriteOutcome WriteUf2Pieces(DriveFile& file, const std::wstring& root, std::string_view bytes,
                            WriteControl& control) {
  WriteOutcome outcome;
  if (bytes.empty() || bytes.size() % kUf2BlockSize != 0) {
    outcome.error = kErrorInvalidData;
    return outcome;
  }
  if (control.abort_requested()) {
    outcome.error = kErrorDeviceNotConnected;
    return outcome;
  }
  if (const uint32_t error = file.Create(DriveImagePath(root))) {
    outcome.error = error;
    return outcome;
  }
  control.SetCanceller([&file] { file.Cancel(); });
  // An abort requested while the file was being created found no canceller yet.
  if (control.abort_requested()) outcome.error = kErrorDeviceNotConnected;
  while (outcome.error == 0 && outcome.bytes < bytes.size()) {
    if (control.abort_requested()) {
      outcome.error = kErrorDeviceNotConnected;
      break;
    }
    const std::string_view piece = bytes.substr(outcome.bytes, kWritePieceBytes);
    size_t written = 0;
    const uint32_t error = file.Write(piece, &written);
    // Clamped, so a file that reports more than it was given cannot push the count past the image
    // length.
    outcome.bytes += std::min(written, piece.size());
    control.Report(outcome.bytes);
    if (error != 0 || written != piece.size()) outcome.error = error != 0 ? error : kErrorWriteFault;
  }
  control.ClearCanceller();
  // Judged before flush and close, so only_closing_failed can tell a failure after the last piece
  // from one during the pieces.
  const bool pieces_taken = outcome.error == 0 && outcome.bytes == bytes.size();
  if (const uint32_t error = file.Flush(); error != 0 && outcome.error == 0) outcome.error = error;
  if (const uint32_t error = file.Close(); error != 0 && outcome.error == 0) outcome.error = error;
  outcome.complete = pieces_taken && outcome.error == 0;
  outcome.only_closing_failed = pieces_taken && outcome.error != 0;
  return outcome;
}

}  // namespace fg
