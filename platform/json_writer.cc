/*
 * Builds JSON through yyjson's mutable API. JsonWriter owns the document and creates its root
 * object. JsonObject and JsonArray are handles that hold a pointer to the document and to one
 * value. Each Add creates a value in that document and appends it, so members come out in the
 * order they were added. Every string, keys included, passes through String, which copies it into
 * the document after repairing invalid UTF-8. JsonStringArray builds and frees a separate document
 * for one array of strings.
 */
#include "platform/json_writer.h"

#include <cstdlib>

#include "platform/utf.h"

namespace fg {
namespace {

// Valid text is copied unchanged. Otherwise the round trip through wide text replaces each bad
// byte with U+FFFD. An empty view may have null data, so "" is passed to give the copy a real
// pointer.
yyjson_mut_val* String(yyjson_mut_doc* doc, std::string_view text) {
  if (IsValidUtf8(text)) return yyjson_mut_strncpy(doc, text.data() ? text.data() : "", text.size());
  const std::string valid = WideToUtf8(Utf8ToWide(text));
  return yyjson_mut_strncpy(doc, valid.data(), valid.size());
}

}  // namespace

yyjson_mut_val* JsonObject::Key(std::string_view key) { return String(doc_, key); }

JsonObject& JsonObject::Add(std::string_view key, std::string_view value) {
  yyjson_mut_obj_add(value_, Key(key), String(doc_, value));
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, int64_t value) {
  yyjson_mut_obj_add(value_, Key(key), yyjson_mut_sint(doc_, value));
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool value) {
  yyjson_mut_obj_add(value_, Key(key), yyjson_mut_bool(doc_, value));
  return *this;
}

JsonObject& JsonObject::AddNull(std::string_view key) {
  yyjson_mut_obj_add(value_, Key(key), yyjson_mut_null(doc_));
  return *this;
}

// The child is attached before it is returned, so anything added later through the handle still
// appears in the output.
JsonObject JsonObject::AddObject(std::string_view key) {
  yyjson_mut_val* child = yyjson_mut_obj(doc_);
  yyjson_mut_obj_add(value_, Key(key), child);
  return JsonObject(doc_, child);
}

JsonArray JsonObject::AddArray(std::string_view key) {
  yyjson_mut_val* child = yyjson_mut_arr(doc_);
  yyjson_mut_obj_add(value_, Key(key), child);
  return JsonArray(doc_, child);
}

JsonArray& JsonArray::Add(std::string_view value) {
  yyjson_mut_arr_append(value_, String(doc_, value));
  return *this;
}

JsonArray& JsonArray::Add(int64_t value) {
  yyjson_mut_arr_append(value_, yyjson_mut_sint(doc_, value));
  return *this;
}

JsonObject JsonArray::AddObject() {
  yyjson_mut_val* child = yyjson_mut_obj(doc_);
  yyjson_mut_arr_append(value_, child);
  return JsonObject(doc_, child);
}

// If the document cannot be allocated, root_ keeps a null value and Write returns nullopt.
JsonWriter::JsonWriter() : doc_(yyjson_mut_doc_new(nullptr)), root_(doc_.get(), nullptr) {
  if (doc_) {
    root_.value_ = yyjson_mut_obj(doc_.get());
    yyjson_mut_doc_set_root(doc_.get(), root_.value_);
  }
}

// A flag value of 0 writes compact text. The malloc'd buffer is freed once its bytes are copied
// into the string.
std::optional<std::string> JsonWriter::Write(bool pretty) const {
  if (!doc_ || !root_.value_) return std::nullopt;
  size_t length = 0;
  char* text = yyjson_mut_write(doc_.get(), pretty ? YYJSON_WRITE_PRETTY_TWO_SPACES : 0, &length);
  if (text == nullptr) return std::nullopt;
  std::string out(text, length);
  std::free(text);
  return out;
}

// Uses its own deleter because JsonWriter's Free is private. An empty span writes "[]".
std::optional<std::string> JsonStringArray(std::span<const std::string> texts) {
  struct Free {
    void operator()(yyjson_mut_doc* doc) const { yyjson_mut_doc_free(doc); }
  };
  std::unique_ptr<yyjson_mut_doc, Free> doc(yyjson_mut_doc_new(nullptr));
  if (!doc) return std::nullopt;
  yyjson_mut_val* array = yyjson_mut_arr(doc.get());
  if (array == nullptr) return std::nullopt;
  for (const std::string& text : texts) yyjson_mut_arr_append(array, String(doc.get(), text));
  yyjson_mut_doc_set_root(doc.get(), array);
  size_t length = 0;
  char* written = yyjson_mut_write(doc.get(), 0, &length);
  if (written == nullptr) return std::nullopt;
  std::string out(written, length);
  std::free(written);
  return out;
}

}  // namespace fg
