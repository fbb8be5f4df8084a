#include "firmware/manifest.h"

#include <gtest/gtest.h>

#include "firmware/testing/bundle_fixture.h"

namespace fg {

void PrintTo(const SchemaError& e, std::ostream* os) { *os << "{\"" << e.path << "\", \"" << e.message << "\"}"; }

namespace {

using fg::testing::LeftTarget;
using fg::testing::ManifestText;
using fg::testing::ResetTarget;
using fg::testing::RightTarget;

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ValidateManifest, KeepsWhatTheProgramNeeds) {
  const std::string text = ManifestText({LeftTarget(), ResetTarget()});
  const ManifestResult r = ValidateManifest(text);
  ASSERT_TRUE(r.manifest.has_value());
  EXPECT_TRUE(r.errors.empty());
  const Manifest& m = *r.manifest;
  EXPECT_EQ(m.build_id, "build-0001");
  EXPECT_EQ(m.built_at, "2025-01-02T03:04:05Z");
  EXPECT_EQ(m.zmk_commit, "0123456789abcdef0123456789abcdef01234567");
  EXPECT_EQ(m.ostraval_zmk_repo, "https://example.invalid/ostraval-zmk");
  EXPECT_FALSE(m.config_dirty);
  EXPECT_EQ(m.text, text);
  ASSERT_EQ(m.targets.size(), 2u);
  const ManifestTarget& left = m.targets[0];
  EXPECT_EQ(left.file, "ostraval_left.uf2");
  EXPECT_EQ(left.side, "left");
  EXPECT_EQ(left.keymap, std::optional<std::string>("ostraval"));
  EXPECT_EQ(left.snippets, std::vector<std::string>{"studio-rpc-usb-uart"});
  EXPECT_TRUE(left.cmake_args.empty());
  EXPECT_TRUE(left.studio);
  EXPECT_EQ(left.keymap_hash, std::nullopt);
  EXPECT_EQ(left.jis_profile_version, std::optional<int32_t>(3));
  EXPECT_EQ(left.fingerprint_version, 1);
  EXPECT_EQ(left.fingerprint_inputs, LeftTarget().fingerprint_inputs);
  EXPECT_FALSE(left.is_settings_reset);
  EXPECT_TRUE(m.targets[1].is_settings_reset);
}

TEST(ValidateManifest, FingerprintInputsAreKeptAsCompactJson) {
  std::string text = ManifestText({RightTarget()});
  text = Replaced(text, R"("fingerprint_inputs":{"fingerprint_version":1,)",
                  "\"fingerprint_inputs\" : {\n  \"fingerprint_version\" : 1 ,\n  ");
  const ManifestResult r = ValidateManifest(text);
  ASSERT_TRUE(r.manifest.has_value());
  EXPECT_EQ(r.manifest->targets[0].fingerprint_inputs, RightTarget().fingerprint_inputs);
}

TEST(ValidateManifest, CredentialsInTheRepositoryAddressAreNeitherKeptNorStored) {
  const std::string text = Replaced(ManifestText({LeftTarget(), RightTarget()}), "https://example.invalid/",
                                    "https://taro:ghp_secret123@example.invalid/");
  const ManifestResult r = ValidateManifest(text);
  ASSERT_TRUE(r.manifest.has_value());
  EXPECT_EQ(r.manifest->ostraval_zmk_repo, "https://example.invalid/ostraval-zmk");
  // The kept text is the same manifest without them: it validates to the same record, and the
  // numbers keep their digits.
  EXPECT_EQ(r.manifest->text.find("ghp_secret123"), std::string::npos);
  EXPECT_EQ(r.manifest->text.find("taro"), std::string::npos);
  EXPECT_NE(r.manifest->text.find("\"format_version\":1"), std::string::npos);
  const ManifestResult again = ValidateManifest(r.manifest->text);
  ASSERT_TRUE(again.manifest.has_value());
  EXPECT_EQ(again.manifest->text, r.manifest->text);
  EXPECT_EQ(again.manifest->targets.size(), 2u);
  EXPECT_EQ(again.manifest->targets[1].fingerprint_inputs, r.manifest->targets[1].fingerprint_inputs);
}

TEST(ValidateManifest, AMistypedAddressWithoutCredentialsIsKeptAsWritten) {
  const std::string text =
      Replaced(ManifestText({LeftTarget(), RightTarget()}), "https://example.invalid/", "https:@/example.invalid/");
  const ManifestResult r = ValidateManifest(text);
  ASSERT_TRUE(r.manifest.has_value());
  EXPECT_EQ(r.manifest->ostraval_zmk_repo, "https:@/example.invalid/ostraval-zmk");
  EXPECT_EQ(r.manifest->text, text);
}

TEST(ValidateManifest, ReportsEveryProblemWithItsPath) {
  struct Case {
    std::string from, to;
    std::vector<SchemaError> errors;
  };
  const std::string no = "項目が無い";
  const Case cases[] = {
      {R"({"format_version":1,)", R"({"extra":1,"format_version":1,)", {{"extra", "知らない項目"}}},
      {R"({"format_version":1,)", R"({"":1,"format_version":1,)", {{"\"\"", "知らない項目"}}},
      {R"({"format_version":1,)", R"({"format_version":1,"format_version":1,)", {{"format_version", "同じ項目が 2 つある"}}},
      {R"("format_version":1)", R"("format_version":2)", {{"format_version", "知らない format_version"}}},
      {R"("format_version":1)", R"("format_version":1.0)", {{"format_version", "知らない format_version"}}},
      {R"("format_version":1)", R"("format_version":"1")", {{"format_version", "知らない format_version"}}},
      {R"("build_id":"build-0001")", R"("build_id":5)", {{"build_id", "文字列ではない"}}},
      {R"("build_id":"build-0001",)", "", {{"build_id", no}}},
      {R"("zmk_commit":"0123456789abcdef)", R"("zmk_commit":"0123456789ABCDEF)", {{"zmk_commit", "40 字の commit ではない"}}},
      {R"("zmk_commit":"0123456789abcdef)", R"("zmk_commit":"0123456789abcde)", {{"zmk_commit", "40 字の commit ではない"}}},
      {R"("other_modules":[{)", R"("other_modules":[7,{)", {{"other_modules[0]", "object ではない"}}},
      {R"("other_modules":[{"name":"zmk-helpers",)", R"("other_modules":[{"name":"",)", {{"other_modules[0].name", "空"}}},
      {R"("ostraval_layout_commit":null)", R"("ostraval_layout_commit":"")", {{"ostraval_layout_commit", "空"}}},
      {R"("ostraval_layout_sha256":null)", R"("ostraval_layout_sha256":"abc")",
       {{"ostraval_layout_sha256", "SHA-256 の 16 進（小文字 64 字）ではない"}}},
      {R"("config_commit":"89abcdef0123456789abcdef0123456789abcdef")", R"("config_commit":"")", {{"config_commit", "空"}}},
      {R"("config_dirty":false)", R"("config_dirty":0)", {{"config_dirty", "true / false ではない"}}},
      {R"("tool":{"version":"1.4.0",)", R"("tool":{"desktop_commit":"x","version":"1.4.0",)",
       {{"tool.desktop_commit", "40 字の commit ではない"}}},
      {R"("tool":{"version":"1.4.0",)", R"("tool":{)", {{"tool.version", no}}},
      {R"("tool":{)", R"("tool":[],"x":{)", {{"x", "知らない項目"}, {"tool", "object ではない"}}},
      {R"("base_image_digest":"sha256:aaaa)", R"("base_image_digest":"sha256:aaa)",
       {{"toolchain.base_image_digest", "sha256: の digest ではない"}}},
      {R"("base_image_digest":"sha256:aaaa)", R"("base_image_digest":"sha257:aaaa)",
       {{"toolchain.base_image_digest", "sha256: の digest ではない"}}},
      {R"("podman_image_id":"f00d"},"targets")", R"("podman_image_id":"f00d","repo_digest":""},"targets")",
       {{"toolchain.repo_digest", "空"}}},
      {R"("side":"left")", R"("side":"middle")", {{"targets[0].side", "left / right のどれでもない"}}},
      {R"("side":"left",)", "", {{"targets[0].side", no}}},
      {R"("board":"nrf52840_board",)", "", {{"targets[0].board", no}}},
      {R"("keymap":"ostraval")", R"("keymap":"")", {{"targets[0].keymap", "空"}}},
      {R"("snippets":["studio-rpc-usb-uart"])", R"("snippets":["",7,"ok"])",
       {{"targets[0].snippets[0]", "文字列ではない"}, {"targets[0].snippets[1]", "文字列ではない"}}},
      {R"("cmake_args":[])", R"("cmake_args":"-DX")", {{"targets[0].cmake_args", "配列ではない"}}},
      {R"("studio":true)", R"("studio":"yes")", {{"targets[0].studio", "true / false ではない"}}},
      {R"("keymap_hash":null)", R"("keymap_hash":"AB")", {{"targets[0].keymap_hash", "SHA-256 の 16 進（小文字 64 字）ではない"}}},
      {R"("jis_profile_version":3)", R"("jis_profile_version":3.5)", {{"targets[0].jis_profile_version", "整数ではない"}}},
      {R"("jis_profile_version":3)", R"("jis_profile_version":1e1)", {{"targets[0].jis_profile_version", "整数ではない"}}},
      // Kept in 32 bits: a larger number would be stored as another one.
      {R"("jis_profile_version":3)", R"("jis_profile_version":4294967296)", {{"targets[0].jis_profile_version", "整数ではない"}}},
      {R"("uf2_sha256":")", R"("uf2_sha256":"","x":")", {{"targets[0].x", "知らない項目"}, {"targets[0].uf2_sha256", "空"}}},
      {R"("fingerprint_version":1,"fingerprint_inputs")", R"("fingerprint_version":2,"fingerprint_inputs")",
       {{"targets[0].fingerprint_version", "知らない fingerprint_version"}}},
      {R"("fingerprint_inputs":)", R"("fingerprint_inputs":[],"y":)",
       {{"targets[0].y", "知らない項目"}, {"targets[0].fingerprint_inputs", "object ではない"}}},
  };
  const std::string good = ManifestText({LeftTarget()});
  for (const Case& c : cases) {
    const std::string text = Replaced(good, c.from, c.to);
    const ManifestResult r = ValidateManifest(text);
    EXPECT_FALSE(r.manifest.has_value()) << c.to;
    EXPECT_EQ(r.errors, c.errors) << c.to;
  }
  // Nullable members accept null.
  const std::vector<SchemaError> only_z = {{"z", "知らない項目"}};
  EXPECT_EQ(ValidateManifest(Replaced(good, R"("config_commit":"89ab)", R"("config_commit":null,"z":"89ab)")).errors,
            only_z);
  EXPECT_TRUE(ValidateManifest(Replaced(good, R"("jis_profile_version":3)", R"("jis_profile_version":-7)")).manifest);
}

TEST(ValidateManifest, ProblemsInSeveralPlacesAreAllReported) {
  std::string text = ManifestText({LeftTarget(), RightTarget()});
  text = Replaced(text, R"("format_version":1)", R"("format_version":2)");
  text = Replaced(text, R"("side":"right")", R"("side":"up")");
  text = Replaced(text, R"("built_at":"2025-01-02T03:04:05Z",)", "");
  const std::vector<SchemaError> expected = {{"built_at", "項目が無い"},
                                             {"format_version", "知らない format_version"},
                                             {"targets[1].side", "left / right のどれでもない"}};
  EXPECT_EQ(ValidateManifest(text).errors, expected);
}

TEST(ValidateManifest, TargetsMustBeANonEmptyArray) {
  const std::vector<SchemaError> expected = {{"targets", "1 個以上の配列ではない"}};
  EXPECT_EQ(ValidateManifest(ManifestText({})).errors, expected);
  std::string text = ManifestText({});
  EXPECT_EQ(ValidateManifest(Replaced(text, R"("targets":[])", R"("targets":{})")).errors, expected);
}

TEST(ValidateManifest, TextThatIsNoJsonObject) {
  const std::vector<SchemaError> not_json = {{"(json)", "JSON として読めない"}};
  const std::string good = ManifestText({LeftTarget()});
  const std::string texts[] = {"", "{", "\xEF\xBB\xBF" + good, good + " x", Replaced(good, "]}", "],}"),
                               "/*c*/" + good, std::string("{\"build_id\":\"\xFF\"}")};
  for (const std::string& text : texts) EXPECT_EQ(ValidateManifest(text).errors, not_json) << text.substr(0, 20);
  const std::vector<SchemaError> not_object = {{"", "object ではない"}};
  EXPECT_EQ(ValidateManifest("[]").errors, not_object);
}

}  // namespace
}  // namespace fg
