// The manifest of a firmware bundle and its strict validator. The manifest is written by the
// user's own build, but it is still outside input: every member must have exactly the expected
// shape, and every problem found is reported, not just the first.
#ifndef FINGRAIL_FIRMWARE_MANIFEST_H_
#define FINGRAIL_FIRMWARE_MANIFEST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fg {

// Where the manifest goes wrong: `path` is member names joined by "." with array positions as
// "[n]" (e.g. "targets[0].side"); `message` is one of the fixed texts below.
struct SchemaError {
  std::string path;
  std::string message;

  bool operator==(const SchemaError&) const = default;
};

inline constexpr char kSchemaNotJson[] = "JSON として読めない";
inline constexpr char kSchemaNotJsonPath[] = "(json)";
inline constexpr char kSchemaNotObject[] = "object ではない";
inline constexpr char kSchemaDuplicate[] = "同じ項目が 2 つある";
inline constexpr char kSchemaUnknownMember[] = "知らない項目";
inline constexpr char kSchemaMissing[] = "項目が無い";
inline constexpr char kSchemaNotString[] = "文字列ではない";
inline constexpr char kSchemaEmpty[] = "空";
inline constexpr char kSchemaNotArray[] = "配列ではない";
inline constexpr char kSchemaNoElements[] = "1 個以上の配列ではない";
inline constexpr char kSchemaNotCommit[] = "40 字の commit ではない";
inline constexpr char kSchemaNotSha256[] = "SHA-256 の 16 進（小文字 64 字）ではない";
inline constexpr char kSchemaNotDigest[] = "sha256: の digest ではない";
inline constexpr char kSchemaNotBool[] = "true / false ではない";
inline constexpr char kSchemaNotInteger[] = "整数ではない";
inline constexpr char kSchemaNotSide[] = "left / right のどれでもない";
inline constexpr char kSchemaFormatVersion[] = "知らない format_version";
inline constexpr char kSchemaFingerprintVersion[] = "知らない fingerprint_version";

struct ManifestTarget {
  std::string file;
  std::string keyboard;
  std::string side;  // "left" or "right"
  std::string board;
  std::string shield;
  std::optional<std::string> keymap;
  std::vector<std::string> snippets;
  std::vector<std::string> cmake_args;
  bool studio = false;
  std::optional<std::string> keymap_hash;
  std::optional<int32_t> jis_profile_version;
  std::string uf2_sha256;
  std::string application_content_hash;
  int32_t fingerprint_version = 1;
  std::string fingerprint_inputs;  // the member written back as compact JSON
  std::string build_fingerprint;
  bool is_settings_reset = false;  // the shield names "settings_reset"

  bool operator==(const ManifestTarget&) const = default;
};

struct Manifest {
  std::string build_id;
  std::string built_at;
  std::string zmk_commit;
  std::string zephyr_commit;
  std::string ostraval_zmk_repo;
  std::string ostraval_zmk_commit;
  bool config_dirty = false;
  std::vector<ManifestTarget> targets;  // in file order
  // The file as read; when the repository address carried credentials, the same manifest
  // without them (compact JSON), which validates again to the same values.
  std::string text;
};

// Exactly one of the two is filled: the manifest when no error was found, else every error in the
// order the members were examined.
struct [[nodiscard]] ManifestResult {
  std::optional<Manifest> manifest;
  std::vector<SchemaError> errors;
};

ManifestResult ValidateManifest(std::string_view bytes);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_MANIFEST_H_
