/*
 * Validates a build manifest given as JSON text and turns it into a Manifest. A Validator walks
 * the document top-down: ObjectKeys checks an object's member names against fixed required and
 * optional lists, then Member runs a typed check on each member that is present. A failed check
 * raises SchemaError, which Member records before moving on, so one pass gathers every error. The
 * manifest is returned only when no error was recorded. Its stored text is the input itself, or
 * the document written back with the repository URL stripped when that URL carried user info.
 */
#include "firmware/manifest.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <exception>
#include <set>
#include <span>
#include <utility>

#include "firmware/repository_url.h"
#include "platform/json_document.h"
#include "platform/sha256.h"

namespace fg {
namespace {

using Names = std::span<const std::string_view>;

// The top-level members, all required; Validate passes no optional list for the root.
constexpr std::string_view kTopMembers[] = {
    "format_version",      "build_id",         "built_at",     "zmk_commit",    "zephyr_commit",
    "ostraval_zmk_repo",   "ostraval_zmk_commit", "other_modules", "ostraval_layout_commit",
    "ostraval_layout_sha256", "config_commit", "config_dirty", "tool",          "toolchain",
    "targets"};
constexpr std::string_view kModuleMembers[] = {"name", "commit"};
constexpr std::string_view kToolMembers[] = {"version", "files_sha256"};
// An optional member need not be present, but when it is, it gets the same checks as a required
// one.
constexpr std::string_view kToolOptional[] = {"desktop_commit"};
constexpr std::string_view kToolchainMembers[] = {"zmk_commit",           "upstream_dockerfile_sha256",
                                                  "pinned_dockerfile_sha256", "base_image_reference",
                                                  "base_image_digest",    "platform",
                                                  "podman_image_id"};
constexpr std::string_view kToolchainOptional[] = {"repo_digest"};
constexpr std::string_view kTargetMembers[] = {
    "file",        "keyboard",           "side",       "board",
    "shield",      "snippets",           "cmake_args", "studio",
    "keymap_hash", "jis_profile_version", "uf2_sha256", "application_content_hash",
    "fingerprint_version", "fingerprint_inputs", "build_fingerprint"};
// keymap is the only target member that may be absent.
constexpr std::string_view kTargetOptional[] = {"keymap"};

// Member checks raise; the validator catches each one, records it and moves on to the next member.
[[noreturn]] void Raise(std::string path, const char* message) { throw SchemaError{std::move(path), message}; }

// Exactly length characters, each a digit or a lowercase a to f; a commit id written in capitals
// is refused.
bool IsLowerHex(std::string_view text, size_t length) {
  return text.size() == length &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Raises when JsonString yields no string for value; the text is copied out of the document.
std::string Text(yyjson_val* value, const std::string& path) {
  const std::optional<std::string_view> text = JsonString(value);
  if (!text) Raise(path, kSchemaNotString);
  return std::string(*text);
}

// The type is tested first, so a number reports not-a-string rather than empty.
std::string NonEmptyText(yyjson_val* value, const std::string& path) {
  std::string text = Text(value, path);
  if (text.empty()) Raise(path, kSchemaEmpty);
  return text;
}

// A full 40-character lowercase hex id; an abbreviated 7-character id raises kSchemaNotCommit.
std::string Commit(yyjson_val* value, const std::string& path) {
  std::string text = NonEmptyText(value, path);
  if (!IsLowerHex(text, 40)) Raise(path, kSchemaNotCommit);
  return text;
}

// Empty text reports kSchemaEmpty before IsSha256Hex is consulted.
std::string Sha256Text(yyjson_val* value, const std::string& path) {
  std::string text = NonEmptyText(value, path);
  if (!IsSha256Hex(text)) Raise(path, kSchemaNotSha256);
  return text;
}

// Only JSON true or false; the numbers 0 and 1 are refused.
bool Bool(yyjson_val* value, const std::string& path) {
  if (!yyjson_is_bool(value)) Raise(path, kSchemaNotBool);
  return yyjson_get_bool(value);
}

int32_t Int32(yyjson_val* value, const std::string& path) {
  // Kept in 32 bits: a larger number is refused rather than cut down to another one.
  const std::optional<int64_t> number = JsonInteger(value);
  // 2147483648 is one past INT32_MAX and raises rather than wrapping to a negative number.
  if (!number || *number < INT32_MIN || *number > INT32_MAX) Raise(path, kSchemaNotInteger);
  return static_cast<int32_t>(*number);
}

// The comparison is against an optional holding 1, so a value that is no integer and any other
// number, such as 2, both raise message.
void VersionOne(yyjson_val* value, const std::string& path, const char* message) {
  if (JsonInteger(value) != std::optional<int64_t>(1)) Raise(path, message);
}

// JSON null becomes an empty optional without running check; any other value must pass check.
template <typename T, typename Check>
std::optional<T> Nullable(yyjson_val* value, const std::string& path, Check check) {
  if (yyjson_is_null(value)) return std::nullopt;
  return check(value, path);
}

// Gathers SchemaErrors without stopping. Record adds one directly, while Member and TextList add
// them as checks fail, so the caller reads errors() once at the end.
class Validator {
 public:
  const std::vector<SchemaError>& errors() const { return errors_; }
  std::vector<SchemaError> TakeErrors() { return std::move(errors_); }

  void Record(std::string path, const char* message) { errors_.push_back(SchemaError{std::move(path), message}); }

  // Runs `check` on a member that is present; an absent one was already reported as missing (or is
  // optional). A raised SchemaError is recorded.
  template <typename F>
  void Member(yyjson_val* object, std::string_view parent, std::string_view name, F&& check) {
    // The lookup takes the name's length, so the name needs no terminating null.
    yyjson_val* value = yyjson_obj_getn(object, name.data(), name.size());
    if (value == nullptr) return;
    const std::string path = JsonMemberPath(parent, name);
    try {
      check(value, path);
    } catch (SchemaError& error) {
      errors_.push_back(std::move(error));
    }
  }

  // The object-keys check. Records every duplicate, unknown and missing member; false when the
  // value is no object, so that its members are not examined.
  bool ObjectKeys(yyjson_val* value, const std::string& path, Names required, Names optional) {
    if (!yyjson_is_obj(value)) {
      Record(path, kSchemaNotObject);
      return false;
    }
    // A set, so that an object of a hundred thousand members costs no more than reading it.
    std::set<std::string_view> seen;
    yyjson_obj_iter iter = yyjson_obj_iter_with(value);
    while (yyjson_val* key = yyjson_obj_iter_next(&iter)) {
      // The views point into the document's own key strings, which outlive the set.
      const std::string_view name(yyjson_get_str(key), yyjson_get_len(key));
      const auto listed = [name](Names names) { return std::find(names.begin(), names.end(), name) != names.end(); };
      // A repeated name is reported once per repeat and never as unknown; three "tool" keys give
      // two duplicate errors.
      if (!seen.insert(name).second) {
        Record(JsonMemberPath(path, name), kSchemaDuplicate);
      } else if (!listed(required) && !listed(optional)) {
        Record(JsonMemberPath(path, name), kSchemaUnknownMember);
      }
    }
    // Missing members are reported after the scan, so a required name counts as present wherever
    // it appears.
    for (const std::string_view name : required) {
      if (seen.count(name) == 0) Record(JsonMemberPath(path, name), kSchemaMissing);
    }
    // True even when errors were recorded, so the members that are present are still checked.
    return true;
  }

  // An array whose every element is a non-empty string; each bad element is recorded.
  std::vector<std::string> TextList(yyjson_val* value, const std::string& path) {
    // A non-array raises for the whole member, but bad elements do not: ["a", "", 3] keeps "a" and
    // records elements 1 and 2.
    if (!yyjson_is_arr(value)) Raise(path, kSchemaNotArray);
    std::vector<std::string> texts;
    size_t index = 0, count = 0;
    yyjson_val* element = nullptr;
    yyjson_arr_foreach(value, index, count, element) {
      const std::optional<std::string_view> text = JsonString(element);
      if (!text || text->empty()) {
        Record(JsonElementPath(path, index), kSchemaNotString);
      } else {
        texts.emplace_back(*text);
      }
    }
    return texts;
  }

 private:
  std::vector<SchemaError> errors_;
};

// Each module is checked in place, and nothing from it is kept in the Manifest; an element that is
// no object is recorded and skipped.
void CheckModules(Validator& v, yyjson_val* modules, const std::string& path) {
  if (!yyjson_is_arr(modules)) Raise(path, kSchemaNotArray);
  size_t index = 0, count = 0;
  yyjson_val* module = nullptr;
  yyjson_arr_foreach(modules, index, count, module) {
    const std::string module_path = JsonElementPath(path, index);
    // {} is an empty optional list.
    if (!v.ObjectKeys(module, module_path, kModuleMembers, {})) continue;
    v.Member(module, module_path, "name", NonEmptyText);
    v.Member(module, module_path, "commit", Commit);
  }
}

void CheckTool(Validator& v, yyjson_val* tool, const std::string& path) {
  if (!v.ObjectKeys(tool, path, kToolMembers, kToolOptional)) return;
  v.Member(tool, path, "version", NonEmptyText);
  v.Member(tool, path, "files_sha256", Sha256Text);
  v.Member(tool, path, "desktop_commit", Commit);
}

void CheckToolchain(Validator& v, yyjson_val* toolchain, const std::string& path) {
  if (!v.ObjectKeys(toolchain, path, kToolchainMembers, kToolchainOptional)) return;
  v.Member(toolchain, path, "zmk_commit", Commit);
  v.Member(toolchain, path, "upstream_dockerfile_sha256", Sha256Text);
  v.Member(toolchain, path, "pinned_dockerfile_sha256", Sha256Text);
  v.Member(toolchain, path, "base_image_reference", NonEmptyText);
  // The digest must be "sha256:" followed by text that IsSha256Hex accepts; any other prefix
  // raises kSchemaNotDigest.
  v.Member(toolchain, path, "base_image_digest", [](yyjson_val* value, const std::string& member_path) {
    const std::string text = NonEmptyText(value, member_path);
    constexpr std::string_view kPrefix = "sha256:";
    if (!text.starts_with(kPrefix) || !IsSha256Hex(std::string_view(text).substr(kPrefix.size()))) {
      Raise(member_path, kSchemaNotDigest);
    }
  });
  v.Member(toolchain, path, "platform", NonEmptyText);
  v.Member(toolchain, path, "podman_image_id", NonEmptyText);
  v.Member(toolchain, path, "repo_digest", NonEmptyText);
}

// Fills t from the members that pass. A failed member leaves its field at its default, and the
// whole manifest is dropped when any error was recorded.
void CheckTarget(Validator& v, yyjson_val* object, const std::string& path, ManifestTarget& t) {
  if (!v.ObjectKeys(object, path, kTargetMembers, kTargetOptional)) return;
  using P = const std::string&;
  v.Member(object, path, "file", [&](yyjson_val* x, P p) { t.file = NonEmptyText(x, p); });
  v.Member(object, path, "keyboard", [&](yyjson_val* x, P p) { t.keyboard = NonEmptyText(x, p); });
  v.Member(object, path, "side", [&](yyjson_val* x, P p) {
    t.side = NonEmptyText(x, p);
    // side is assigned before the test, but any value other than left or right raises.
    if (t.side != "left" && t.side != "right") Raise(p, kSchemaNotSide);
  });
  v.Member(object, path, "board", [&](yyjson_val* x, P p) { t.board = NonEmptyText(x, p); });
  v.Member(object, path, "shield", [&](yyjson_val* x, P p) { t.shield = NonEmptyText(x, p); });
  v.Member(object, path, "keymap", [&](yyjson_val* x, P p) { t.keymap = NonEmptyText(x, p); });
  // TextList records bad elements itself, so a list with one bad entry still assigns the good
  // ones.
  v.Member(object, path, "snippets", [&](yyjson_val* x, P p) { t.snippets = v.TextList(x, p); });
  v.Member(object, path, "cmake_args", [&](yyjson_val* x, P p) { t.cmake_args = v.TextList(x, p); });
  v.Member(object, path, "studio", [&](yyjson_val* x, P p) { t.studio = Bool(x, p); });
  v.Member(object, path, "keymap_hash",
           [&](yyjson_val* x, P p) { t.keymap_hash = Nullable<std::string>(x, p, Sha256Text); });
  v.Member(object, path, "jis_profile_version",
           [&](yyjson_val* x, P p) { t.jis_profile_version = Nullable<int32_t>(x, p, Int32); });
  v.Member(object, path, "uf2_sha256", [&](yyjson_val* x, P p) { t.uf2_sha256 = Sha256Text(x, p); });
  v.Member(object, path, "application_content_hash",
           [&](yyjson_val* x, P p) { t.application_content_hash = Sha256Text(x, p); });
  v.Member(object, path, "fingerprint_version", [&](yyjson_val* x, P p) {
    VersionOne(x, p, kSchemaFingerprintVersion);
    // VersionOne passes only 1, so 1 is stored directly.
    t.fingerprint_version = 1;
  });
  v.Member(object, path, "fingerprint_inputs", [&](yyjson_val* x, P p) {
    // The content is judged by the fingerprint; here only its shape and its text are kept.
    if (!yyjson_is_obj(x)) Raise(p, kSchemaNotObject);
    // Kept as the object's compact JSON text; when writing it fails, the member is reported as not
    // an object.
    std::optional<std::string> text = CompactJson(x);
    if (!text) Raise(p, kSchemaNotObject);
    t.fingerprint_inputs = std::move(*text);
  });
  v.Member(object, path, "build_fingerprint", [&](yyjson_val* x, P p) { t.build_fingerprint = Sha256Text(x, p); });
  // Derived from whatever shield was stored: a shield name containing settings_reset anywhere, as
  // a suffix for example, marks the target as a settings reset.
  t.is_settings_reset = t.shield.find("settings_reset") != std::string::npos;
}

// The document written back compactly with one top-level string member replaced; numbers keep
// the digits they were written with.
std::optional<std::string> WithTopLevelString(const JsonDocument& doc, const char* key, const std::string& value) {
  // Frees the mutable copy on every return path.
  struct Free {
    void operator()(yyjson_mut_doc* d) const { yyjson_mut_doc_free(d); }
  };
  // A document with no parsed tree yields no copy, and so no text.
  std::unique_ptr<yyjson_mut_doc, Free> copy(doc.get() ? yyjson_doc_mut_copy(doc.get(), nullptr) : nullptr);
  if (!copy) return std::nullopt;
  yyjson_mut_val* root = yyjson_mut_doc_get_root(copy.get());
  yyjson_mut_val* replacement = yyjson_mut_strncpy(copy.get(), value.data(), value.size());
  // Fails unless the root is an object and the replace call reports success, so no text is
  // produced with the old value still in it.
  if (!yyjson_mut_is_obj(root) || replacement == nullptr ||
      !yyjson_mut_obj_replace(root, yyjson_mut_str(copy.get(), key), replacement)) {
    return std::nullopt;
  }
  size_t length = 0;
  // Flag 0 writes compact output; the returned buffer is copied and then released with free.
  char* text = yyjson_mut_write(copy.get(), 0, &length);
  if (text == nullptr) return std::nullopt;
  std::string out(text, length);
  std::free(text);
  return out;
}

ManifestResult Validate(std::string_view bytes) {
  ManifestResult result;
  // Numbers are kept as written, which lets WithTopLevelString reproduce their digits.
  const JsonDocument doc(bytes, JsonNumbers::kAsWritten);
  if (!doc.ok()) {
    result.errors.push_back(SchemaError{kSchemaNotJsonPath, kSchemaNotJson});
    return result;
  }
  Validator v;
  Manifest m;
  yyjson_val* root = doc.root();
  // A root that is no object ends validation at once, with that error alone.
  if (!v.ObjectKeys(root, "", kTopMembers, {})) {
    result.errors = v.TakeErrors();
    return result;
  }
  using P = const std::string&;
  // The format version is checked but not stored.
  v.Member(root, "", "format_version", [](yyjson_val* x, P p) { VersionOne(x, p, kSchemaFormatVersion); });
  v.Member(root, "", "build_id", [&](yyjson_val* x, P p) { m.build_id = NonEmptyText(x, p); });
  v.Member(root, "", "built_at", [&](yyjson_val* x, P p) { m.built_at = NonEmptyText(x, p); });
  v.Member(root, "", "zmk_commit", [&](yyjson_val* x, P p) { m.zmk_commit = Commit(x, p); });
  v.Member(root, "", "zephyr_commit", [&](yyjson_val* x, P p) { m.zephyr_commit = Commit(x, p); });
  v.Member(root, "", "ostraval_zmk_repo", [&](yyjson_val* x, P p) { m.ostraval_zmk_repo = NonEmptyText(x, p); });
  v.Member(root, "", "ostraval_zmk_commit", [&](yyjson_val* x, P p) { m.ostraval_zmk_commit = Commit(x, p); });
  v.Member(root, "", "other_modules", [&](yyjson_val* x, P p) { CheckModules(v, x, p); });
  // These three members are checked but not kept; null is accepted for each.
  v.Member(root, "", "ostraval_layout_commit", [](yyjson_val* x, P p) { Nullable<std::string>(x, p, NonEmptyText); });
  v.Member(root, "", "ostraval_layout_sha256", [](yyjson_val* x, P p) { Nullable<std::string>(x, p, Sha256Text); });
  v.Member(root, "", "config_commit", [](yyjson_val* x, P p) { Nullable<std::string>(x, p, Commit); });
  v.Member(root, "", "config_dirty", [&](yyjson_val* x, P p) { m.config_dirty = Bool(x, p); });
  v.Member(root, "", "tool", [&](yyjson_val* x, P p) { CheckTool(v, x, p); });
  v.Member(root, "", "toolchain", [&](yyjson_val* x, P p) { CheckToolchain(v, x, p); });
  v.Member(root, "", "targets", [&](yyjson_val* x, P p) {
    // A non-array or an empty array raises one error. Otherwise every element is checked and
    // appended, even when it fails.
    if (!yyjson_is_arr(x) || yyjson_arr_size(x) == 0) Raise(p, kSchemaNoElements);
    size_t index = 0, count = 0;
    yyjson_val* element = nullptr;
    yyjson_arr_foreach(x, index, count, element) {
      ManifestTarget target;
      CheckTarget(v, element, JsonElementPath(p, index), target);
      m.targets.push_back(std::move(target));
    }
  });
  // A single recorded error, at any depth, refuses the whole manifest.
  if (!v.errors().empty()) {
    result.errors = v.TakeErrors();
    return result;
  }
  m.text = std::string(bytes);
  // An unchanged URL keeps the input bytes as the stored text.
  const std::string stripped = StripUrlUserInfo(m.ostraval_zmk_repo);
  if (stripped != m.ostraval_zmk_repo) {
    // The file as read holds the credentials: what is kept is the same manifest without them.
    std::optional<std::string> text = WithTopLevelString(doc, "ostraval_zmk_repo", stripped);
    if (!text) {
      // A failed rewrite refuses the manifest rather than keep the text that still holds the
      // credentials.
      result.errors.push_back(SchemaError{kSchemaNotJsonPath, kSchemaNotJson});
      return result;
    }
    m.text = std::move(*text);
    m.ostraval_zmk_repo = stripped;
  }
  result.manifest = std::move(m);
  return result;
}

}  // namespace

ManifestResult ValidateManifest(std::string_view bytes) {
  try {
    return Validate(bytes);
  } catch (const std::exception&) {
    // Only memory exhaustion gets here; the manifest is then refused like unreadable text.
    ManifestResult result;
    result.errors.push_back(SchemaError{kSchemaNotJsonPath, kSchemaNotJson});
    return result;
  }
}

}  // namespace fg
