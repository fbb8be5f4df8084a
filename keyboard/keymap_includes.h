// The user's own files a keymap takes in with #include "…": found relative to the including
// file's folder, read through the caller's reader, and bounded in depth and in total size so that
// no set of files can make reading loop or exhaust memory.
#ifndef FINGRAIL_KEYBOARD_KEYMAP_INCLUDES_H_
#define FINGRAIL_KEYBOARD_KEYMAP_INCLUDES_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fg {

// Where a keymap's text came from, so that the files it includes can be read.
struct KeymapFiles {
  std::string path;  // the keymap file's own path, UTF-8; "/" or "\" separate folders
  // The whole file at that path; nothing when it is missing or cannot be read.
  std::function<std::optional<std::string>(const std::string& path)> read;
};

inline constexpr int kMaxIncludeDepth = 8;
inline constexpr size_t kMaxIncludedBytes = 4 * 1024 * 1024;
// What one inclusion costs at least: a thousand includes of an empty file are work too.
inline constexpr size_t kIncludeCost = 1024;

// One file read for an #include. Lines of every file are numbered in one sequence so that the
// reader's line-numbered diagnostics need no file: the file's line n is first_line + n - 1.
struct IncludedFile {
  std::string path;  // as handed to the reader
  std::string name;  // how diagnostics name it: relative to the keymap's folder, "/" between folders
  std::string text;
  int first_line = 0;
  int last_line = 0;
  bool once = false;  // it said "#pragma once": later includes of it are skipped
};

// Folder joining and "." and ".." folding, on the text of a path only; a leading ".." of a
// relative path stays; an absolute name ("/x", "C:\x", "\\server\x") ignores the folder.
std::string JoinIncludePath(std::string_view folder, std::string_view name, char separator);

class IncludeResolver {
 public:
  // main_lines: how many lines the keymap's own text has.
  IncludeResolver(const KeymapFiles& files, int main_lines);

  struct Opened {
    const IncludedFile* file = nullptr;  // null when it is not read
    bool skipped = false;                // read before and marked "#pragma once"
    bool missing = false;                // the reader had no such file
    std::string error;                   // why it is not read (empty when it was or was skipped)
  };

  // The file named `name` in #include "name", written in the file that is read now (the keymap
  // itself when nothing is open); on success it is the file read now until Close().
  Opened Open(std::string_view name);
  void Close();
  // "#pragma once" in the file read now.
  void ReadOnce();

  // Every file read, in the order first read.
  const std::deque<IncludedFile>& files() const { return files_; }

 private:
  const KeymapFiles& source_;
  std::deque<IncludedFile> files_;  // a deque: the lexer reads a file's text while later ones are added
  std::vector<std::string> keys_;   // per file, how it is told apart from the others
  std::vector<size_t> open_;  // indexes into files_ of the files being read, innermost last
  size_t spent_ = 0;
  int next_line_ = 1;
};

// "os/mac.dtsi 12 行: …" for a line-numbered diagnostic whose line lies in an included file; the
// keymap's own lines stay "12 行: …".
void NameIncludedFiles(const std::deque<IncludedFile>& files, std::vector<std::string>* diagnostics);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYMAP_INCLUDES_H_
