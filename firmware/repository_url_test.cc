#include "firmware/repository_url.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TEST(StripUrlUserInfo, RemovesCredentialsAndNothingElse) {
  struct Case {
    const char* url;
    const char* expected;
  };
  const Case cases[] = {
      {"https://user:ghp_token@github.com/owner/zmk-ostraval", "https://github.com/owner/zmk-ostraval"},
      {"https://ghp_token@github.com/owner/zmk-ostraval.git", "https://github.com/owner/zmk-ostraval.git"},
      {"HTTPS://u:p@Example.org", "HTTPS://Example.org"},
      {"https://u:p@ss@host/x", "https://host/x"},
      {"ssh://git@host:22/x", "ssh://host:22/x"},
      {"https://github.com/owner/zmk-ostraval", "https://github.com/owner/zmk-ostraval"},
      {"https://host/path@not-a-user", "https://host/path@not-a-user"},
      {"https://host?q=a@b", "https://host?q=a@b"},
      {"git@github.com:owner/zmk-ostraval.git", "git@github.com:owner/zmk-ostraval.git"},
      {"user:token@github.com:owner/repo.git", "github.com:owner/repo.git"},
      {"owner/zmk-ostraval", "owner/zmk-ostraval"},
      {"://u:p@host", "://u:p@host"},
      // Empty user information: the same address without the stray '@'; a mistyped address with no
      // secret in it stays as it was written.
      {"https://@host/x", "https://host/x"},
      {"https:@/example.invalid/ostraval-zmk", "https:@/example.invalid/ostraval-zmk"},
      {"user:@host:repo.git", "user:@host:repo.git"},
      {"https:token@/host/x", "/host/x"},
      {"a:b@https://u:p@host/x", "https://host/x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripUrlUserInfo(c.url), c.expected) << c.url;
    EXPECT_EQ(StripUrlUserInfo(c.expected), c.expected) << c.url;
  }
}

}  // namespace
}  // namespace fg
