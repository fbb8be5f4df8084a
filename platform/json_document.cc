/*
 * Wraps yyjson parsing in an owning document and adds helpers that read strings and integers out
 * of parsed values, write a value back as compact JSON, and build the paths that name a value in
 * error messages. JsonInteger works only on values parsed with JsonNumbers::kAsWritten, because it
 * reads the raw number text.
 */
#include "platform/json_document.h"

#include <charconv>
#include <cstdlib>

namespace fg {

// The const_cast only satisfies yyjson's signature: without the in-situ flag yyjson does not write
// into the input. A failed parse leaves doc_ null, which ok() reports.
JsonDocument::JsonDocument(std::string_view text, JsonNumbers numbers)
    : doc_(yyjson_read_opts(const_cast<char*>(text.data()), text.size(),
                            numbers == JsonNumbers::kAsWritten ? YYJSON_READ_NUMBER_AS_RAW : YYJSON_READ_NOFLAG,
                            nullptr, nullptr)) {}

std::optional<std::string_view> JsonString(yyjson_val* value) {
  if (!yyjson_is_str(value)) return std::nullopt;
  return std::string_view(yyjson_get_str(value), yyjson_get_len(value));
}

// Raw text such as "1.0" or "1e3" is refused even when whole. from_chars must use up all of the
// text, and it reports out of range past int64, so "-12" gives -12 while "9223372036854775808"
// gives nullopt.
std::optional<int64_t> JsonInteger(yyjson_val* value) {
  if (!yyjson_is_raw(value)) return std::nullopt;
  const std::string_view text(yyjson_get_raw(value), yyjson_get_len(value));
  if (text.empty() || text.find_first_of(".eE") != std::string_view::npos) return std::nullopt;
  int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// yyjson returns malloc'd text, so std::free releases it on every return path.
std::optional<std::string> CompactJson(yyjson_val* value) {
  size_t length = 0;
  std::unique_ptr<char, decltype(&std::free)> written(yyjson_val_write(value, YYJSON_WRITE_NOFLAG, &length),
                                                     &std::free);
  if (!written) return std::nullopt;
  return std::string(written.get(), length);
}

// "targets[1]" and "file" give "targets[1].file". An empty parent adds no dot, so "" and "" give
// "\"\"".
std::string JsonMemberPath(std::string_view parent, std::string_view name) {
  std::string path(parent);
  if (!path.empty()) path += '.';
  if (name.empty()) return path + "\"\"";
  path += name;
  return path;
}

// "targets" and 1 give "targets[1]"; an empty parent gives "[1]".
std::string JsonElementPath(std::string_view parent, size_t index) {
  return std::string(parent) + "[" + std::to_string(index) + "]";
}

}  // namespace fg
