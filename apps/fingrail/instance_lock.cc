/*
 * Keeps one program per database. The path becomes a hashed key, and a session-local named mutex
 * under that key tells whether this start is first. The holder tags its window with a property
 * whose value is a global atom of the same key, so a later start can find and raise it. ShowHolder
 * of another start succeeds only after Mark; destruction deletes the atom and closes the mutex.
 */
#include "apps/fingrail/instance_lock.h"

#include "platform/sha256.h"
#include "platform/utf.h"

namespace fg {
namespace {

constexpr wchar_t kHolderProperty[] = L"FingrailDatabase";

// The same file however it was named: its full path, lower-cased as the file system compares.
std::wstring KeyOf(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  // When the buffer is too small, the returned length includes the terminator, hence the retry
  // with length + 1.
  if (length >= full.size()) {
    full.assign(length + 1, L'\0');
    length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  // A failed call returns 0, leaving the string empty so the raw path is used instead.
  full.resize(length > 0 && length < full.size() ? length : 0);
  if (full.empty()) full = path;
  CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
  return L"Fingrail-" + Utf8ToWide(Sha256Hex(WideToUtf8(full)).value_or(""));
}

struct Search {
  ATOM atom = 0;
  HWND found = nullptr;
};

BOOL CALLBACK FindHolder(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  // Returning TRUE continues the enumeration; FALSE stops at the first window carrying the atom.
  if (reinterpret_cast<UINT_PTR>(GetPropW(window, kHolderProperty)) != search->atom) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

InstanceLock::InstanceLock(const std::wstring& database_path) : key_(KeyOf(database_path)) {
  mutex_ = CreateMutexW(nullptr, FALSE, (L"Local\\" + key_).c_str());
  // An existing mutex is still opened but sets ERROR_ALREADY_EXISTS; a null handle counts as
  // first, so a failed lock never blocks.
  first_ = mutex_ == nullptr || GetLastError() != ERROR_ALREADY_EXISTS;
}

InstanceLock::~InstanceLock() {
  if (atom_ != 0) GlobalDeleteAtom(atom_);
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

void InstanceLock::Mark(HWND window) {
  // A null window or a second call adds nothing.
  if (window == nullptr || atom_ != 0) return;
  atom_ = GlobalAddAtomW(key_.c_str());
  if (atom_ != 0) SetPropW(window, kHolderProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom_)));
}

bool InstanceLock::ShowHolder() const {
  Search search;
  // The atom exists only after some holder called Mark, so an unmarked holder gives 0 here.
  search.atom = GlobalFindAtomW(key_.c_str());
  if (search.atom == 0) return false;
  EnumWindows(FindHolder, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return false;
  // A minimised window is restored first.
  if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
  SetForegroundWindow(search.found);
  return true;
}

}  // namespace fg
