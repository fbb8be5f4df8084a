#include "firmware/safe_file_name.h"

#include <algorithm>

namespace fg {
namespace {

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Windows maps these names to devices whatever follows the first dot ("con.uf2" is the console).
bool IsDeviceName(std::string_view name) {
  const std::string base = AsciiLower(name.substr(0, name.find('.')));
  if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '0' &&
         base[3] <= '9';
}

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool HasUf2Ending(std::string_view name) {
  return name.size() >= 5 && AsciiLower(name.substr(name.size() - 4)) == ".uf2";
}

bool IsSafeBundleFileName(std::string_view name) {
  if (name.size() < 5 || name.size() > 68 || !HasUf2Ending(name)) return false;
  const std::string_view stem = name.substr(0, name.size() - 4);
  if (!IsAsciiAlnum(stem.front())) return false;
  if (!std::all_of(name.begin(), name.end(), [](char c) { return IsAsciiAlnum(c) || c == '_' || c == '-' || c == '.'; })) {
    return false;
  }
  if (stem.find("..") != std::string_view::npos) return false;
  return !IsDeviceName(name);
}

}  // namespace fg
