// Repository addresses as a build records them. A clone address may carry credentials
// ("https://user:token@host/..."); they must never be stored or shown.
#ifndef FINGRAIL_FIRMWARE_REPOSITORY_URL_H_
#define FINGRAIL_FIRMWARE_REPOSITORY_URL_H_

#include <string>
#include <string_view>

namespace fg {

// The address without its user information: everything up to the last '@' of the authority of a
// "scheme://" address, or of a "user:secret@host:path" address with a secret. Anything else is
// returned as it is ("git@host:path" names a user, not a secret). Stripping twice changes nothing.
std::string StripUrlUserInfo(std::string_view url);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_REPOSITORY_URL_H_
