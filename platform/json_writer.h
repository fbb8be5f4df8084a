// Compact JSON written by yyjson, members in the order they are added. Every string is made valid
// UTF-8 first (bad bytes become U+FFFD), so what devices or files said can never produce invalid
// JSON.
#ifndef FINGRAIL_PLATFORM_JSON_WRITER_H_
#define FINGRAIL_PLATFORM_JSON_WRITER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <yyjson.h>

namespace fg {

class JsonWriter;

// An object inside a JsonWriter's document; valid as long as the writer.
class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string_view value);
  JsonObject& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
  JsonObject& Add(std::string_view key, int64_t value);
  JsonObject& Add(std::string_view key, bool value);
  // A nested object added under `key`.
  JsonObject AddObject(std::string_view key);

 private:
  friend class JsonWriter;
  JsonObject(yyjson_mut_doc* doc, yyjson_mut_val* value) : doc_(doc), value_(value) {}
  yyjson_mut_val* Key(std::string_view key);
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

}  // namespace fg

#endif  // FINGRAIL_PLATFORM_JSON_WRITER_H_
