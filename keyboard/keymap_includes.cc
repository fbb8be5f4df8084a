/*
 * Resolves #include names against the file that includes them, reads each file through the
 * caller's read function, and gives each included file its own block of line numbers after the
 * main file's, so diagnostics can be mapped back. IncludeResolver keeps files_ (each file read, in
 * order of first reading), keys_ (a case- and separator-folded key per file, same index) and open_
 * (indices of the files being read, innermost last). Open pushes onto open_ and Close pops, so
 * each successful Open needs a matching Close; ReadOnce marks the innermost open file so later
 * Opens of it are skipped. NameIncludedFiles rewrites diagnostics that fall in a file's block to
 * that file's name and local line.
 */
#include "keyboard/keymap_includes.h"

#include <algorithm>

#include "keyboard/keymap_lexer.h"

namespace fg {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A leading separator, or a drive letter followed by ':' as in "C:".
bool IsAbsolute(std::string_view path) {
  if (!path.empty() && IsSeparator(path[0])) return true;
  return path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':';
}

// Everything up to and with the last separator: "" for a bare file name.
std::string_view FolderOf(std::string_view path) {
  const size_t last = path.find_last_of("/\\");
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

std::string Normalize(std::string_view path, char separator) {
  std::string prefix;
  size_t start = 0;
  // A share keeps both leading separators.
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    prefix.assign(2, separator);  // a share: \\server\name
    start = 2;
  } else if (IsAbsolute(path) && !IsSeparator(path[0])) {
    prefix = std::string(path.substr(0, 2));
    start = 2;
    if (path.size() > 2 && IsSeparator(path[2])) {
      prefix += separator;
      start = 3;
    }
  } else if (!path.empty() && IsSeparator(path[0])) {
    prefix.assign(1, separator);
    start = 1;
  }
  const bool rooted = !prefix.empty();
  std::vector<std::string_view> parts;
  // The <= bound reads the part after the last separator; empty parts from doubled or trailing
  // separators are dropped.
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view part = path.substr(start, end - start);
    // ".." removes the part before it; with nothing to remove it is kept in a relative path
    // ("a/../../b" gives "../b") and dropped at a root ("/../b" gives "/b").
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string joined = prefix;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += parts[i];
  }
  return joined;
}

// The same file whichever separators and letter case name it, as on the host the keymap is on.
std::string FileKey(std::string_view path) {
  std::string key(path);
  for (char& c : key) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// "a\nb" counts 2; text ending in a newline counts an empty last line.
int LineCount(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1; }

std::string Quoted(std::string_view name) { return "#include \"" + std::string(name) + "\""; }

}  // namespace

std::string JoinIncludePath(std::string_view folder, std::string_view name, char separator) {
  if (IsAbsolute(name)) return Normalize(name, separator);
  std::string joined(folder);
  if (!joined.empty() && !IsSeparator(joined.back())) joined += separator;
  joined += name;
  return Normalize(joined, separator);
}

IncludeResolver::IncludeResolver(const KeymapFiles& files, int main_lines)
    : source_(files), next_line_(std::max(main_lines, 1) + 2) {}

IncludeResolver::Opened IncludeResolver::Open(std::string_view name) {
  Opened opened;
  // The separator style follows the main file's path.
  const char separator = source_.path.find('\\') != std::string::npos ? '\\' : '/';
  // Relative names resolve against the innermost open file's folder, or the main file's when none
  // is open; the display name is built the same way from names relative to the main file, always
  // with '/'.
  const std::string& from_path = open_.empty() ? source_.path : files_[open_.back()].path;
  const std::string from_name = open_.empty() ? std::string() : files_[open_.back()].name;
  const std::string path = JoinIncludePath(FolderOf(from_path), name, separator);
  const std::string key = FileKey(path);
  const auto known_key = std::find(keys_.begin(), keys_.end(), key);
  // keys_ and files_ grow together, so a failed find gives keys_.end() and thus files_.end().
  auto known = files_.begin() + (known_key - keys_.begin());
  // A guarded file is skipped without reading and without counting its size.
  if (known != files_.end() && known->once) {
    opened.skipped = true;
    return opened;
  }
  // A file may include itself behind a guard, as headers do; only a chain that does not stop is
  // refused, when it reaches the depth no keymap needs.
  if (open_.size() >= static_cast<size_t>(kMaxIncludeDepth)) {
    // The main file counts too: a chain back to it is reported as a cycle rather than as depth.
    bool cycle = key == FileKey(Normalize(source_.path, separator));
    for (const size_t index : open_) cycle = cycle || keys_[index] == key;
    opened.error = Quoted(name) + (cycle ? " は読んでいるファイルをまた読む（循環）"
                                         : " は入れ子が深すぎる（" + std::to_string(kMaxIncludeDepth) + " 段まで）");
    return opened;
  }
  std::optional<std::string> text;
  if (known == files_.end()) {
    // With no read function every new file is missing.
    if (source_.read) text = source_.read(path);
    if (!text) {
      opened.missing = true;
      opened.error = Quoted(name) + " のファイルが見つからない（読めない）";
      return opened;
    }
  }
  // A file already read costs again on each inclusion, plus kIncludeCost; comparing against the
  // remainder keeps spent_ + cost from overflowing.
  const size_t cost = (known == files_.end() ? text->size() : known->text.size()) + kIncludeCost;
  if (cost > kMaxIncludedBytes - spent_) {
    opened.error = Quoted(name) + " で、読み込むファイルの合計が " + std::to_string(kMaxIncludedBytes / 1048576) +
                   " MiB を超える（ここから先は読まない）";
    return opened;
  }
  spent_ += cost;
  if (known == files_.end()) {
    IncludedFile file;
    file.path = path;
    file.name = JoinIncludePath(FolderOf(from_name), name, '/');
    file.first_line = next_line_;
    // A 5-line file starting at 12 ends at 16, and the next starts at 18.
    file.last_line = next_line_ + LineCount(*text) - 1;
    file.text = std::move(*text);
    next_line_ = file.last_line + 2;
    files_.push_back(std::move(file));
    keys_.push_back(key);
    known = files_.end() - 1;
  }
  open_.push_back(static_cast<size_t>(known - files_.begin()));
  opened.file = &*known;
  return opened;
}

void IncludeResolver::ReadOnce() {
  // Marks only the innermost open file; with none open it does nothing.
  if (!open_.empty()) files_[open_.back()].once = true;
}

void IncludeResolver::Close() {
  if (!open_.empty()) open_.pop_back();
}

void NameIncludedFiles(const std::deque<IncludedFile>& files, std::vector<std::string>* diagnostics) {
  if (files.empty()) return;
  for (std::string& diagnostic : *diagnostics) {
    const std::optional<int> line = DiagnosticLine(diagnostic);
    if (!line) continue;
    // upper_bound needs files ordered by first_line, which holds because blocks are given in
    // reading order with increasing numbers.
    const auto after = std::upper_bound(files.begin(), files.end(), *line,
                                        [](int l, const IncludedFile& f) { return l < f.first_line; });
    if (after == files.begin()) continue;
    const IncludedFile& file = *(after - 1);
    // Lines before the first block, in a gap or in the main file stay as they are.
    if (*line > file.last_line) continue;
    diagnostic = file.name + " " + AtLine(*line - file.first_line + 1, DiagnosticMessage(diagnostic));
  }
}

}  // namespace fg
