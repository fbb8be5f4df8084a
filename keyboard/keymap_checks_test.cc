// What would stop ZMK's build is reported on the line of the word, and the rest is still read.
#include "keyboard/keymap_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/keymap.h"

namespace fg {
namespace {

using Texts = std::vector<std::string>;

constexpr char kBrokenForZmk[] = R"(#include <behaviors.dtsi>
/ {
    behaviors {
        hm: home_row {
            compatible = "zmk,behavior-hold-tap";
            #binding-cells = <2>;
            bindings = <&kp>, <&kp>;
        };
        td: dance {
            compatible = "zmk,behavior-tap-dance";
            bindings = <&kp NOPE>, <&mo 9>, <&undefined_thing>;
        };
    };
    macros {
        arrow: arrow {
            compatible = "zmk,behavior-macro";
            bindings = <&macro_tap &kp MINUS &kp GT>;
        };
    };
    keymap {
        compatible = "zmk,keymap";
        base {
            bindings = <&kp A &foo_bar Z &kp FOOBAR
                &kp LS(LC(T) &mo 7 &hm LSHFT QQ
                &lt 2 B &arrow &rgb_ug RGB_TOG &ext_power EP_TOG
                &mo MISSING &kp RSHIFT>;
            sensor-bindings = <&inc_dec_kp C_VOL_UP C_VOL_DN &knob>;
        };
        lower { bindings = <&trans &hm SHIFT X>; };
        raise { };
        adjust { };
    };
    cond {
        compatible = "zmk,conditional-layers";
        tri { if-layers = <1 2>; then-layer = <4>; };
    };
};
)";

TEST(KeymapChecks, WhatStopsZmksBuildIsReportedOnItsLine) {
  const Keymap keymap = ParseKeymap(kBrokenForZmk);
  ASSERT_TRUE(keymap.ok);
  EXPECT_EQ(keymap.diagnostics,
            (Texts{"11 行: 読めないキーコード NOPE",
                   "11 行: 無いレイヤー 9（レイヤーは 0 から 3 まで）",
                   "11 行: 定義の無い behavior &undefined_thing",
                   "23 行: 定義の無い behavior &foo_bar",
                   "23 行: 読めないキーコード FOOBAR",
                   "24 行: 閉じない括弧 LS(LC(T)",
                   "24 行: 無いレイヤー 7（レイヤーは 0 から 3 まで）",
                   "24 行: 読めないキーコード QQ",
                   "26 行: レイヤーの番号が読めない MISSING",
                   "27 行: 定義の無い behavior &knob",
                   "29 行: 読めないキーコード SHIFT",
                   "35 行: 無いレイヤー 4（レイヤーは 0 から 3 まで）"}));
  // Nothing is dropped for it: the keys are read as written.
  ASSERT_EQ(keymap.layers.size(), 4u);
  // Twelve bindings: every one written in base, including the four with findings.
  const std::vector<Binding>& base = keymap.layers[0].bindings;
  ASSERT_EQ(base.size(), 12u);
  EXPECT_EQ(base[1], (Binding{"foo_bar", {"Z"}}));
  EXPECT_EQ(base[3], (Binding{"kp", {"LS(LC(T)"}}));
  EXPECT_EQ(base[4], (Binding{"mo", {"7"}}));
  // The binding keeps the line of its own word (24), not that of the bindings property (23), which
  // is why the diagnostic lands on 24.
  EXPECT_EQ(base[4].line, 24);
}

TEST(KeymapChecks, StandardBehavioursAreKnown) {
  for (const char* name : {"kp", "mt", "lt", "mo", "to", "tog", "sl", "sk", "trans", "none", "caps_word", "key_repeat",
                           "bt", "out", "rgb_ug", "ext_power", "bl", "bootloader", "sys_reset", "studio_unlock",
                           "inc_dec_kp", "macro_press", "macro_param_1to1", "mkp", "kt", "gresc", "soft_off"}) {
    EXPECT_TRUE(IsStandardBehavior(name)) << name;
  }
  // Matching is exact and case-sensitive: prefixes, extensions, "KP" and a user label such as "hm"
  // are not standard.
  for (const char* name : {"", "k", "kpp", "hm", "macro", "KP"}) EXPECT_FALSE(IsStandardBehavior(name)) << name;
}

TEST(KeymapChecks, DiagnosticsAreSortedByLineAndUnnumberedLast) {
  Texts diagnostics = {"12 行: b", "note", "3 行: a", "12 行: c", "100 行: d", "9x 行: e", "2 行: f"};
  SortDiagnosticsByLine(&diagnostics);
  // "9x 行: e" has no readable line number, so it goes last with "note", in the order given.
  EXPECT_EQ(diagnostics, (Texts{"2 行: f", "3 行: a", "12 行: b", "12 行: c", "100 行: d", "note", "9x 行: e"}));
}

// Reading stops at the 32 layers ZMK can hold; later layers do not exist for the checks either.
TEST(KeymapChecks, LayersPastThirtyTwoAreNotRead) {
  std::string text = "/ {\n  keymap {\n    compatible = \"zmk,keymap\";\n";
  for (int i = 0; i < 34; ++i) {
    text += "    l" + std::to_string(i) + " { bindings = <&mo " + std::to_string((i + 1) % 34) + ">; };\n";
  }
  text += "  };\n};\n";
  const Keymap keymap = ParseKeymap(text);
  ASSERT_TRUE(keymap.ok);
  // Reading stopped after l31, so exactly kMaxLayers layers remain.
  ASSERT_EQ(keymap.layers.size(), kMaxLayers);
  EXPECT_EQ(keymap.layers.back().name, "l31");
  EXPECT_EQ(keymap.diagnostics,
            (Texts{"35 行: 無いレイヤー 32（レイヤーは 0 から 31 まで）",
                   "36 行: レイヤーが 32 を超える（ここから先のレイヤーは読まない）"}));
}

}  // namespace
}  // namespace fg
