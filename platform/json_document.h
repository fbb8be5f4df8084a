// A parsed JSON text with its owner, read the strict way every outside JSON file is read here: no
// comments, no trailing commas, no byte-order mark, valid UTF-8 only.
#ifndef FINGRAIL_PLATFORM_JSON_DOCUMENT_H_
#define FINGRAIL_PLATFORM_JSON_DOCUMENT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <yyjson.h>

namespace fg {

// How numbers are kept: parsed into doubles and integers, or as written, so that a validator can
// tell "1.0" from "1" and a number too large for any integer type is not rounded into one.
enum class JsonNumbers { kParsed, kAsWritten };

class JsonDocument {
 public:
  // An empty document (ok() false) when the text is not one JSON value.
  explicit JsonDocument(std::string_view text, JsonNumbers numbers = JsonNumbers::kParsed);

  bool ok() const { return doc_ != nullptr; }
  yyjson_val* root() const { return doc_ ? yyjson_doc_get_root(doc_.get()) : nullptr; }
  yyjson_doc* get() const { return doc_.get(); }

 private:
  struct Free {
    void operator()(yyjson_doc* doc) const { yyjson_doc_free(doc); }
  };
  std::unique_ptr<yyjson_doc, Free> doc_;
};

// The string's bytes (it may hold NUL); nullopt when the value is no string.
std::optional<std::string_view> JsonString(yyjson_val* value);

// With JsonNumbers::kAsWritten: a number written without fraction or exponent that fits in 64
// bits; nullopt otherwise.
std::optional<int64_t> JsonInteger(yyjson_val* value);

// The value written back as compact JSON; nullopt when writing fails.
std::optional<std::string> CompactJson(yyjson_val* value);

// Where a value sits, as a reader names it in an error: "targets[1].file". A member with an empty
// name is shown as "", so that the path names something.
std::string JsonMemberPath(std::string_view parent, std::string_view name);
std::string JsonElementPath(std::string_view parent, size_t index);

}  // namespace fg

#endif  // FINGRAIL_PLATFORM_JSON_DOCUMENT_H_
