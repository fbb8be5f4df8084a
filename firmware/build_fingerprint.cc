/*
 * Checks a JSON object of recorded build inputs against a strict shape and turns it into a
 * line-based canonical text, then hashes that text. BuildText reads the members in a fixed order,
 * and each validator throws BadInput carrying the JSON path of the first bad value.
 * ComputeBuildFingerprint catches BadInput and any other std::exception at the boundary and turns
 * them into an error string. The hash is computed only once a full text exists, and modules and
 * files are sorted by key before they are written.
 */
#include "firmware/build_fingerprint.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/json_document.h"
#include "platform/sha256.h"

namespace fg {
namespace {

using Names = std::span<const std::string_view>;

// The order of kInputToolchainMembers also fixes the order in which toolchain values are checked
// and in which their lines are written.
constexpr std::string_view kInputTopMembers[] = {"fingerprint_version", "files", "modules", "board", "shield",
                                            "keymap", "snippets", "cmake_args", "tool", "toolchain"};
constexpr std::string_view kInputModuleMembers[] = {"name", "commit"};
constexpr std::string_view kInputToolMembers[] = {"version", "files_sha256"};
constexpr std::string_view kInputToolchainMembers[] = {"zmk_commit",        "upstream_dockerfile_sha256",
                                                  "pinned_dockerfile_sha256", "base_image_digest",
                                                  "platform",          "podman_image_id"};
constexpr std::string_view kInputFileMembers[] = {"path", "sha256"};

// The first bad input ends the computation; it travels to the boundary as this.
struct BadInput {
  std::string path;
};

// The exception unwinds out of whatever validator is running straight to the catch in
// ComputeBuildFingerprint, so the first failure found is the one reported.
[[noreturn]] void Raise(std::string path) { throw BadInput{std::move(path)}; }

yyjson_val* Get(yyjson_val* object, std::string_view name) {
  return yyjson_obj_getn(object, name.data(), name.size());
}

// Only the listed members, each once. Duplicates are refused: which of two values would count is
// exactly the kind of doubt a fingerprint must not have.
void OnlyMembers(yyjson_val* object, const std::string& path, Names allowed) {
  // A value that is not an object fails at the object's own path, for example "tool".
  if (!yyjson_is_obj(object)) Raise(path);
  std::vector<std::string_view> seen;
  yyjson_obj_iter iter = yyjson_obj_iter_with(object);
  while (yyjson_val* key = yyjson_obj_iter_next(&iter)) {
    const std::string_view name(yyjson_get_str(key), yyjson_get_len(key));
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end() ||
        std::find(seen.begin(), seen.end(), name) != seen.end()) {
      // The name is appended to the parent path, so an unknown or repeated key "x" at the top
      // reads "x", and an empty key under tool reads tool."".
      Raise(JsonMemberPath(path, name));
    }
    seen.push_back(name);
  }
}

// Non-empty, and on one line: every value ends up inside one line of the canonical text.
std::string TextValue(yyjson_val* value, const std::string& path) {
  const std::optional<std::string_view> text = JsonString(value);
  // A missing member also fails here, at its own path, so absence needs no separate check. The
  // three-character view is needed because a plain literal would end at the embedded NUL.
  if (!text || text->empty() || text->find_first_of(std::string_view("\0\n\r", 3)) != std::string_view::npos) {
    Raise(path);
  }
  return std::string(*text);
}

// A text value that is also one field of its line.
std::string WordValue(yyjson_val* value, const std::string& path) {
  std::string text = TextValue(value, path);
  // Fields in a line are separated by single spaces, so a value that is not the last field of its
  // line may hold no blanks; last fields such as a commit or "id 1" may.
  if (text.find_first_of(" \t") != std::string::npos) Raise(path);
  return text;
}

// A relative path inside the configuration, written with '/'.
std::string PathValue(yyjson_val* value, const std::string& path) {
  std::string text = TextValue(value, path);
  // front() is safe because TextValue never returns an empty text. A second character of ':'
  // catches drive-prefixed paths such as "C:z.keymap".
  if (text.front() == '/' || text.find('\\') != std::string::npos || (text.size() >= 2 && text[1] == ':')) {
    Raise(path);
  }
  size_t start = 0;
  for (;;) {
    const size_t slash = text.find('/', start);
    const std::string_view segment =
        std::string_view(text).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // An empty segment catches a leading, trailing or doubled slash. For example, "a/./z" fails at
    // its "." segment and "z.keymap/" fails at its empty last segment.
    if (segment.empty() || segment == "." || segment == "..") Raise(path);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return text;
}

std::vector<std::string> TextList(yyjson_val* value, const std::string& path) {
  if (!yyjson_is_arr(value)) Raise(path);
  std::vector<std::string> texts;
  size_t index = 0, count = 0;
  yyjson_val* element = nullptr;
  // Each element is checked at a path such as "snippets[1]".
  yyjson_arr_foreach(value, index, count, element) texts.push_back(TextValue(element, JsonElementPath(path, index)));
  return texts;
}

struct Module {
  std::string name;
  std::string commit;
};

struct File {
  std::string path;
  std::string sha256;
};

std::string BuildText(yyjson_val* root) {
  // JSON, but not the object that inputs are: as unusable as text that is no JSON.
  if (!yyjson_is_obj(root)) Raise("(json)");
  OnlyMembers(root, "", kInputTopMembers);
  // fingerprint_version is optional, but when present it must be exactly the integer 1; because
  // numbers are kept as written, 1.0 fails as well as 2.
  if (yyjson_val* version = Get(root, "fingerprint_version")) {
    if (JsonInteger(version) != std::optional<int64_t>(1)) Raise("fingerprint_version");
  }

  yyjson_val* modules_value = Get(root, "modules");
  if (!yyjson_is_arr(modules_value)) Raise("modules");
  std::vector<Module> modules;
  // These loop variables are reused by the files loop further down.
  size_t index = 0, count = 0;
  yyjson_val* element = nullptr;
  yyjson_arr_foreach(modules_value, index, count, element) {
    const std::string path = JsonElementPath("modules", index);
    OnlyMembers(element, path, kInputModuleMembers);
    Module module{WordValue(Get(element, "name"), path + ".name"), TextValue(Get(element, "commit"), path + ".commit")};
    // Duplicates are checked in input order before sorting, so the error names the later of the
    // two entries, for example modules[1].name.
    for (const Module& earlier : modules) {
      if (earlier.name == module.name) Raise(path + ".name");
    }
    modules.push_back(std::move(module));
  }
  std::sort(modules.begin(), modules.end(), [](const Module& a, const Module& b) {
    return std::tie(a.name, a.commit) < std::tie(b.name, b.commit);
  });

  const std::string board = TextValue(Get(root, "board"), "board");
  const std::string shield = TextValue(Get(root, "shield"), "shield");
  const std::vector<std::string> snippets = TextList(Get(root, "snippets"), "snippets");
  std::optional<std::string> keymap;
  if (yyjson_val* value = Get(root, "keymap")) keymap = PathValue(value, "keymap");
  const std::vector<std::string> cmake_args = TextList(Get(root, "cmake_args"), "cmake_args");

  yyjson_val* tool = Get(root, "tool");
  OnlyMembers(tool, "tool", kInputToolMembers);
  const std::string tool_version = WordValue(Get(tool, "version"), "tool.version");
  const std::string tool_files = TextValue(Get(tool, "files_sha256"), "tool.files_sha256");

  yyjson_val* toolchain = Get(root, "toolchain");
  OnlyMembers(toolchain, "toolchain", kInputToolchainMembers);
  std::vector<std::string> toolchain_values;
  // Walking the constant list, rather than the object's members, makes a missing value fail in
  // list order and keeps the output order independent of the JSON.
  for (const std::string_view name : kInputToolchainMembers) {
    toolchain_values.push_back(TextValue(Get(toolchain, name), JsonMemberPath("toolchain", name)));
  }

  yyjson_val* files_value = Get(root, "files");
  if (!yyjson_is_arr(files_value)) Raise("files");
  std::vector<File> files;
  yyjson_arr_foreach(files_value, index, count, element) {
    const std::string path = JsonElementPath("files", index);
    OnlyMembers(element, path, kInputFileMembers);
    File file{PathValue(Get(element, "path"), path + ".path"), WordValue(Get(element, "sha256"), path + ".sha256")};
    // IsSha256Hex is what refuses upper-case digits and wrong lengths; WordValue alone would
    // accept them.
    if (!IsSha256Hex(file.sha256)) Raise(path + ".sha256");
    for (const File& earlier : files) {
      if (earlier.path == file.path) Raise(path + ".path");
    }
    files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });

  // Each value becomes one line of the form "<kind> <fields>", for example "module a 2222"; the
  // header line carries the text format's own version.
  std::string text = "fingrail-fingerprint 1\n";
  for (const Module& module : modules) text += "module " + module.name + " " + module.commit + "\n";
  text += "board " + board + "\n";
  text += "shield " + shield + "\n";
  for (const std::string& snippet : snippets) text += "snippet " + snippet + "\n";
  if (keymap && !keymap->empty()) text += "keymap " + *keymap + "\n";
  for (const std::string& argument : cmake_args) text += "cmake_arg " + argument + "\n";
  text += "tool " + tool_version + " " + tool_files + "\n";
  for (size_t i = 0; i < toolchain_values.size(); ++i) {
    text += "toolchain " + std::string(kInputToolchainMembers[i]) + " " + toolchain_values[i] + "\n";
  }
  for (const File& file : files) text += "file " + file.path + " " + file.sha256 + "\n";
  return text;
}

}  // namespace

FingerprintResult ComputeBuildFingerprint(std::string_view inputs) {
  FingerprintResult result;
  try {
    // A parse failure and a non-object root both report "(json)"; `ok` is set only at the very
    // end, so every early return leaves it false and the fingerprint empty.
    const JsonDocument doc(inputs, JsonNumbers::kAsWritten);
    if (!doc.ok()) {
      result.error = "(json)";
      return result;
    }
    result.text = BuildText(doc.root());
  } catch (BadInput& bad) {
    result.error = std::move(bad.path);
    return result;
  } catch (const std::exception&) {
    result.error = "(json)";
    return result;
  }
  std::optional<std::string> fingerprint = Sha256Hex(result.text);
  if (!fingerprint) {
    // A fingerprint that could not be computed is no match for anything.
    result.error = "(sha256)";
    return result;
  }
  result.fingerprint = std::move(*fingerprint);
  result.ok = true;
  return result;
}

}  // namespace fg
