// Owner of a Win32 kernel handle: closed exactly once, never leaked on an early return.
#ifndef FINGRAIL_PLATFORM_WIN32_UNIQUE_HANDLE_H_
#define FINGRAIL_PLATFORM_WIN32_UNIQUE_HANDLE_H_

#include <windows.h>

#include <utility>

namespace fg {

// Moving leaves the source holding INVALID_HANDLE_VALUE, so only one owner ever closes the handle.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // Without this check a self-move would close the handle in reset() and then take back the
    // closed value.
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE get() const { return h_; }
  // Both values mean "no handle": CreateFileW fails with INVALID_HANDLE_VALUE, while OpenProcess
  // fails with null.
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  void reset() {
    if (valid()) CloseHandle(h_);
    // Marking the handle invalid makes a second reset() or the destructor a no-op.
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

}  // namespace fg

#endif  // FINGRAIL_PLATFORM_WIN32_UNIQUE_HANDLE_H_
