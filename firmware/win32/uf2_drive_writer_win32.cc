#include <windows.h>

#include <atomic>

#include "firmware/win32/drive_access.h"

namespace fg {
namespace {

class Win32DriveFile : public DriveFile {
 public:
  ~Win32DriveFile() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }

  uint32_t Create(const std::wstring& path) override {
    // No sharing: nothing else may write or read half a file while the bootloader takes it in.
    file_ = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    handle_.store(file_);
    return file_ == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  }

  uint32_t Write(std::string_view piece, size_t* written) override {
    DWORD done = 0;
    const BOOL ok = WriteFile(file_, piece.data(), static_cast<DWORD>(piece.size()), &done, nullptr);
    *written = done;
    return ok ? 0 : GetLastError();
  }

  uint32_t Flush() override { return FlushFileBuffers(file_) ? 0 : GetLastError(); }

  uint32_t Close() override {
    handle_.store(INVALID_HANDLE_VALUE);
    const HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    return CloseHandle(file) ? 0 : GetLastError();
  }

  // From the GUI thread while WriteFile may hang on a drive that went away: the pending write
  // returns with ERROR_OPERATION_ABORTED.
  void Cancel() override {
    const HANDLE file = handle_.load();
    if (file != INVALID_HANDLE_VALUE) CancelIoEx(file, nullptr);
  }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::atomic<HANDLE> handle_{INVALID_HANDLE_VALUE};
};

}  // namespace

WriteOutcome WriteUf2ToDrive(const std::wstring& root, std::string_view bytes, WriteControl& control) {
  Win32DriveFile file;
  return WriteUf2Pieces(file, root, bytes, control);
}

}  // namespace fg
