/*
 * Builds the text of a call to a definition with parameters. SplitCallArguments turns the text
 * between a call's parentheses into trimmed arguments. SubstituteCall matches those arguments to
 * the definition's parameters, puts each one in place in a single pass over the body and quotes
 * "#param". Joining around "##" runs afterwards over the whole result, argument text included.
 * Neither function keeps state between calls.
 */
#include "keyboard/keymap_macros.h"

#include <algorithm>

#include "keyboard/keymap_lexer.h"

namespace fg {
namespace {

// ASCII letters, digits and underscore only, so '&', '#' and bytes above 127 end an identifier:
// "&a" substitutes a, while "b_a" is left whole.
bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// depth counts only open parentheses not yet closed; a ')' met at depth zero is kept as text
// rather than driving depth below zero.
std::vector<std::string> SplitCallArguments(std::string_view inside) {
  std::vector<std::string> arguments;
  int depth = 0;
  bool quoted = false;
  std::string current;
  for (size_t i = 0; i < inside.size(); ++i) {
    const char c = inside[i];
    if (quoted) {
      if (c == '\\' && i + 1 < inside.size()) current += inside[i++];
      else if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (c == ',' && depth == 0) {
      // A comma at depth zero ends the argument and is dropped by the continue; the text gathered
      // so far is trimmed of keymap white space.
      arguments.emplace_back(TrimKeymapSpace(current));
      current.clear();
      continue;
    }
    current += c;
  }
  // The last piece is always pushed, so "a," gives {"a", ""}; only a single empty piece, as from
  // "" or "  ", counts as no arguments.
  arguments.emplace_back(TrimKeymapSpace(current));
  if (arguments.size() == 1 && arguments[0].empty()) arguments.clear();
  return arguments;
}

// Works on copies of the parameters and arguments, so the variadic renaming and padding below
// leave the caller's definition untouched.
std::optional<std::string> SubstituteCall(const MacroFunction& function, const std::vector<std::string>& arguments) {
  std::vector<std::string> params = function.params;
  std::vector<std::string> values = arguments;
  // A trailing "..." is renamed __VA_ARGS__ so that the body scan finds it as an identifier. For
  // {n, ...} with {a, "b = <1>", "<2>"}, fixed is 1, rest is "b = <1>, <2>", and values becomes
  // {a, rest}.
  if (!params.empty() && params.back() == "...") {
    params.back() = "__VA_ARGS__";
    const size_t fixed = params.size() - 1;
    if (values.size() < fixed && !function.lenient) return std::nullopt;
    // Pads missing fixed arguments with empty ones when lenient; with nothing left over,
    // __VA_ARGS__ is empty.
    values.resize(std::max(values.size(), fixed));
    std::string rest;
    for (size_t i = fixed; i < values.size(); ++i) rest += (i > fixed ? ", " : "") + values[i];
    values.resize(fixed);
    values.push_back(std::move(rest));
  } else if (values.size() != params.size()) {
    // Leniency only fills in missing arguments; too many still fails.
    if (!function.lenient || values.size() > params.size()) return std::nullopt;
    values.resize(params.size());
  }
  const std::string& body = function.body;
  std::string out;
  for (size_t i = 0; i < body.size();) {
    // A lone '#' that is not part of "##" quotes what follows. Spaces and tabs after it are
    // skipped, so "# name" quotes as well.
    const bool stringify = body[i] == '#' && (i + 1 >= body.size() || body[i + 1] != '#') && (i == 0 || body[i - 1] != '#');
    size_t start = stringify ? i + 1 : i;
    while (stringify && start < body.size() && (body[start] == ' ' || body[start] == '\t')) ++start;
    // Anything that does not start an identifier, including a '#' before a non-identifier, is
    // copied one character at a time.
    if (start >= body.size() || !IsIdentifierChar(body[start])) {
      out += body[i++];
      continue;
    }
    size_t end = start;
    while (end < body.size() && IsIdentifierChar(body[end])) ++end;
    const std::string_view identifier = std::string_view(body).substr(start, end - start);
    const auto param = std::find(params.begin(), params.end(), identifier);
    if (param == params.end()) {
      // Copied from i, so a '#' before an identifier that is not a parameter stays in the output.
      out += body.substr(i, end - i);
    } else if (stringify) {
      out += '"' + values[static_cast<size_t>(param - params.begin())] + '"';
    } else {
      out += values[static_cast<size_t>(param - params.begin())];
    }
    i = end;
  }
  // "a ## b" joins the two into one word.
  for (size_t join = out.find("##"); join != std::string::npos; join = out.find("##", join)) {
    size_t left = join, right = join + 2;
    while (left > 0 && IsKeymapSpace(out[left - 1])) --left;
    while (right < out.size() && IsKeymapSpace(out[right])) ++right;
    out.erase(left, right - left);
    join = left;
  }
  return out;
}

}  // namespace fg
