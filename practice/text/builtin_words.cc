// The short English words of the key-group drills. They are part of the program, not of the corpus
// file, so the drills work even when the file is missing. The order is fixed: drills walk the list
// from the front and random picks index into what a filter leaves, so the seven repeated words stay
// where they are even though consumers keep only their first occurrence.
#include "practice/text/builtin_words.h"

#include <array>

namespace fg {
namespace {

constexpr std::array<std::string_view, 344> kWords = {
    "the", "and", "for", "are", "but", "not", "you", "all", "any", "can", "had", "her", "was", "one", "our",
    "out", "day", "get", "has", "him", "his", "how", "man", "new", "now", "old", "see", "two", "way", "who",
    "boy", "did", "its", "let", "put", "say", "she", "too", "use", "that", "with", "have", "this", "will",
    "your", "from", "they", "know", "want", "been", "good", "much", "some", "time", "very", "when", "come",
    "here", "just", "like", "long", "make", "many", "more", "only", "over", "such", "take", "than", "them",
    "well", "were", "what", "year", "also", "back", "call", "came", "each", "even", "find", "give", "hand",
    "high", "keep", "last", "left", "life", "live", "look", "made", "most", "move", "must", "name", "need",
    "next", "open", "part", "play", "read", "said", "same", "seem", "show", "side", "tell", "turn", "word",
    "work", "about", "after", "again", "could", "every", "first", "found", "great", "house", "large",
    "learn", "never", "other", "place", "plant", "point", "right", "small", "sound", "spell", "still",
    "study", "their", "there", "these", "thing", "think", "three", "water", "where", "which", "world",
    "would", "write", "above", "along", "began", "below", "close", "earth", "light", "might", "often",
    "paper", "quick", "river", "carry", "state", "story", "until", "young", "while", "white", "black",
    "brown", "green", "color", "field", "force", "front", "group", "heard", "horse", "layer", "order",
    "piece", "plain", "press", "shift", "space", "start", "table", "thumb", "touch", "train", "value",
    "voice", "watch", "jump", "lazy", "fox", "dog", "cat", "sun", "sky", "red", "blue", "box", "key", "map",
    "tune", "type", "fast", "slow", "home", "row", "tap", "hold", "mode", "code", "data", "file", "line",
    "list", "main", "note", "page", "save", "test", "text", "view", "zone", "quiz", "jazz", "fizz", "buzz",
    "vivid", "exact", "extra", "zero", "query", "queue", "quiet", "quite", "equal", "input", "output",
    "number", "letter", "finger", "layout", "before", "better", "change", "follow", "little", "mother",
    "people", "school", "should", "answer", "around", "family", "always", "between", "example", "together",
    "keyboard", "practice", "accuracy", "ostraval", "split", "column", "pinky", "index", "middle", "ring",
    "hands", "steady", "rhythm", "smooth", "gentle", "just", "judge", "joke", "jolly", "major", "object",
    "project", "subject", "enjoy", "juice", "kind", "knee", "knife", "lake", "milk", "pink", "walk", "talk",
    "desk", "week", "wake", "break", "check", "quack", "vote", "visit", "over", "never", "seven", "eleven",
    "vowel", "wave", "oven", "cozy", "size", "prize", "maze", "froze", "dozen", "mix", "fix", "six", "next",
    "text", "taxi", "axis", "yes", "yet", "yard", "yellow", "happy", "puppy", "apple", "supply", "upper",
    "paper", "proper", "pepper", "glass", "grass", "class", "pass", "miss", "less", "dress", "stress",
    "fall", "tall", "wall", "small", "shall", "skill"
};

}  // namespace

std::span<const std::string_view> BuiltinWords() { return kWords; }

}  // namespace fg
