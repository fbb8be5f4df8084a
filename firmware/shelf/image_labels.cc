/*
 * Builds the texts that name shelf images on the firmware and recovery pages from a few pieces.
 * These are side names and fixed words through the text lookup, file names and build ids converted
 * from UTF-8, local minutes, and the " ・ " separator between parts. ShortenText and Sha256Groups
 * cut and group in wchar_t units, with ShortenText counting a surrogate pair as one character.
 */
#include "firmware/shelf/image_labels.h"

#include "platform/clock.h"
#include "platform/log_text.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {
namespace {

constexpr wchar_t kDot[] = L" ・ ";
// Characters kept by ShortenText before the "…".
constexpr size_t kShortLength = 12;
constexpr size_t kHashGroup = 16;

// The length in wchar_t of the first `count` characters, or absent when the text is not longer.
std::optional<size_t> CutAfter(std::wstring_view text, size_t count) {
  // For "abc" and count 2, the loop stops with at = 2 < 3, so 2 is returned. For "ab", at reaches
  // the size and nothing is returned, so a text of exactly count characters stays whole.
  size_t at = 0;
  for (size_t seen = 0; seen < count; ++seen) {
    if (at >= text.size()) return std::nullopt;
    // Two units only for a high surrogate directly followed by a low one; a lone surrogate counts
    // as a character of its own.
    at += (IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) ? 2 : 1;
  }
  if (at >= text.size()) return std::nullopt;
  return at;
}

// A settings reset is named as such before any keyboard name is looked at.
std::wstring Purpose(const TextLookup& texts, const ShelfImage& image) {
  if (image.settings_reset()) return TextOf(texts, kTextSettingsReset);
  if (image.target_keyboard.empty()) return L"—";
  return Utf8ToWide(image.target_keyboard);
}

}  // namespace

std::wstring SideLabel(const TextLookup& texts, Side side) {
  return TextOf(texts, side == Side::kRight ? kTextRightSide : kTextLeftSide);
}

// FormatLocalMinute shows only the minute, so the seconds of the time are dropped.
std::wstring LocalMinuteText(int64_t wall_clock_ms) { return FormatLocalMinute(LocalTimeOf(wall_clock_ms)); }

std::wstring ShortenText(std::wstring_view text) {
  const std::optional<size_t> cut = CutAfter(text, kShortLength);
  if (!cut) return std::wstring(text);
  return std::wstring(text.substr(0, *cut)) + L"…";
}

std::wstring Sha256Groups(std::string_view hex) {
  const std::wstring wide = Utf8ToWide(hex);
  std::wstring grouped;
  // No length check: a final group shorter than 16 stays as it is, so 18 hex digits give
  // "0123456789abcdef 01".
  for (size_t at = 0; at < wide.size(); at += kHashGroup) {
    if (at > 0) grouped += L' ';
    grouped += wide.substr(at, kHashGroup);
  }
  return grouped;
}

std::wstring ImageOrigin(const TextLookup& texts, const ShelfImage& image) {
  // Only the unknown-origin shelf value gives the unknown text; any other shelf shows the bundle
  // origin.
  if (image.shelf == kUnknownOriginShelf) return TextOf(texts, kTextUnknownOrigin);
  // Only the first placeholder is filled; the other two are given empty.
  return FillPlaceholders(TextOf(texts, kTextBundleOrigin), Utf8ToWide(image.build_id), L"", L"");
}

std::wstring ImageLabel(const TextLookup& texts, const std::optional<ShelfImage>& image) {
  if (!image) return TextOf(texts, kTextNone);
  return Utf8ToWide(image->file_name) + kDot + ImageOrigin(texts, *image);
}

std::wstring ImageCardTitle(const TextLookup& texts, const ShelfImage& image) {
  return Utf8ToWide(image.file_name) + kDot + SideLabel(texts, image.side) + kDot + Purpose(texts, image);
}

std::wstring ImageCardOrigin(const TextLookup& texts, const ShelfImage& image) {
  return ImageOrigin(texts, image) + kDot + LocalMinuteText(image.imported_at);
}

std::wstring ImageDescription(const TextLookup& texts, const ShelfImage& image) {
  // The three fills are file and origin, side and purpose, then the local minute of import.
  return FillPlaceholders(TextOf(texts, kTextDescription), Utf8ToWide(image.file_name) + kDot + ImageOrigin(texts, image),
                          SideLabel(texts, image.side) + kDot + Purpose(texts, image),
                          LocalMinuteText(image.imported_at));
}

}  // namespace fg
