// The Ostraval as hardware: 42 key positions with place, rotation, hand and finger, the encoder
// positions, and the outline of both halves for drawing. Every other part speaks of a key by its
// position index into this layout.
#ifndef FINGRAIL_KEYBOARD_PHYSICAL_LAYOUT_H_
#define FINGRAIL_KEYBOARD_PHYSICAL_LAYOUT_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fg {

enum class Finger : int { kPinky = 0, kRing = 1, kMiddle = 2, kIndex = 3, kThumb = 4 };

struct Point {
  double x = 0;
  double y = 0;
};
using Polygon = std::vector<Point>;  // closed implicitly, at least 3 points

struct LayoutKey {
  int row = 0;
  int col = 0;
  double x = 0, y = 0;          // top-left corner of the 1 x 1 square before rotation, in key units
  double r = 0, rx = 0, ry = 0;  // clockwise degrees about (rx, ry)
  bool has_sensor = false;
  bool encoder_active = false;
  bool hidden = false;
  bool right_hand = false;
  Finger finger = Finger::kPinky;

  // The centre of the key on the plane, after rotation.
  Point Centre() const;
};

struct PhysicalLayout {
  std::vector<LayoutKey> keys;
  std::vector<Polygon> full_outline;
  std::vector<Polygon> folded_outline;
  std::vector<Polygon> outline;
  bool ok = false;
};

// The registered keyboard's settings that shape the layout.
struct KeyboardConfig {
  bool folded_outer_columns = false;
  std::string encoder = "none";  // "none", "left", "right" or "both"
  std::string fingers = "{}";    // finger override text
  bool operator==(const KeyboardConfig&) const = default;
};

// On failure `ok` is false, `keys` empty and `error` holds the reason.
PhysicalLayout ReadLayoutJson(std::string_view text, std::string* error);
// Fills the three outline lists; on failure empties them and gives the reason.
bool ReadOutlineJson(PhysicalLayout& layout, std::string_view text, std::string* error);
void ApplyKeyboardConfig(PhysicalLayout& layout, const KeyboardConfig& config);

Finger DefaultFinger(int row, int col);
std::optional<Finger> FingerFromName(std::string_view name);
std::string_view FingerName(Finger finger);

// Unreadable text or members give no overrides; they never stop the program.
std::map<unsigned, std::string> ReadFingerOverrides(std::string_view text);
// Sets (or, for an empty or unknown name, removes) one position's finger and writes the text anew.
std::string WriteFingerOverride(std::string_view text, unsigned position, std::string_view finger_name);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_PHYSICAL_LAYOUT_H_
