// A keymap's includes are files the user picked too, and any set of them must read without
// crashing, looping or growing without bound. The input is a keymap and the files beside it:
// chunks separated by NUL bytes, the first the keymap itself ("/cfg/config/corne.keymap"), every
// later one a file whose first line is its name relative to the keymap's folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/keymap.h"
#include "keyboard/keymap_includes.h"

namespace {

constexpr char kKeymapPath[] = "/cfg/config/corne.keymap";
constexpr char kFolder[] = "/cfg/config/";

void Check(bool condition) {
  if (!condition) std::abort();
}

// The line of "12 行: …" or "os/x.dtsi 12 行: …", and the file name before it ("" for the
// keymap's own); no line when the diagnostic has none.
std::optional<long> LineOf(const std::string& diagnostic, std::string* name) {
  const size_t mark = diagnostic.find(" 行: ");
  if (mark == std::string::npos) return std::nullopt;
  size_t digits = mark;
  while (digits > 0 && diagnostic[digits - 1] >= '0' && diagnostic[digits - 1] <= '9') --digits;
  if (digits == mark || mark - digits > 9) return std::nullopt;
  if (digits == 0) {
    name->clear();
  } else {
    if (diagnostic[digits - 1] != ' ') return std::nullopt;
    *name = diagnostic.substr(0, digits - 1);
  }
  return std::stol(diagnostic.substr(digits, mark - digits));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view keymap_text = input;
  std::map<std::string, std::string> files;
  size_t start = input.find('\0');
  if (start != std::string_view::npos) keymap_text = input.substr(0, start);
  while (start != std::string_view::npos) {
    const size_t end = input.find('\0', start + 1);
    const std::string_view chunk = input.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
    const size_t newline = chunk.find('\n');
    const std::string_view name = chunk.substr(0, newline);
    const std::string_view text = newline == std::string_view::npos ? std::string_view() : chunk.substr(newline + 1);
    files.emplace(fg::JoinIncludePath(kFolder, name, '/'), std::string(text));
    start = end;
  }

  size_t reads = 0;
  const fg::KeymapFiles source{kKeymapPath, [&](const std::string& path) -> std::optional<std::string> {
                                 ++reads;
                                 const auto found = files.find(path);
                                 if (found == files.end()) return std::nullopt;
                                 return found->second;
                               }};
  const fg::Keymap keymap = fg::ParseKeymap(keymap_text, &source);

  // Every file read is one of the set, read once, its text as it is there.
  size_t total = 0;
  std::map<std::string, const fg::IncludedFile*> by_name;
  for (const fg::IncludedFile& file : keymap.included) {
    const auto found = files.find(file.path);
    Check(found != files.end() && found->second == file.text);
    Check(by_name.emplace(file.name, &file).second);
    Check(file.first_line > 0 && file.last_line >= file.first_line);
    total += file.text.size();
  }
  Check(total <= fg::kMaxIncludedBytes);
  Check(keymap.included.size() <= fg::kMaxIncludedBytes / fg::kIncludeCost);
  Check(keymap.layers.size() <= fg::kMaxLayers);
  if (!keymap.ok) Check(!keymap.diagnostics.empty());

  // A diagnostic with a line names the keymap's own line or a line of a file that was read.
  for (const std::string& diagnostic : keymap.diagnostics) {
    Check(!diagnostic.empty());
    std::string name;
    const std::optional<long> line = LineOf(diagnostic, &name);
    if (!line || name.empty()) continue;
    const auto file = by_name.find(name);
    if (file == by_name.end()) continue;  // a diagnostic quoting a name of its own, such as a directive
    Check(*line <= file->second->last_line - file->second->first_line + 1);
  }

  // Reading is a pure function of the files.
  const size_t first_reads = reads;
  const fg::Keymap again = fg::ParseKeymap(keymap_text, &source);
  Check(again.diagnostics == keymap.diagnostics && again.ok == keymap.ok && again.layers.size() == keymap.layers.size());
  Check(reads == 2 * first_reads);
  return 0;
}
