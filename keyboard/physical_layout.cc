/*
 * Reads key positions from the first layout of a layout JSON, marks the keys that its sensors list
 * names, and reads full and folded outlines from a second JSON. ApplyKeyboardConfig then acts only
 * on a layout whose read succeeded: it chooses the outline, hides the outer columns of the top two
 * rows when folded, switches encoders on per hand and resets fingers before applying per-position
 * overrides. The override text is a JSON object from position digits to finger names, read by
 * ReadFingerOverrides and rewritten by WriteFingerOverride.
 */
#include "keyboard/physical_layout.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/json_document.h"

namespace fg {
namespace {

constexpr char kNotJson[] = "JSON として読めない";
constexpr char kNoLayouts[] = "layouts が無い";
constexpr char kNoLayoutArray[] = "layout の並びが無い";
constexpr char kKeyNotObject[] = "キーが object ではない";
constexpr char kKeyNumbers[] = "キーの数が読めない";
constexpr char kSensors[] = "sensors が読めない";
constexpr char kFullOutline[] = "full の線が読めない";
constexpr char kFoldedOutline[] = "folded の線が読めない";

// Indexed by the Finger enum's value, so the order must match kPinky through kThumb.
constexpr std::string_view kFingerNames[] = {"pinky", "ring", "middle", "index", "thumb"};

// A number member; absent gives `fallback`, anything else that is not a number fails.
bool ReadNumber(yyjson_val* object, const char* name, std::optional<double> fallback, double* out) {
  yyjson_val* value = yyjson_obj_get(object, name);
  if (value == nullptr) {
    if (!fallback) return false;
    *out = *fallback;
    return true;
  }
  if (!yyjson_is_num(value)) return false;
  *out = yyjson_get_num(value);
  return std::isfinite(*out);
}

// Row and column are cut to whole numbers; a value no int can hold is as unreadable as a string.
bool ReadWhole(yyjson_val* object, const char* name, int* out) {
  double value;
  if (!ReadNumber(object, name, std::nullopt, &value)) return false;
  // Truncation toward zero: 3.9 reads as 3 and -0.5 as 0, while 1e300 fails the range check below.
  const double whole = std::trunc(value);
  if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) return false;
  *out = static_cast<int>(whole);
  return true;
}

// Returns a fresh layout with ok false, so a failure part way through drops every key already
// read.
PhysicalLayout Failed(std::string* error, const char* message) {
  *error = message;
  return PhysicalLayout{};
}

bool ReadPolygons(yyjson_val* list, std::vector<Polygon>* out) {
  if (!yyjson_is_arr(list) || yyjson_arr_size(list) == 0) return false;
  size_t i, n;
  yyjson_val* polygon;
  yyjson_arr_foreach(list, i, n, polygon) {
    // Every polygon needs at least three points, each an array of exactly two numbers; one bad
    // point fails the whole list.
    if (!yyjson_is_arr(polygon) || yyjson_arr_size(polygon) < 3) return false;
    Polygon points;
    points.reserve(yyjson_arr_size(polygon));
    size_t j, m;
    yyjson_val* point;
    yyjson_arr_foreach(polygon, j, m, point) {
      if (!yyjson_is_arr(point) || yyjson_arr_size(point) != 2) return false;
      yyjson_val* x = yyjson_arr_get_first(point);
      yyjson_val* y = yyjson_arr_get_last(point);
      if (!yyjson_is_num(x) || !yyjson_is_num(y)) return false;
      points.push_back({yyjson_get_num(x), yyjson_get_num(y)});
    }
    out->push_back(std::move(points));
  }
  return true;
}

}  // namespace

Point LayoutKey::Centre() const {
  const double t = r * std::numbers::pi / 180.0;
  // Rotates the square's centre (x + 0.5, y + 0.5) by r degrees about (rx, ry). For x 1, y 2, r 90
  // and no pivot, dx 1.5 and dy 2.5 give (-2.5, 1.5).
  const double dx = x + 0.5 - rx, dy = y + 0.5 - ry;
  return {rx + std::cos(t) * dx - std::sin(t) * dy, ry + std::sin(t) * dx + std::cos(t) * dy};
}

PhysicalLayout ReadLayoutJson(std::string_view text, std::string* error) {
  JsonDocument doc(text);
  if (!doc.ok()) return Failed(error, kNotJson);
  yyjson_val* root = doc.root();
  yyjson_val* layouts = yyjson_is_obj(root) ? yyjson_obj_get(root, "layouts") : nullptr;
  if (!yyjson_is_obj(layouts) || yyjson_obj_size(layouts) == 0) return Failed(error, kNoLayouts);

  yyjson_obj_iter iter = yyjson_obj_iter_with(layouts);
  // Only the first entry of layouts is read, whatever its name; later entries are never looked at.
  yyjson_val* first = yyjson_obj_iter_get_val(yyjson_obj_iter_next(&iter));
  yyjson_val* list = yyjson_is_obj(first) ? yyjson_obj_get(first, "layout") : nullptr;
  if (!yyjson_is_arr(list) || yyjson_arr_size(list) == 0) return Failed(error, kNoLayoutArray);

  PhysicalLayout layout;
  size_t i, n;
  yyjson_val* item;
  yyjson_arr_foreach(list, i, n, item) {
    if (!yyjson_is_obj(item)) return Failed(error, kKeyNotObject);
    LayoutKey key;
    if (!ReadWhole(item, "row", &key.row) || !ReadWhole(item, "col", &key.col) ||
        !ReadNumber(item, "x", std::nullopt, &key.x) || !ReadNumber(item, "y", std::nullopt, &key.y) ||
        !ReadNumber(item, "r", 0.0, &key.r) || !ReadNumber(item, "rx", 0.0, &key.rx) ||
        !ReadNumber(item, "ry", 0.0, &key.ry)) {
      return Failed(error, kKeyNumbers);
    }
    key.right_hand = key.col > 5;
    key.finger = DefaultFinger(key.row, key.col);
    layout.keys.push_back(key);
  }

  yyjson_val* sensors = yyjson_obj_get(root, "sensors");
  if (yyjson_is_arr(sensors)) {
    yyjson_val* sensor;
    yyjson_arr_foreach(sensors, i, n, sensor) {
      int row, col;
      if (!yyjson_is_obj(sensor) || !ReadWhole(sensor, "row", &row) || !ReadWhole(sensor, "col", &col)) {
        return Failed(error, kSensors);
      }
      // A sensor is matched by row and column; one that names no key marks nothing, and one
      // matching several keys marks each of them.
      for (LayoutKey& key : layout.keys) {
        if (key.row == row && key.col == col) key.has_sensor = true;
      }
    }
  }
  layout.ok = true;
  error->clear();
  return layout;
}

bool ReadOutlineJson(PhysicalLayout& layout, std::string_view text, std::string* error) {
  // Cleared first, so any failure below leaves all three lists empty rather than holding an
  // earlier outline.
  layout.full_outline.clear();
  layout.folded_outline.clear();
  layout.outline.clear();
  JsonDocument doc(text);
  if (!doc.ok()) {
    *error = kNotJson;
    return false;
  }
  yyjson_val* root = doc.root();
  std::vector<Polygon> full, folded;
  if (!yyjson_is_obj(root) || !ReadPolygons(yyjson_obj_get(root, "full"), &full)) {
    *error = kFullOutline;
    return false;
  }
  if (!ReadPolygons(yyjson_obj_get(root, "folded"), &folded)) {
    *error = kFoldedOutline;
    return false;
  }
  layout.full_outline = std::move(full);
  layout.folded_outline = std::move(folded);
  layout.outline = layout.full_outline;
  error->clear();
  return true;
}

void ApplyKeyboardConfig(PhysicalLayout& layout, const KeyboardConfig& config) {
  // A layout that failed to read is left untouched.
  if (!layout.ok) return;
  layout.outline = config.folded_outer_columns ? layout.folded_outline : layout.full_outline;
  const std::map<unsigned, std::string> overrides = ReadFingerOverrides(config.fingers);
  for (LayoutKey& key : layout.keys) {
    // Every flag is recomputed on each call, so applying an unfolded config after a folded one
    // shows columns 0 and 11 of rows 0 and 1 again.
    key.hidden = config.folded_outer_columns && (key.col == 0 || key.col == 11) && key.row <= 1;
    key.right_hand = key.col > 5;
    key.encoder_active = key.has_sensor && (config.encoder == "both" ||
                                            (config.encoder == "left" && !key.right_hand) ||
                                            (config.encoder == "right" && key.right_hand));
    // Fingers return to their defaults before the overrides, so an override removed from the
    // config stops applying.
    key.finger = DefaultFinger(key.row, key.col);
  }
  for (const auto& [position, name] : overrides) {
    // Positions past the key count are ignored; the dereference always has a value because
    // ReadFingerOverrides keeps only names FingerFromName accepts.
    if (position < layout.keys.size()) layout.keys[position].finger = *FingerFromName(name);
  }
}

Finger DefaultFinger(int row, int col) {
  if (row == 3) return Finger::kThumb;
  // Columns mirror between halves: column 8 counts as 3, giving middle, and 11 as 0, giving pinky;
  // row 3 is the thumb in every column.
  const int c = col < 6 ? col : 11 - col;
  if (c <= 1) return Finger::kPinky;
  if (c == 2) return Finger::kRing;
  if (c == 3) return Finger::kMiddle;
  return Finger::kIndex;
}

std::optional<Finger> FingerFromName(std::string_view name) {
  for (int i = 0; i < 5; ++i) {
    if (kFingerNames[i] == name) return static_cast<Finger>(i);
  }
  return std::nullopt;
}

std::string_view FingerName(Finger finger) { return kFingerNames[static_cast<int>(finger)]; }

std::map<unsigned, std::string> ReadFingerOverrides(std::string_view text) {
  std::map<unsigned, std::string> overrides;
  JsonDocument doc(text);
  yyjson_val* root = doc.root();
  if (!yyjson_is_obj(root)) return overrides;
  size_t i, n;
  yyjson_val *key, *value;
  yyjson_obj_foreach(root, i, n, key, value) {
    const std::string_view name(yyjson_get_str(key), yyjson_get_len(key));
    // Only names of one to three characters with string values are considered, so positions run
    // from 0 to 999.
    if (name.empty() || name.size() > 3 || !yyjson_is_str(value)) continue;
    bool digits = true;
    unsigned position = 0;
    for (char c : name) {
      digits = digits && c >= '0' && c <= '9';
      // The position is built even from non-digits, but digits then stays false and the entry is
      // skipped.
      position = position * 10 + static_cast<unsigned>(c - '0');
    }
    const std::string_view finger(yyjson_get_str(value), yyjson_get_len(value));
    // A later member overwrites an earlier one for the same position, so "007" followed by "7"
    // keeps the second.
    if (digits && FingerFromName(finger)) overrides[position] = std::string(finger);
  }
  return overrides;
}

std::string WriteFingerOverride(std::string_view text, unsigned position, std::string_view finger_name) {
  std::map<unsigned, std::string> overrides = ReadFingerOverrides(text);
  if (FingerFromName(finger_name)) {
    overrides[position] = std::string(finger_name);
  } else {
    overrides.erase(position);
  }
  // Written in the map's ascending numeric order, so 5, 13 and 24 come out in that order. Names go
  // in unescaped, as only known finger names are stored. Unreadable input starts from no
  // overrides, so its old content is dropped.
  std::string out = "{";
  for (const auto& [p, name] : overrides) {
    if (out.size() > 1) out += ',';
    out += '"' + std::to_string(p) + "\":\"" + name + '"';
  }
  return out + "}";
}

}  // namespace fg
