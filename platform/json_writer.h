// Compact JSON written by yyjson, members in the order they are added. Every string is made valid
// UTF-8 first (bad bytes become U+FFFD), so what devices or files said can never produce invalid
// JSON.
#ifndef FINGRAIL_PLATFORM_JSON_WRITER_H_
#define FINGRAIL_PLATFORM_JSON_WRITER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <yyjson.h>

namespace fg {

class JsonWriter;
class JsonArray;

// An object inside a JsonWriter's document; valid as long as the writer.
class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string_view value);
  JsonObject& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
  JsonObject& Add(std::string_view key, int64_t value);
  JsonObject& Add(std::string_view key, bool value);
  JsonObject& AddNull(std::string_view key);
  // A nested object added under `key`.
  JsonObject AddObject(std::string_view key);
  // A nested array added under `key`.
  JsonArray AddArray(std::string_view key);

 private:
  friend class JsonWriter;
  friend class JsonArray;
  JsonObject(yyjson_mut_doc* doc, yyjson_mut_val* value) : doc_(doc), value_(value) {}
  yyjson_mut_val* Key(std::string_view key);
  yyjson_mut_doc* doc_;
  yyjson_mut_val* value_;
};

// An array inside a JsonWriter's document; valid as long as the writer.
class JsonArray {
 public:
  JsonArray& Add(std::string_view value);
  JsonArray& Add(int64_t value);
  // A nested object appended to the array.
  JsonObject AddObject();

 private:
  friend class JsonObject;
  JsonArray(yyjson_mut_doc* doc, yyjson_mut_val* value) : doc_(doc), value_(value) {}
  yyjson_mut_doc* doc_;
  yyjson_mut_val* value_;
};

class JsonWriter {
 public:
  JsonWriter();
  // The document's root object.
  JsonObject& root() { return root_; }
  // Compact text, or indented with two spaces; absent when writing failed.
  std::optional<std::string> Write(bool pretty = false) const;

 private:
  struct Free {
    void operator()(yyjson_mut_doc* doc) const { yyjson_mut_doc_free(doc); }
  };
  std::unique_ptr<yyjson_mut_doc, Free> doc_;
  JsonObject root_;
};

// A compact JSON array of strings, e.g. ["a","b"]; absent when writing failed.
std::optional<std::string> JsonStringArray(std::span<const std::string> texts);

}  // namespace fg

#endif  // FINGRAIL_PLATFORM_JSON_WRITER_H_
