// The identity provider's HTML pages: the sign-in form and the page after a sign-in without a
// game to hand the token to. Deliberately plain: no scripts, no outside resources.
#pragma once

#include <string>
#include <string_view>

namespace pj::server {

std::string HtmlEscape(std::string_view text);
// `account` refills the form after a failed try.
std::string LoginPageHtml(std::string_view redirectUri, std::string_view message, std::string_view account = {});
std::string SignedInPageHtml(std::string_view name, std::string_view token);
// A redirect target the token may be sent to: http on a loopback address with a port, where a
// game on this device listens. Anything else could hand the token to a stranger.
bool IsLoopbackRedirect(std::string_view uri);

} // namespace pj::server
