// Account pictures: a generated PNG per social id (a mirrored 5x5 pattern in a colour taken from
// the id's hash), 200 px for "large" and 100 px for "normal". Deliberately no uploads.
#pragma once

#include <string>
#include <string_view>

namespace pj::server {

std::string AccountPicturePng(std::string_view socialId, int size);

} // namespace pj::server
