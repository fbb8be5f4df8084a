// Which keymap text is in force for the current keyboard, and the numbered history of the texts
// each keyboard has used.
#ifndef FINGRAIL_KEYBOARD_KEYMAP_SOURCE_H_
#define FINGRAIL_KEYBOARD_KEYMAP_SOURCE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/keymap_includes.h"

#include "platform/text_ids.h"
#include "storage/database.h"

namespace fg {

inline constexpr char kRecommendedKeymapPath[] = "fingrail:recommended";
inline constexpr uint64_t kMaxKeymapFileBytes = 1048576;

// SHA-256 of the text's bytes exactly as read, 64 lower-case hex digits; empty when hashing failed.
std::string KeymapHash(std::string_view text);

// What a keymap version holds and its hash is taken of: the keymap's own text and after it each
// file it included, so that a changed included file makes a new version. Just the text when it
// includes none.
std::string KeymapWithIncludedFiles(std::string_view text, const std::vector<IncludedFile>& included);

// What the current keyboard says about its keymap.
struct KeymapChoice {
  bool keyboard_registered = false;
  std::optional<std::string> keymap_path;         // UTF-8, as stored
  std::optional<std::string> left_image_keymap_hash;  // of the image recorded on the left half
};

struct KeymapSelection {
  std::string text;
  std::string source;                // "bundled" or "keymap_file"
  std::optional<std::string> path;   // UTF-8
  TextId label_text = {};               // kTextDefaultKeymap, kTextRecommendedJis or kTextUnreadableCopy; the path itself when 0
  std::string label_argument;        // %1 of the label text, or the label itself
  TextId notice_text = {};              // kTextNotWrittenYet or 0
};

// Reads a keymap file of at most kMaxKeymapFileBytes; nothing when it cannot.
using KeymapFileReader = std::function<std::optional<std::string>(const std::string& path)>;
std::optional<std::string> ReadKeymapFile(const std::string& path);

KeymapSelection SelectKeymapText(const KeymapChoice& choice, const std::string& recommended,
                                 const KeymapFileReader& read_file);

struct KeymapVersion {
  int64_t id = 0;
  std::string logical_keyboard_id;
  int64_t number = 0;
  std::string source;
  std::optional<std::string> path;
  std::string hash;
  std::string note;
  int64_t created_at = 0;
};

// Stores the text as the keyboard's next version unless that exact text is stored already; the
// stored (or existing) row. Nothing when the database fails.
[[nodiscard]] std::optional<KeymapVersion> RecordKeymapVersion(Database& db, std::string_view keyboard_id, std::string_view source,
                                                 const std::optional<std::string>& path, std::string_view text,
                                                 int64_t now_ms);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYMAP_SOURCE_H_
