/*
 * Decides, per character, whether the current stage lets a drill ask for it and through which key
 * route, and assembles the drill text. Typeability asks the route finder once per character and
 * caches the answer, in a fixed slot for ASCII and in a map for the rest. DrillBuilder puts a
 * typed space, or a gap flag, before each word or item and counts what it emits. WordPicker draws
 * words from a list, sometimes weighted by the characters that BuildWeightMap links to weak keys.
 * DrillContext::Finish takes the built text and adds the picker's count of weighted picks.
 */
#include "practice/drills/drill_context.h"

#include <cmath>

#include "keyboard/key_labels.h"
#include "keyboard/key_output.h"

namespace fg {
namespace {

// Below stage 5 these characters are asked for only when they are pressed on the base layer with
// no shift and no held key.
bool IsPlainDrillChar(wchar_t ch) {
  return (ch >= L'a' && ch <= L'z') || ch == L',' || ch == L'.' || ch == L'/' || ch == L';';
}

}  // namespace

Typeability::Typeability(const Keymap& keymap, const PhysicalLayout& layout, int32_t stage)
    : layout_(layout), finder_(keymap, layout, HostKind::kJis), stage_(stage) {}

const Typeability::Answer& Typeability::Lookup(wchar_t ch) {
  const bool ascii = static_cast<uint32_t>(ch) < 128;
  if (ascii && ascii_[static_cast<size_t>(ch)]) return *ascii_[static_cast<size_t>(ch)];
  if (!ascii) {
    auto found = others_.find(ch);
    if (found != others_.end()) return found->second;
  }
  Answer answer;
  std::vector<KeyRoute> routes = finder_.Find(ch);
  if (!routes.empty()) {
    // Only the first route is judged. From stage 5 any routable character counts; below it, space
    // needs stage 2 and a capital needs stage 3 with shift on the base layer; any other character
    // stays untypeable, but its route is still kept.
    const KeyRoute& r = routes.front();
    const bool base = r.layer == 0;
    const bool nothing_held = r.hold_positions.empty();
    if (stage_ >= 5) {
      answer.typeable = true;
    } else if (IsPlainDrillChar(ch)) {
      answer.typeable = base && nothing_held && !r.shift;
    } else if (ch == L' ') {
      answer.typeable = stage_ >= 2 && base && nothing_held;
    } else if (ch >= L'A' && ch <= L'Z') {
      answer.typeable = stage_ >= 3 && base && r.shift;
    }
    answer.route = std::move(routes.front());
  }
  // Failed answers are cached too, so a character with no route is never searched for twice.
  if (ascii) return ascii_[static_cast<size_t>(ch)].emplace(std::move(answer));
  return others_.emplace(ch, std::move(answer)).first->second;
}

bool Typeability::IsTypeable(wchar_t ch) { return Lookup(ch).typeable; }

const std::optional<KeyRoute>& Typeability::FirstRoute(wchar_t ch) { return Lookup(ch).route; }

const LayoutKey* Typeability::KeyOf(wchar_t ch) {
  const std::optional<KeyRoute>& route = FirstRoute(ch);
  // A route pointing past the layout's keys gives null instead of reading out of range.
  if (!route || route->position >= layout_.keys.size()) return nullptr;
  return &layout_.keys[route->position];
}

DrillBuilder::DrillBuilder(Typeability& typeability)
    : space_(typeability.stage() >= 2 && typeability.IsTypeable(L' ')) {}

void DrillBuilder::Separator() {
  // Nothing precedes the first item.
  if (text_.items.empty()) return;
  if (space_) {
    DrillItem space;
    space.ch = L' ';
    space.label = L" ";
    text_.items.push_back(std::move(space));
  } else {
    // The next Append takes the flag, so several Separators in a row still give one gap.
    pending_gap_ = true;
  }
}

void DrillBuilder::Append(DrillItem item) {
  if (pending_gap_) {
    item.gap_before = true;
    pending_gap_ = false;
  }
  text_.items.push_back(std::move(item));
}

void DrillBuilder::EmitItem(DrillItem item) {
  Separator();
  Append(std::move(item));
  // EmitItem counts each single item as one word.
  ++text_.words;
}

void DrillBuilder::EmitWord(std::wstring_view word) {
  // An empty word adds no separator and no count.
  if (word.empty()) return;
  Separator();
  for (wchar_t ch : word) {
    DrillItem item;
    item.ch = ch;
    item.label = std::wstring(1, ch);
    Append(std::move(item));
  }
  ++text_.words;
}

// Repeated characters count each time: with 's' weighted 0.5, "sass" weighs 1.5.
double WordPicker::WordWeight(const std::wstring& word) const {
  double weight = 0;
  for (wchar_t ch : word) {
    auto found = weights_.find(ch);
    if (found != weights_.end()) weight += found->second;
  }
  return weight;
}

const std::wstring& WordPicker::Pick(const std::vector<std::wstring>& list) {
  // A weighted draw happens only with weak keys known, while the quota lasts, and on about 30% of
  // picks.
  if (!weights_.empty() && weighted_picks_ < quota_ && random_.Canonical() < 0.3) {
    std::vector<std::pair<const std::wstring*, double>> candidates;
    double total = 0;
    for (const std::wstring& word : list) {
      const double weight = WordWeight(word);
      if (weight > 0) {
        candidates.emplace_back(&word, weight);
        total += weight;
      }
    }
    if (!candidates.empty()) {
      // Roulette choice: with weights 1 and 3, r = 0.5 × 4 = 2 passes the first word (1) and stops
      // at the second.
      double r = random_.Canonical() * total;
      // Falling back on the last candidate covers a rounding remainder that never quite reaches
      // zero.
      const std::wstring* chosen = candidates.back().first;
      for (const auto& [word, weight] : candidates) {
        r -= weight;
        if (r <= 0) {
          chosen = word;
          break;
        }
      }
      ++weighted_picks_;
      return *chosen;
    }
  }
  // The list must not be empty.
  return list[random_.UniformIndex(static_cast<uint32_t>(list.size()))];
}

WeightMap BuildWeightMap(const Keymap& keymap, std::span<const WeakKey> weak_keys, Typeability& typeability) {
  WeightMap weights;
  for (const WeakKey& weak : weak_keys) {
    // Weights come from stored statistics; a corrupt one must not poison every later sum.
    if (!std::isfinite(weak.weight) || weak.weight <= 0) continue;
    // A layer outside the keymap or a negative position is skipped.
    if (weak.layer < 0 || static_cast<size_t>(weak.layer) >= keymap.layers.size() || weak.position < 0) continue;
    const std::optional<std::wstring> output =
        OutputAt(keymap, weak.layer, static_cast<unsigned>(weak.position), false, HostKind::kJis);
    // Only keys that output one typeable character count; two weak keys with the same output add
    // their weights.
    if (!output || output->size() != 1 || !typeability.IsTypeable((*output)[0])) continue;
    weights[(*output)[0]] += weak.weight;
  }
  return weights;
}

DrillText DrillContext::Finish() {
  DrillText text = std::move(out.text());
  // The builder does not track weighted picks, so the count is copied from the picker.
  text.weighted_picks = picker.weighted_picks();
  return text;
}

}  // namespace fg
