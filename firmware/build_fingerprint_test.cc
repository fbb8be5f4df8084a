/*
 * Checks ComputeBuildFingerprint against one hand-written good input, produced by Inputs, and
 * against variants made by textual substitution into it. It covers the exact canonical text and
 * its pinned hash, which reorderings leave the result unchanged, optional members, the error path
 * for each kind of bad value, non-object JSON, and the shared bundle fixture. Each failure case
 * replaces the first occurrence of one fragment, so it changes exactly one spot of the good input.
 */
#include "firmware/build_fingerprint.h"

#include <gtest/gtest.h>

#include "firmware/testing/bundle_fixture.h"

namespace fg {
namespace {

// Both are 64 hex digits, so they pass the hash check; kEffs also supplies the "ffff" fragment
// that the sha256 cases rewrite.
const std::string kOnes(64, '1');
const std::string kEffs(64, 'f');

// Modules and files out of order, snippets in the order that counts.
std::string Inputs(const std::string& modules = R"([{"name":"b","commit":"1111"},{"name":"a","commit":"2222"}])",
                   const std::string& snippets = R"(["s2","s1"])") {
  // Modules are listed as b then a and files as z.keymap then a/b.conf, so sorting visibly
  // reorders both. "id 1" has a space, which is allowed because it is the last field of its line.
  return R"({"fingerprint_version":1,"modules":)" + modules + R"(,"board":"brd","shield":"sh_left",)" +
         R"("keymap":"config/x.keymap","snippets":)" + snippets + R"(,"cmake_args":["-DX=1"],)" +
         R"("tool":{"version":"1.0","files_sha256":"tf"},"toolchain":{"zmk_commit":"zc",)" +
         R"("upstream_dockerfile_sha256":"up","pinned_dockerfile_sha256":"pin","base_image_digest":"sha256:x",)" +
         R"("platform":"linux/amd64","podman_image_id":"id 1"},"files":[{"path":"z.keymap","sha256":")" + kEffs +
         R"("},{"path":"a/b.conf","sha256":")" + kOnes + R"("}]})";
}

TEST(ComputeBuildFingerprint, BuildsTheCanonicalTextAndItsHash) {
  const FingerprintResult r = ComputeBuildFingerprint(Inputs());
  ASSERT_TRUE(r.ok) << r.error;
  // Modules and files come out sorted, snippets stay s2 then s1, and the toolchain lines follow
  // the constant list rather than the JSON order.
  EXPECT_EQ(r.text,
            "fingrail-fingerprint 1\n"
            "module a 2222\n"
            "module b 1111\n"
            "board brd\n"
            "shield sh_left\n"
            "snippet s2\n"
            "snippet s1\n"
            "keymap config/x.keymap\n"
            "cmake_arg -DX=1\n"
            "tool 1.0 tf\n"
            "toolchain zmk_commit zc\n"
            "toolchain upstream_dockerfile_sha256 up\n"
            "toolchain pinned_dockerfile_sha256 pin\n"
            "toolchain base_image_digest sha256:x\n"
            "toolchain platform linux/amd64\n"
            "toolchain podman_image_id id 1\n"
            "file a/b.conf " + kOnes + "\n"
            "file z.keymap " + kEffs + "\n");
  // The pinned hash makes any change to the line format show up here.
  EXPECT_EQ(r.fingerprint, "790b8b60c5c0cc44c3c58f6dc62ba6bf3490645139aab54298cfaddb323d5858");
  EXPECT_EQ(r.error, "");
}

TEST(ComputeBuildFingerprint, OnlyOrderThatMattersChangesIt) {
  const FingerprintResult base = ComputeBuildFingerprint(Inputs());
  const FingerprintResult modules_swapped =
      ComputeBuildFingerprint(Inputs(R"([{"name":"a","commit":"2222"},{"name":"b","commit":"1111"}])"));
  const FingerprintResult snippets_swapped =
      ComputeBuildFingerprint(Inputs(R"([{"name":"b","commit":"1111"},{"name":"a","commit":"2222"}])", R"(["s1","s2"])"));
  ASSERT_TRUE(modules_swapped.ok && snippets_swapped.ok);
  EXPECT_EQ(modules_swapped.text, base.text);
  EXPECT_EQ(modules_swapped.fingerprint, base.fingerprint);
  EXPECT_NE(snippets_swapped.text, base.text);
  EXPECT_NE(snippets_swapped.fingerprint, base.fingerprint);
  // Without "keymap" and "fingerprint_version" the rest still makes a fingerprint.
  std::string bare = Inputs();
  // Each erase relies on its fragment being present exactly as written, trailing comma included,
  // so the JSON stays valid once it is removed.
  for (const std::string_view piece : {R"("keymap":"config/x.keymap",)", R"("fingerprint_version":1,)"}) {
    bare.erase(bare.find(piece), piece.size());
  }
  const FingerprintResult without = ComputeBuildFingerprint(bare);
  ASSERT_TRUE(without.ok) << without.error << bare;
  EXPECT_EQ(without.text.find("keymap config"), std::string::npos);
}

TEST(ComputeBuildFingerprint, ReportsThePathOfTheFirstBadInput) {
  struct Case {
    std::string from, to, error;
  };
  // Some cases are reached by other checks first. Renaming b to a is caught as a duplicate at
  // modules[1]; replacing "files":[ with "files":7,"x":[ fails as the unknown member "x", because
  // top-level members are checked before the type of files; and a second "board" is refused by the
  // top-level duplicate check.
  const Case cases[] = {
      {R"("name":"b")", R"("name":"b c")", "modules[0].name"},
      {R"("name":"b")", R"("name":"a")", "modules[1].name"},
      {R"("commit":"1111")", R"("commit":"")", "modules[0].commit"},
      {R"("commit":"1111")", R"("commit":"1111","x":1)", "modules[0].x"},
      {R"("modules":[)", R"("modules":{"a":[)", "(json)"},
      {R"("path":"z.keymap")", R"("path":"../z.keymap")", "files[0].path"},
      {R"("path":"z.keymap")", R"("path":"/z.keymap")", "files[0].path"},
      {R"("path":"z.keymap")", R"("path":"C:z.keymap")", "files[0].path"},
      {R"("path":"z.keymap")", R"("path":"a\\z.keymap")", "files[0].path"},
      {R"("path":"z.keymap")", R"("path":"a//z.keymap")", "files[0].path"},
      {R"("path":"z.keymap")", R"("path":"a/./z.keymap")", "files[0].path"},
      {R"("path":"z.keymap")", R"("path":"z.keymap/")", "files[0].path"},
      {R"("path":"z.keymap")", R"("path":"a/b.conf")", "files[1].path"},
      {R"("sha256":"ffff)", R"("sha256":"Ffff)", "files[0].sha256"},
      {R"("sha256":"ffff)", R"("sha256":"fff)", "files[0].sha256"},
      {R"("files":[)", R"("files":7,"x":[)", "x"},
      {R"("files":[)", R"("files":{"a":[)", "(json)"},
      {R"("fingerprint_version":1)", R"("fingerprint_version":1.0)", "fingerprint_version"},
      {R"("fingerprint_version":1)", R"("fingerprint_version":2)", "fingerprint_version"},
      {R"("fingerprint_version":1)", R"("board":"again")", "board"},
      {R"("board":"brd")", R"("board":"br\nd")", "board"},
      {R"("board":"brd")", R"("board":"br\u0000d")", "board"},
      {R"("board":"brd")", R"("board":"")", "board"},
      {R"("shield":"sh_left")", R"("shield":3)", "shield"},
      {R"("keymap":"config/x.keymap")", R"("keymap":"config/../x.keymap")", "keymap"},
      {R"(["s2","s1"])", R"(["s2",""])", "snippets[1]"},
      {R"(["-DX=1"])", R"("-DX=1")", "cmake_args"},
      {R"("version":"1.0")", R"("version":"1 0")", "tool.version"},
      {R"("version":"1.0")", R"("version":"1.0","desktop":"x")", "tool.desktop"},
      {R"("files_sha256":"tf")", R"("files_sha256":"tf\r")", "tool.files_sha256"},
      {R"("platform":"linux/amd64",)", "", "toolchain.platform"},
      {R"("podman_image_id":"id 1")", R"("podman_image_id":"id 1","repo_digest":"d")", "toolchain.repo_digest"},
  };
  for (const Case& c : cases) {
    std::string inputs = Inputs();
    const size_t at = inputs.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    inputs.replace(at, c.from.size(), c.to);
    const FingerprintResult r = ComputeBuildFingerprint(inputs);
    EXPECT_FALSE(r.ok) << inputs;
    EXPECT_EQ(r.error, c.error) << inputs;
    // No failing case may leave a fingerprint behind.
    EXPECT_EQ(r.fingerprint, "") << inputs;
  }
}

TEST(ComputeBuildFingerprint, TextThatIsNoInputObjectIsJsonError) {
  // "[]" and "\"x\"" parse as JSON but are not objects, so they fail in BuildText rather than in
  // the parser; the others fail to parse at all.
  const std::string_view texts[] = {"", "{", "[]", "\"x\"", "{\"board\":\"a\",}", "\xEF\xBB\xBF{}", "{} {}"};
  for (const std::string_view text : texts) EXPECT_EQ(ComputeBuildFingerprint(text).error, "(json)") << text;
  // Missing members are reported at their own names.
  EXPECT_EQ(ComputeBuildFingerprint("{}").error, "modules");
}

TEST(ComputeBuildFingerprint, AMemberWithoutANameStillGivesAnErrorPath) {
  // Found by fuzzing: the error path came out empty, which reads as "no error".
  const FingerprintResult top = ComputeBuildFingerprint(
      R"({"modules":[],"board":"b","shield":"s","snippets":[],"cmake_args":[],"":[]})");
  EXPECT_FALSE(top.ok);
  // The empty key is quoted in the path, so the error text is never empty.
  EXPECT_EQ(top.error, "\"\"");
  std::string nested = Inputs();
  // 15 is the length of "version":"1.0", which is the fragment being replaced.
  nested.replace(nested.find(R"("version":"1.0")"), 15, R"("":"1.0")");
  EXPECT_EQ(ComputeBuildFingerprint(nested).error, "tool.\"\"");
}

TEST(ComputeBuildFingerprint, TheFixtureInputsAreGood) {
  const FingerprintResult r = ComputeBuildFingerprint(fg::testing::FingerprintInputs("ostraval_left"));
  EXPECT_TRUE(r.ok) << r.error;
}

}  // namespace
}  // namespace fg
