// A parsed JSON document that frees itself. Parsing is strict: no comments, no trailing commas,
// no byte-order mark, valid UTF-8 only.
#ifndef FINGRAIL_KEYBOARD_JSON_DOCUMENT_H_
#define FINGRAIL_KEYBOARD_JSON_DOCUMENT_H_

#include <yyjson.h>

#include <memory>
#include <string_view>

namespace fg {

class JsonDocument {
 public:
  explicit JsonDocument(std::string_view text)
      : doc_(yyjson_read(text.data(), text.size(), YYJSON_READ_NOFLAG)) {}
  bool ok() const { return doc_ != nullptr; }
  yyjson_val* root() const { return doc_ ? yyjson_doc_get_root(doc_.get()) : nullptr; }

 private:
  struct Free {
    void operator()(yyjson_doc* doc) const { yyjson_doc_free(doc); }
  };
  std::unique_ptr<yyjson_doc, Free> doc_;
};

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_JSON_DOCUMENT_H_
