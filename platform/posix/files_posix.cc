// POSIX stand-ins for the Windows file calls, for the native test build only.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/files.h"
#include "platform/utf.h"

namespace fg {
namespace {

// Paths cross the interface as wide strings and reach the system calls as UTF-8 bytes through
// WideToUtf8.
std::string Narrow(const std::wstring& path) { return WideToUtf8(path); }

// Owns one descriptor and closes it when destroyed or reset; -1 means none. Copying is deleted, so
// two owners never close the same descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { if (fd_ >= 0) close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { int f = fd_; fd_ = -1; return f; }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Syncs the folder that holds path so that a new or renamed entry in it survives a crash. The
// folder is everything before the last '/': "a/b/c" gives "a/b", "/c" gives "/", "c" gives ".".
// False when the folder cannot be opened or synced.
bool SyncFolderOf(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  const std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY));
  return dir.get() >= 0 && fsync(dir.get()) == 0;
}

// Loops because write may take fewer bytes than offered. An interrupted call (EINTR) is retried,
// and any other error returns false. An empty string writes nothing and succeeds.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Lets unique_ptr close a DIR stream, which also closes the descriptor it was opened from.
struct DirClose {
  void operator()(DIR* dir) const { closedir(dir); }
};

// A name from a listing is one path segment; anything else would reach outside the folder.
bool IsPlainName(const std::string& name) {
  // A NUL byte is refused too, since the C string handed to open would end there and name a
  // different file.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Adds '/' only when the folder does not already end in one, so "logs" and "logs/" both give
// "logs/a". An empty folder gives the bare name, which is relative to the working directory.
std::string JoinFolder(const std::wstring& folder, const std::string& name) {
  std::string path = Narrow(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

}  // namespace

// lstat, so a dangling symbolic link still counts as existing.
bool PathExists(const std::wstring& path) {
  struct stat st;
  return lstat(Narrow(path).c_str(), &st) == 0;
}

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::wstring& path) {
  struct stat st;
  return stat(Narrow(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder that already exists counts as success, but a file of that name does not. The mode 0777
// is narrowed by the umask.
bool CreateFolder(const std::wstring& path) {
  if (mkdir(Narrow(path).c_str(), 0777) == 0) return true;
  return errno == EEXIST && IsFolder(path);
}

// Without replace, a regular file is moved by link then unlink. link fails when the target exists,
// so nothing already there is overwritten.
bool MoveFileDurably(const std::wstring& from, const std::wstring& to, bool replace) {
  const std::string a = Narrow(from), b = Narrow(to);
  struct stat st;
  if (lstat(a.c_str(), &st) != 0) return false;
  if (!replace) {
    // link + unlink refuses an existing target atomically, like MoveFileExW without REPLACE.
    if (S_ISREG(st.st_mode)) {
      if (link(a.c_str(), b.c_str()) != 0) return false;
      if (unlink(a.c_str()) != 0) {
        // If the old name cannot be removed, the new link is undone, so the file is left under its
        // old name only.
        unlink(b.c_str());
        return false;
      }
      return SyncFolderOf(b);
    }
    // For anything but a regular file, an existing target ends the move before rename is tried.
    if (lstat(b.c_str(), &st) == 0) return false;
  }
  // rename replaces an existing target in one step. If the folder sync fails afterwards, the file
  // has still moved even though false is returned.
  if (rename(a.c_str(), b.c_str()) != 0) return false;
  return SyncFolderOf(b);
}

// False for a missing file as well as for any other failure.
bool DeleteFileAt(const std::wstring& path) { return unlink(Narrow(path).c_str()) == 0; }

namespace {

// Reads an opened regular file to its end but never more than limit + 1 bytes, so a file larger
// than the limit (or one that grew since it was measured) shows as longer without being slurped.
// False on a read error.
bool ReadAtMost(int fd, uint64_t limit, std::string& bytes) {
  // Each read asks for at most the rest of limit + 1 bytes, so the total never passes limit + 1.
  // For example, with limit 10 and a 15-byte file, the first read asks for 11 and gets 11; since
  // 11 > 10 the loop stops, returns true, and the caller sees the file as too large.
  bytes.clear();
  char buffer[65536];
  while (bytes.size() <= limit) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, limit + 1 - bytes.size()));
    const ssize_t n = read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

// Early returns that do not set status report whatever status FileBytes starts with.
FileBytes ReadWholeFile(const std::wstring& path, uint64_t max_bytes) {
  FileBytes result;
  // O_NONBLOCK: a FIFO under the name must not hang the reader (it is refused below).
  Fd fd(open(Narrow(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // With O_NOFOLLOW, opening a symbolic link fails and is reported as kFailed. Only a missing file
  // or a missing folder on the path is kNotFound.
  if (fd.get() < 0) {
    result.status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::kNotFound : ReadStatus::kFailed;
    return result;
  }
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return result;
  // A folder keeps the starting status; a FIFO, device or socket is kNotRegular.
  if (!S_ISREG(st.st_mode)) {
    if (!S_ISDIR(st.st_mode)) result.status = ReadStatus::kNotRegular;
    return result;
  }
  // The size check refuses a large file without reading it. The check after reading catches a file
  // that grew in between, because ReadAtMost stops at max_bytes + 1.
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    result.status = ReadStatus::kTooLarge;
    return result;
  }
  std::string bytes;
  if (!ReadAtMost(fd.get(), max_bytes, bytes)) return result;
  if (bytes.size() > max_bytes) {
    result.status = ReadStatus::kTooLarge;
    return result;
  }
  result.status = ReadStatus::kOk;
  result.bytes = std::move(bytes);
  return result;
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::wstring& folder) {
  // If fdopendir fails, no DIR owns the descriptor yet, so it is closed by hand. After that,
  // closedir closes it.
  const int dir_fd = open(Narrow(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return std::nullopt;
  std::unique_ptr<DIR, DirClose> dir(fdopendir(dir_fd));
  if (!dir) {
    close(dir_fd);
    return std::nullopt;
  }
  std::vector<FolderEntry> entries;
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, and an
    // error discards the whole listing.
    errno = 0;
    const dirent* item = readdir(dir.get());
    if (item == nullptr) {
      if (errno != 0) return std::nullopt;
      break;
    }
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry;
    entry.name = Utf8ToWide(name);
    struct stat st;
    // Looks up the entry in the open folder without following links, so a link reports itself and
    // not its target. If the lookup fails, the entry is still listed with FolderEntry's default
    // flags and size. A negative size becomes 0.
    if (fstatat(dirfd(dir.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.is_link = S_ISLNK(st.st_mode);
      entry.is_directory = S_ISDIR(st.st_mode);
      entry.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

FileBytes ReadListedFile(const std::wstring& folder, const std::wstring& name, uint64_t listed_size,
                         uint64_t max_bytes) {
  FileBytes result;
  // A file listed above the limit is refused before anything is opened.
  if (listed_size > max_bytes) {
    result.status = ReadStatus::kTooLarge;
    return result;
  }
  const std::string narrow_name = Narrow(name);
  // A name with '/', a NUL, or the name "." or "..", is refused without opening anything.
  if (!IsPlainName(narrow_name)) return result;
  // O_NONBLOCK: a FIFO put where a file was listed must not hang the reader.
  Fd fd(open(JoinFolder(folder, narrow_name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    result.status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::kNotFound : ReadStatus::kFailed;
    return result;
  }
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return result;
  if (!S_ISREG(st.st_mode)) {
    if (!S_ISDIR(st.st_mode)) result.status = ReadStatus::kNotRegular;
    return result;
  }
  // The open file must still have the size it was listed with. ReadAtMost may return up to
  // listed_size + 1 bytes, so growth during the read also fails the size comparison.
  if (static_cast<uint64_t>(st.st_size) != listed_size) return result;
  // A file that grew or shrank after it was listed is not the file that was listed.
  std::string bytes;
  if (!ReadAtMost(fd.get(), listed_size, bytes) || bytes.size() != listed_size) return result;
  result.status = ReadStatus::kOk;
  result.bytes = std::move(bytes);
  return result;
}

// Writes the bytes to a new temporary file, syncs it, then renames it over path. Readers of path
// therefore see either the old contents or all of the new ones.
bool WriteFileAtomically(const std::wstring& path, const std::string& bytes) {
  // Shared by every call and every thread, so concurrent writes draw different counters for their
  // names.
  static std::atomic<uint64_t> attempts{0};
  std::wstring temp;
  Fd fd(-1);
  // Another write of this process may hold a name for a moment; anything else under it is not ours.
  for (int tries = 0; tries < 16 && fd.get() < 0; ++tries) {
    // O_EXCL makes a name that already exists fail with EEXIST, and the next counter is tried, for
    // up to 16 names. Any other error gives up at once.
    temp = TemporaryNameFor(path, CurrentProcessId(), attempts++);
    fd.reset(open(Narrow(temp).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0 && errno != EEXIST) return false;
  }
  if (fd.get() < 0) return false;
  const std::string t = Narrow(temp);
  // The descriptor is closed before the temporary file is unlinked.
  if (!WriteAll(fd.get(), bytes) || fsync(fd.get()) != 0) {
    fd.reset();
    unlink(t.c_str());
    return false;
  }
  fd.reset();
  // If the move fails, the temporary file is removed and path keeps its previous contents.
  if (!MoveFileDurably(temp, path, /*replace=*/true)) {
    unlink(t.c_str());
    return false;
  }
  return true;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

bool ProcessRunning(uint32_t pid) {
  // kill(0, …) would address the caller's process group, and values above INT_MAX would become
  // negative as pid_t, which also addresses groups. Both are refused.
  if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX)) return false;
  // Signal 0 only checks for the process. EPERM means it exists but belongs to another user.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::optional<std::wstring> UserProfileFolder() {
  const char* value = std::getenv("USERPROFILE");
  // Unset and empty are both absent.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return Utf8ToWide(value);
}

std::wstring TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  // TMPDIR when it is set and not empty, otherwise /tmp. The result always ends in '/'.
  std::string folder = (dir && *dir) ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return Utf8ToWide(folder);
}

std::wstring ProgramFolder() {
  char buffer[PATH_MAX];
  // readlink writes no terminating NUL, so the returned length bounds the string. On failure the
  // result is "./", and otherwise it is the program's folder with its trailing '/'.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return L"./";
  std::string path(buffer, static_cast<size_t>(n));
  return Utf8ToWide(path.substr(0, path.find_last_of('/') + 1));
}

}  // namespace fg
