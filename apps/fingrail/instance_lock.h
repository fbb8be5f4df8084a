// One program per database: two would race for the file and could both drive a firmware write.
// The lock is a named mutex keyed by the database's full path; the window of the program that
// holds it carries the same key, so a second start can bring that window forward instead.
#ifndef FINGRAIL_APPS_FINGRAIL_INSTANCE_LOCK_H_
#define FINGRAIL_APPS_FINGRAIL_INSTANCE_LOCK_H_

#include <windows.h>

#include <string>

namespace fg {

class InstanceLock {
 public:
  explicit InstanceLock(const std::wstring& database_path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // No other program of this session holds the database. A lock the system could not make at all
  // does not stop the program.
  bool first() const { return first_; }
  // Marks `window` as the holder's, for ShowHolder of a later start.
  void Mark(HWND window);
  // Brings the holder's window to the front; false when there is none.
  bool ShowHolder() const;

 private:
  std::wstring key_;  // "Fingrail-" and the SHA-256 of the lower-cased full path
  HANDLE mutex_ = nullptr;
  ATOM atom_ = 0;
  bool first_ = true;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_INSTANCE_LOCK_H_
