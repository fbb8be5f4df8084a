/*
 * Checks JsonWriter's exact output text: member order, nesting, nulls, two-space indentation,
 * escaping, and the replacement of invalid UTF-8. JsonStringArray is checked for both a filled and
 * an empty list.
 */
#include "platform/json_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace fg {
namespace {

// Expects the members in the order they were added. The quote and backslash must come out as \"
// and \\.
TEST(JsonWriter, WritesMembersInOrderWithNestedObjectsAndArrays) {
  JsonWriter writer;
  writer.root().Add("action", "flash").Add("bytes", int64_t{1024}).Add("ok", true);
  writer.root().AddObject("strong").Add("0", true).Add("3", false);
  writer.root().AddArray("weak_confirmed").Add(int64_t{0}).Add(int64_t{3});
  writer.root().AddArray("names").Add("a\"b").Add("c\\d");
  EXPECT_EQ(writer.Write().value_or(""),
            R"({"action":"flash","bytes":1024,"ok":true,"strong":{"0":true,"3":false},"weak_confirmed":[0,3],)"
            R"("names":["a\"b","c\\d"]})");
}

// Both outputs come from one writer, so Write leaves the document unchanged.
TEST(JsonWriter, WritesNullsAndObjectsInsideArraysIndentedWhenAsked) {
  JsonWriter writer;
  writer.root().AddNull("confirmed_at");
  JsonArray rows = writer.root().AddArray("rows");
  rows.AddObject().Add("layer", int64_t{1}).AddNull("candidate");
  rows.AddObject().Add("layer", int64_t{2});
  EXPECT_EQ(writer.Write().value_or(""), R"({"confirmed_at":null,"rows":[{"layer":1,"candidate":null},{"layer":2}]})");
  EXPECT_EQ(writer.Write(/*pretty=*/true).value_or(""),
            "{\n  \"confirmed_at\": null,\n  \"rows\": [\n    {\n      \"layer\": 1,\n      \"candidate\": null\n"
            "    },\n    {\n      \"layer\": 2\n    }\n  ]\n}");
}

TEST(JsonWriter, InvalidUtf8AndControlCharactersNeverBreakTheText) {
  JsonWriter writer;
  writer.root().Add("label", std::string_view("ab\xFF\x01\n", 5));
  // The bad byte becomes U+FFFD; control characters are escaped, never dropped or copied raw.
  EXPECT_EQ(writer.Write().value_or(""), "{\"label\":\"ab\xEF\xBF\xBD\\u0001\\n\"}");
}

// Valid non-ASCII text passes through unchanged. The "?" fallback shows that an empty list still
// writes "[]" and is not a failure.
TEST(JsonStringArray, WritesAnArrayOfStrings) {
  const std::vector<std::string> texts = {"bundle b1 left.uf2", "由来不明 \"x\".uf2"};
  EXPECT_EQ(JsonStringArray(texts).value_or(""), "[\"bundle b1 left.uf2\",\"由来不明 \\\"x\\\".uf2\"]");
  EXPECT_EQ(JsonStringArray({}).value_or("?"), "[]");
}

}  // namespace
}  // namespace fg
