/*
 * Checks, through ParseKeymap and a reader over an in-memory map of files, how a keymap's quoted
 * #include lines are found, read and bounded. VirtualFiles serves files from a map and logs each
 * path it is asked for. kKeymapNode opens the nodes, and each test's text closes them. The tests
 * cover path joining, layers and definitions from nested files, the version text that holds
 * included files, and refusals for cycles, depth, size, missing files and unclosed conditionals.
 */
#include "keyboard/keymap_includes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "keyboard/keymap.h"
#include "keyboard/keymap_source.h"

namespace fg {
namespace {

using Texts = std::vector<std::string>;

// A folder of files that exist only here; `reads` counts what the reader was asked for.
struct VirtualFiles {
  std::map<std::string, std::string> texts;
  std::vector<std::string> reads;

  // The reader lambda captures this, so the VirtualFiles must outlive the returned KeymapFiles and
  // every parse that uses it; a path absent from texts reads as missing.
  KeymapFiles At(const std::string& keymap_path) {
    return KeymapFiles{keymap_path, [this](const std::string& path) -> std::optional<std::string> {
                         reads.push_back(path);
                         const auto found = texts.find(path);
                         if (found == texts.end()) return std::nullopt;
                         return found->second;
                       }};
  }
};

constexpr char kKeymapNode[] = "/ {\n  keymap {\n    compatible = \"zmk,keymap\";\n";

TEST(JoinIncludePath, FoldsFoldersAsTheHostWould) {
  const struct {
    const char* folder;
    const char* name;
    char separator;
    const char* joined;
  } cases[] = {
      {"C:\\zmk\\config\\", "os/macos/keymap.dtsi", '\\', "C:\\zmk\\config\\os\\macos\\keymap.dtsi"},
      {"C:\\zmk\\config\\", "../shared/./combos.dtsi", '\\', "C:\\zmk\\shared\\combos.dtsi"},
      {"C:\\zmk\\", "..\\..\\..\\x.h", '\\', "C:\\x.h"},  // no way above the root
      {"\\\\nas\\share\\cfg\\", "x.h", '\\', "\\\\nas\\share\\cfg\\x.h"},
      {"", "../up.h", '/', "../up.h"},  // a relative keymap keeps its way up
      {"a/b/", "../../../up.h", '/', "../up.h"},
      {"/home/u/zmk/", "/etc/keys.h", '/', "/etc/keys.h"},
      {"/home/u/zmk/", "D:\\keys.h", '/', "D:/keys.h"},
      {"/home/u//zmk/", "", '/', "/home/u/zmk"},
  };
  // The joined path uses the separator given, so "D:\keys.h" under '/' comes out "D:/keys.h";
  // repeated separators fold, and an empty name yields the folder without its trailing separator.
  for (const auto& c : cases) {
    EXPECT_EQ(JoinIncludePath(c.folder, c.name, c.separator), c.joined) << c.folder << " + " << c.name;
  }
}

TEST(KeymapIncludes, AKeymapMayLiveInItsIncludedFiles) {
  VirtualFiles files;
  files.texts["C:\\zmk\\config\\os\\macos\\keymap.dtsi"] =
      "#include \"../layers.h\"\n"
      "base { bindings = <&kp A &mo LOWER>; };\n"
      "lower { bindings = <&kp N1 &kp SV_AO>; };\n";
  files.texts["C:\\zmk\\config\\os\\layers.h"] = "#define LOWER 1\n";
  // The keymap's include resolves against C:\zmk\config\, and the nested "../layers.h" against
  // os\macos\, the folder of the file that names it, giving os\layers.h; its LOWER turns &mo LOWER
  // into mo 1.
  const KeymapFiles source = files.At("C:\\zmk\\config\\corne.keymap");
  const Keymap keymap = ParseKeymap(std::string(kKeymapNode) + "#include \"os/macos/keymap.dtsi\"\n  };\n};\n", &source);
  ASSERT_TRUE(keymap.ok);
  ASSERT_EQ(keymap.layers.size(), 2u);
  EXPECT_EQ(keymap.layers[0].bindings, (std::vector<Binding>{{"kp", {"A"}}, {"mo", {"1"}}}));
  // The included file's line, under its name relative to the keymap's folder.
  EXPECT_EQ(keymap.diagnostics, (Texts{"os/macos/keymap.dtsi 3 行: 読めないキーコード SV_AO"}));
  ASSERT_EQ(keymap.included.size(), 2u);
  EXPECT_EQ(keymap.included[0].name, "os/macos/keymap.dtsi");
  EXPECT_EQ(keymap.included[1].name, "os/layers.h");
  EXPECT_EQ(keymap.included[1].text, "#define LOWER 1\n");
}

// A keymap's version is its text and the files it included: a changed included file is a new
// version, and a keymap that includes nothing keeps the hash it always had.
TEST(KeymapIncludes, TheVersionOfAKeymapHoldsItsIncludedFiles) {
  EXPECT_EQ(KeymapWithIncludedFiles("keymap", {}), "keymap");
  IncludedFile file;
  file.name = "os/layers.dtsi";
  file.text = "base { };";
  const std::string first = KeymapWithIncludedFiles("keymap", {file});
  // Each included file follows the keymap's text after a marker line naming it.
  EXPECT_EQ(first, "keymap\n// ---- #include \"os/layers.dtsi\" ----\nbase { };");
  file.text = "base { bindings = <&kp A>; };";
  EXPECT_NE(KeymapHash(KeymapWithIncludedFiles("keymap", {file})), KeymapHash(first));
}

TEST(KeymapIncludes, WithoutFilesAnIncludeIsAHeaderNotRead) {
  const Keymap keymap = ParseKeymap(std::string(kKeymapNode) + "#include \"mine.dtsi\"\n  };\n};\n");
  EXPECT_FALSE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics, (Texts{"4 行: 読めない #include \"mine.dtsi\"", "keymap の節にレイヤーが無い"}));
}

// Each refusal is said where the #include stands, and reading goes on after it.
TEST(KeymapIncludes, CyclesDepthAndSizeAreRefusedWhereTheyStand) {
  VirtualFiles files;
  files.texts["/c/a.h"] = "#include \"b.h\"\n#define A 1\n";
  files.texts["/c/b.h"] = "\n#include \"A.H\"\n";  // the same file in another letter case
  // Headers guard themselves in the two ways the preprocessor knows; neither is a cycle.
  files.texts["/c/guarded.h"] = "#ifndef G\n#define G\n#include \"guarded.h\"\n#endif\n";
  files.texts["/c/once.h"] = "#pragma once\n#define ONCE 1\n#include \"once.h\"\n";
  // d0.h is the first level of nesting, so d7.h sits at the eighth and its include of d8.h is
  // refused.
  for (int i = 0; i < 10; ++i) {
    files.texts["/c/d" + std::to_string(i) + ".h"] = "#include \"d" + std::to_string(i + 1) + ".h\"\n";
  }
  files.texts["/c/big.h"] = std::string(1536 * 1024, '\n');
  const KeymapFiles source = files.At("/c/k.keymap");
  std::string text = "#include \"a.h\"\n#include \"guarded.h\"\n#include \"d0.h\"\n";
  for (int i = 0; i < 3; ++i) text += "#include \"big.h\"\n";
  text += "#include \"once.h\"\n#include \"once.h\"\n";
  text += std::string(kKeymapNode) + "    base { bindings = <&kp A>; };\n  };\n};\n";
  const Keymap keymap = ParseKeymap(text, &source);
  EXPECT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.definitions.front(), (std::pair<std::string, std::string>{"A", "1"}));
  // once.h is included twice from the keymap and once from itself, yet ONCE is defined only once.
  EXPECT_EQ(std::count_if(keymap.definitions.begin(), keymap.definitions.end(),
                          [](const auto& d) { return d.first == "ONCE"; }),
            1);
  EXPECT_EQ(keymap.diagnostics,
            (Texts{"6 行: #include \"big.h\" で、読み込むファイルの合計が 4 MiB を超える（ここから先は読まない）",
                   "b.h 2 行: #include \"A.H\" は読んでいるファイルをまた読む（循環）",
                   "d7.h 1 行: #include \"d8.h\" は入れ子が深すぎる（8 段まで）"}));
}

TEST(KeymapIncludes, AMissingFileIsNamedOnceAndWhatItDefinesIsOneDiagnostic) {
  VirtualFiles files;
  files.texts["/c/lower.dtsi"] = "#include \"keys_sv.h\"\nlower { bindings = <&kp SV_OE &kp SV_AE>; };\n";
  const KeymapFiles source = files.At("/c/k.keymap");
  const Keymap keymap = ParseKeymap("#include \"keys_sv.h\"\n" + std::string(kKeymapNode) +
                                        "    base { bindings = <&kp SV_AO &kp SV_OE>; };\n#include \"lower.dtsi\"\n  };\n};\n",
                                    &source);
  EXPECT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.layers.size(), 2u);
  EXPECT_EQ(keymap.diagnostics,
            (Texts{"1 行: #include \"keys_sv.h\" のファイルが見つからない（読めない）",
                   "5 行: キーコード 3 種を読めない（\"keys_sv.h\" などで定義されているはず）: SV_AO, SV_OE, SV_AE"}));
  // The second include of the missing file asks the reader again, since its folder may differ.
  EXPECT_EQ(files.reads, (Texts{"/c/keys_sv.h", "/c/lower.dtsi", "/c/keys_sv.h"}));
}

TEST(KeymapIncludes, AnIncludedFileClosesItsOwnConditionals) {
  VirtualFiles files;
  files.texts["/c/half.dtsi"] = "#ifdef LEFT\n";
  const KeymapFiles source = files.At("/c/k.keymap");
  // LEFT is defined nowhere, so #ifdef LEFT is read as untrue, and the lexer of half.dtsi reports
  // the block unclosed at its own end rather than letting it hide the keymap's lines, which still
  // give a layer.
  const Keymap keymap = ParseKeymap(
      "#include \"half.dtsi\"\n" + std::string(kKeymapNode) + "    base { bindings = <&kp A>; };\n  };\n};\n", &source);
  EXPECT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics,
            (Texts{"half.dtsi 1 行: 決められない条件 #ifdef LEFT（成り立たないものとして読んだので、違うかもしれない）",
                   "half.dtsi 1 行: 閉じない条件 #ifdef LEFT"}));
}

}  // namespace
}  // namespace fg
