/*
 * Tests the hashing helpers: known digests through both Sha256Hex and the parts form, a long
 * message split at uneven edges, hex encoding, and the rule that only well-formed lower-case
 * digests compare equal.
 */
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fg {
namespace {

// A failed hash becomes "<failed>", which never equals a 64-digit expected value, so a failure
// shows up as a mismatch.
std::string HashOf(std::span<const std::string_view> parts) {
  const std::optional<Sha256Digest> digest = Sha256(parts);
  return digest ? Hex(*digest) : "<failed>";
}

TEST(Sha256, MatchesTheFipsVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
  };
  // Each message is hashed both as one byte string and as a one-element span, so both entry points
  // are checked against the same digest.
  for (const Case& c : cases) {
    EXPECT_EQ(Sha256Hex(c.message), std::optional<std::string>(c.digest)) << c.message;
    const std::string_view whole[] = {c.message};
    EXPECT_EQ(HashOf(whole), c.digest);
  }
}

TEST(Sha256, PartsAreHashedAsOneMessage) {
  // One million "a" in uneven parts, so that part edges fall inside and across 64-byte blocks.
  const std::string a(1'000'000, 'a');
  const std::string_view all(a);
  // The part lengths are 1, 63, 0, 333333 and the remaining 666603. The first two end exactly on
  // the 64-byte block edge, the empty part exercises skipping, and 333397 falls 21 bytes into a
  // block.
  const std::vector<std::string_view> parts = {all.substr(0, 1), all.substr(1, 63), all.substr(64, 0),
                                               all.substr(64, 333'333), all.substr(333'397)};
  EXPECT_EQ(HashOf(parts), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // No parts at all is the empty message.
  EXPECT_EQ(HashOf({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Hex, WritesTwoLowerCaseDigitsPerByte) {
  // The explicit length 3 keeps the leading zero byte inside the view.
  EXPECT_EQ(Hex(std::string_view("\x00\xab\xff", 3)), "00abff");
  const uint8_t bytes[] = {0x12, 0x9C};
  EXPECT_EQ(Hex(bytes), "129c");
  EXPECT_EQ(Hex(std::string_view()), "");
}

TEST(Sha256Hex, OnlyRealDigestsCompareEqual) {
  const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_TRUE(IsSha256Hex(digest));
  EXPECT_TRUE(SameSha256Hex(digest, digest));
  std::string upper = digest;
  upper[0] = 'B';
  // What a failed hash leaves behind, and anything else that is not 64 lower-case hex digits,
  // never matches, not even itself.
  for (const std::string& bad : {std::string(), upper, digest.substr(1), digest + "0", std::string(64, 'g')}) {
    EXPECT_FALSE(IsSha256Hex(bad)) << bad;
    EXPECT_FALSE(SameSha256Hex(bad, bad)) << bad;
  }
  // An all-zero text is well formed, so this fails on the comparison and not on validation.
  EXPECT_FALSE(SameSha256Hex(digest, std::string(64, '0')));
}

}  // namespace
}  // namespace fg
