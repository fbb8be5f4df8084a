#include "firmware/repository_url.h"

namespace fg {
namespace {

bool IsSchemeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

}  // namespace

std::string StripUrlUserInfo(std::string_view url) {
  const size_t scheme_end = url.find("://");
  bool has_scheme = scheme_end != std::string_view::npos && scheme_end > 0;
  for (size_t i = 0; has_scheme && i < scheme_end; ++i) has_scheme = IsSchemeCharacter(url[i]);
  if (has_scheme) {
    const size_t authority = scheme_end + 3;
    size_t authority_end = url.find_first_of("/?#", authority);
    if (authority_end == std::string_view::npos) authority_end = url.size();
    // A password may itself hold '@' when written unencoded: the host follows the last one.
    const size_t at = url.substr(authority, authority_end - authority).rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, authority)) + std::string(url.substr(authority + at + 1));
  }
  // "user:secret@host:path": a secret before the host of an scp-like address. Without a secret
  // ("https:@/host/path", a mistyped address) there is nothing to hide, and the text stays as written.
  const size_t path_start = url.find('/');
  const size_t at = url.substr(0, path_start).rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  const size_t colon = url.substr(0, at).find(':');
  if (colon == std::string_view::npos || colon + 1 == at) return std::string(url);
  // What follows may itself be an address with credentials ("a:b@https://u:p@host/").
  return StripUrlUserInfo(url.substr(at + 1));
}

}  // namespace fg
