/*
 * Turns a profile and its applied plan rows into indented JSON, and reads such text back into a
 * profile that holds only the decisions. Writing emits the header members, the excluded symbols
 * and one object per row. Reading checks the same members in a fixed order through ProfileReader,
 * which stops at the first problem and keeps its reason in error_. A row read back becomes an
 * override when its status is "override", otherwise an intent edit when intent_edited is true, and
 * its keycode, if present, goes into decided_on under the same key.
 */
#include "keyboard/jis_profile_json.h"

#include "keyboard/binding_view.h"
#include "platform/json_document.h"
#include "platform/json_writer.h"
#include "platform/utf.h"

namespace fg {
namespace {

std::string Utf8(std::wstring_view text) { return WideToUtf8(text); }

// Keeps the order of kAsciiSymbols and leaves out each excluded symbol; with ~ and { excluded, the
// test's expected string has neither.
std::string RequiredSymbols(const JisProfile& profile) {
  std::wstring symbols;
  for (const wchar_t c : kAsciiSymbols) {
    if (!profile.excluded.contains(c)) symbols += c;
  }
  return Utf8(symbols);
}

// An override outranks ok, so an accepted row is written as "override" even when actual and
// intended differ, and this is how the reader recognises it.
const char* Status(const JisPlanRow& row) {
  if (row.override) return "override";
  return row.ok ? "ok" : "fix";
}

// Reads one profile; the first problem ends the read with its reason.
class ProfileReader {
 public:
  std::optional<JisProfile> Read(std::string_view text) {
    const JsonDocument doc(text, JsonNumbers::kAsWritten);
    if (!doc.ok()) return Fail("JSON として読めない");
    yyjson_val* root = doc.root();
    if (!yyjson_is_obj(root)) return Fail("一番外が object ではない");
    // A missing or non-string format gives no value, which is unequal to the expected name and so
    // fails.
    if (JsonString(yyjson_obj_get(root, "format")) != std::string_view(kJisProfileFormat)) {
      return Fail("format が \"fingrail-jis-profile\" ではない");
    }
    if (JsonInteger(yyjson_obj_get(root, "format_version")) != 1) return Fail("format_version が 1 ではない");
    const std::optional<int64_t> version = JsonInteger(yyjson_obj_get(root, "version"));
    // A missing version fails; 0, the value before the first save, is accepted.
    if (!version || *version < 0) return Fail("version が 0 以上の整数ではない");
    JisProfile profile;
    profile.version = *version;
    if (yyjson_val* hash = yyjson_obj_get(root, "keymap_hash")) {
      const std::optional<std::string_view> text_hash = JsonString(hash);
      if (!text_hash) return Fail("keymap_hash が文字列ではない");
      profile.keymap_hash = std::string(*text_hash);
    }
    // Absent and null both leave confirmed_at unset, matching the null the writer puts out for an
    // unset one.
    if (yyjson_val* confirmed = yyjson_obj_get(root, "confirmed_at"); confirmed && !yyjson_is_null(confirmed)) {
      const std::optional<int64_t> at = JsonInteger(confirmed);
      if (!at) return Fail("confirmed_at が整数でも null でもない");
      profile.confirmed_at = *at;
    }
    // The list readers set error_ themselves, so only nullopt is returned here.
    if (!ReadExcluded(yyjson_obj_get(root, "excluded"), &profile)) return std::nullopt;
    if (!ReadPositions(yyjson_obj_get(root, "positions"), &profile)) return std::nullopt;
    return profile;
  }

  const std::string& error() const { return error_; }

 private:
  std::nullopt_t Fail(std::string reason) {
    error_ = std::move(reason);
    return std::nullopt;
  }
  bool FailList(const char* reason) {
    error_ = reason;
    return false;
  }
  bool FailAt(const char* list, size_t index, const std::string& reason) {
    // The index is shown counting from 1, so the first item of excluded is reported as "excluded の
    // 1 番目".
    error_ = std::string(list) + " の " + std::to_string(index + 1) + " 番目: " + reason;
    return false;
  }

  // A string member: absent gives the empty text, anything but a string fails.
  static bool OptionalText(yyjson_val* object, const char* name, std::wstring* out, bool null_allowed = false) {
    yyjson_val* value = yyjson_obj_get(object, name);
    // With null_allowed, a JSON null counts as absent; on every failure, including text that is
    // not valid UTF-8, *out is left as it was.
    if (value == nullptr || (null_allowed && yyjson_is_null(value))) return true;
    const std::optional<std::string_view> text = JsonString(value);
    if (!text || !IsValidUtf8(*text)) return false;
    *out = Utf8ToWide(*text);
    return true;
  }

  bool ReadExcluded(yyjson_val* list, JisProfile* profile) {
    if (list == nullptr) return true;
    if (!yyjson_is_arr(list)) return FailList("excluded が配列ではない");
    size_t i, n;
    yyjson_val* item;
    yyjson_arr_foreach(list, i, n, item) {
      if (!yyjson_is_obj(item)) return FailAt("excluded", i, "object ではない");
      std::wstring character;
      // OptionalText accepts an absent member, so the string check comes first to make char
      // required.
      if (!yyjson_is_str(yyjson_obj_get(item, "char")) || !OptionalText(item, "char", &character)) {
        return FailAt("excluded", i, "char が文字列ではない");
      }
      // The text must be one wchar_t, so "~~" and "" fail here; it must then be one of the ASCII
      // symbols.
      if (character.size() != 1 || !IsAsciiSymbol(character[0])) {
        return FailAt("excluded", i, "char が ASCII の記号32字のどれか1字ではない");
      }
      std::wstring reason;
      if (!OptionalText(item, "reason", &reason)) return FailAt("excluded", i, "reason が文字列ではない");
      if (!profile->excluded.emplace(character[0], std::move(reason)).second) {
        return FailAt("excluded", i, "同じ記号が2度ある");
      }
    }
    return true;
  }

  bool ReadPositions(yyjson_val* list, JisProfile* profile) {
    if (list == nullptr) return true;
    if (!yyjson_is_arr(list)) return FailList("positions が配列ではない");
    size_t i, n;
    yyjson_val* item;
    yyjson_arr_foreach(list, i, n, item) {
      if (!yyjson_is_obj(item)) return FailAt("positions", i, "object ではない");
      const std::optional<int64_t> layer = JsonInteger(yyjson_obj_get(item, "layer"));
      // The range comes from kMaxLayers; the message gives it as 0 to 31, and a test expects layer
      // 32 to fail.
      if (!layer || *layer < 0 || *layer >= static_cast<int64_t>(kMaxLayers)) {
        return FailAt("positions", i, "layer が 0〜31 の整数ではない");
      }
      const std::optional<int64_t> position = JsonInteger(yyjson_obj_get(item, "position"));
      if (!position || *position < 0 || *position > 0xFFFF) {
        return FailAt("positions", i, "position が 0〜65535 の整数ではない");
      }
      bool shift = false;
      if (yyjson_val* variant = yyjson_obj_get(item, "variant")) {
        const std::optional<std::string_view> text = JsonString(variant);
        // An absent variant means tap; a non-string gives no value and fails both comparisons.
        if (text != "tap" && text != "shift") return FailAt("positions", i, "variant が \"tap\" か \"shift\" ではない");
        shift = text == "shift";
      }
      std::string status = "ok";
      if (yyjson_val* value = yyjson_obj_get(item, "status")) {
        const std::optional<std::string_view> text = JsonString(value);
        if (text != "ok" && text != "fix" && text != "override") {
          return FailAt("positions", i, "status が \"ok\"・\"fix\"・\"override\" のどれでもない");
        }
        status = std::string(*text);
      }
      bool intent_edited = false;
      if (yyjson_val* value = yyjson_obj_get(item, "intent_edited")) {
        if (!yyjson_is_bool(value)) return FailAt("positions", i, "intent_edited が true か false ではない");
        intent_edited = yyjson_get_bool(value);
      }
      std::wstring intended;
      // An absent intended leaves the empty text, which fails the one-character check below for
      // any decision row.
      if (!OptionalText(item, "intended", &intended)) return FailAt("positions", i, "intended が文字列ではない");
      std::wstring reason;
      if (!OptionalText(item, "override_reason", &reason, /*null_allowed=*/true)) {
        return FailAt("positions", i, "override_reason が文字列でも null でもない");
      }
      std::string combo;
      if (yyjson_val* value = yyjson_obj_get(item, "combo")) {
        const std::optional<std::string_view> text = JsonString(value);
        if (!text || text->empty()) return FailAt("positions", i, "combo が空でない文字列ではない");
        combo = std::string(*text);
      }
      // Example: layer 1, position 10, tap gives "1:10:tap"; a combo named quote gives
      // "combo:quote:tap" whatever its layer and position, which still had to pass the checks
      // above.
      const std::string key = combo.empty() ? RowKey(static_cast<int>(*layer), static_cast<unsigned>(*position), shift)
                                            : ComboRowKey(combo, shift);
      // Only decision rows need one character and a key of their own; a plain "fix" row adds
      // nothing, so its intended need only be a string.
      if (status == "override" || intent_edited) {
        if (!IsOneCharacter(intended)) return FailAt("positions", i, "intended が1字ではない");
        // Both maps are searched, so two items cannot put an override and an intent edit on the
        // same key.
        if (profile->overrides.contains(key) || profile->intent_edits.contains(key)) {
          return FailAt("positions", i, "同じ位置 " + key + " が2度ある");
        }
      }
      // An item that is both an override and intent_edited becomes an override only.
      if (status == "override") {
        profile->overrides[key] = {std::move(intended), std::move(reason)};
      } else if (intent_edited) {
        profile->intent_edits[key] = std::move(intended);
      }
      if (status == "override" || intent_edited) {
        // The key the decision was made on, as the file recorded it; a file without it keeps the
        // decision on its position alone, as before.
        yyjson_val* keycode = yyjson_obj_get(item, "keycode");
        // Without keycode no decided_on entry is made, and RowKeys then keeps the decision for
        // whatever keycode the row has.
        if (keycode != nullptr) {
          const std::optional<std::string_view> text = JsonString(keycode);
          if (!text) return FailAt("positions", i, "keycode が文字列ではない");
          profile->decided_on[key] = std::string(*text);
        }
      }
    }
    return true;
  }

  std::string error_;
};

}  // namespace

// Every row is written, decision or not, in the order given, so the file records the whole applied
// plan; reading keeps only the decisions.
std::optional<std::string> WriteJisProfile(const JisProfile& profile, const std::vector<JisPlanRow>& rows,
                                           const Keymap& keymap) {
  JsonWriter writer;
  JsonObject& root = writer.root();
  root.Add("format", kJisProfileFormat)
      .Add("format_version", int64_t{1})
      .Add("version", profile.version)
      .Add("host_layout", kJisHostLayout)
      .Add("keymap_hash", profile.keymap_hash);
  if (profile.confirmed_at) {
    root.Add("confirmed_at", *profile.confirmed_at);
  } else {
    root.AddNull("confirmed_at");
  }
  root.Add("required_numbers", Utf8(kRequiredNumbers)).Add("required_symbols", RequiredSymbols(profile));
  JsonArray excluded = root.AddArray("excluded");
  // std::map orders by wchar_t, so the excluded list is written sorted by symbol: "{" comes before
  // "~" in the test.
  for (const auto& [symbol, reason] : profile.excluded) {
    excluded.AddObject().Add("char", Utf8(std::wstring(1, symbol))).Add("reason", Utf8(reason));
  }
  JsonArray positions = root.AddArray("positions");
  for (const JisPlanRow& row : rows) {
    JsonObject item = positions.AddObject();
    item.Add("layer", int64_t{row.layer})
        .Add("layer_name", Utf8(LayerLabel(keymap, row.layer)))
        .Add("position", int64_t{row.position})
        .Add("variant", row.variant ? "shift" : "tap")
        .Add("keycode", row.keycode)
        .Add("intended", Utf8(row.intended))
        .Add("actual", Utf8(row.actual))
        .Add("status", Status(row))
        .Add("intent_edited", row.intent_edited);
    // Combo rows carry their name, which the reader uses in place of layer and position for the
    // key, plus the key positions pressed together.
    if (!row.combo.empty()) {
      item.Add("combo", row.combo);
      JsonArray together = item.AddArray("key_positions");
      for (const unsigned position : row.combo_positions) together.Add(int64_t{position});
    }
    if (row.candidate.empty()) {
      item.AddNull("candidate");
    } else {
      item.Add("candidate", row.candidate);
    }
    // override_reason is null for rows that were not accepted; the reader treats null as no
    // reason.
    if (row.override) {
      item.Add("override_reason", Utf8(row.override_reason));
    } else {
      item.AddNull("override_reason");
    }
  }
  std::optional<std::string> text = writer.Write(/*pretty=*/true);
  // The trailing newline is added only to a successful write, so a failure still returns nothing.
  if (text) *text += '\n';
  return text;
}

std::optional<JisProfile> ReadJisProfile(std::string_view text, std::string* error) {
  ProfileReader reader;
  std::optional<JisProfile> profile = reader.Read(text);
  *error = profile ? std::string() : reader.error();
  return profile;
}

}  // namespace fg
