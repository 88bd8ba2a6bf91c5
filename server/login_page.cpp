// The sign-in pages; see the header.
#include "server/login_page.h"

namespace pj::server {
namespace {

// Builds the sign-in form and the signed-in page as complete HTML strings, and decides which
// redirect addresses count as loopback. Both pages go through Page, which adds the shared head and
// style sheet. Page escapes the title but inserts the body as it is, so the two builders must pass
// each value they are given through HtmlEscape first. The builders do not call IsLoopbackRedirect;
// checking a redirect is left to their caller.
constexpr const char* kStyle =
    "body{font-family:sans-serif;background:#1d2b53;color:#fff;display:flex;justify-content:center;margin-top:12vh}"
    "main{background:#29366f;padding:2em 2.5em;border-radius:14px;width:min(22em,80vw)}"
    "h1{margin-top:0;font-size:1.6em}label{display:block;margin:.8em 0 .3em}"
    "input{width:100%;box-sizing:border-box;padding:.6em;border-radius:8px;border:0;font-size:1em}"
    "button{margin-top:1.4em;width:100%;padding:.7em;border:0;border-radius:8px;background:#ffcd3c;font-size:1.1em}"
    ".msg{color:#ffb3b3}textarea{width:100%;height:7em;font-size:.8em}";

std::string Page(std::string_view title, const std::string& body) {
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width,initial-scale=1\"><title>" +
           HtmlEscape(title) + "</title><style>" + kStyle + "</style></head><body><main>" + body + "</main></body></html>";
}

} // namespace

// Works in one pass over the input, so the ampersands it writes are not escaped again: a<b&c
// becomes a&lt;b&amp;c. Both quote characters are covered because the result also goes into
// attribute values.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string LoginPageHtml(std::string_view redirectUri, std::string_view message, std::string_view account) {
    std::string body = "<h1>Pondjump sign-in</h1><p>Sign in to keep your scores and see your friends.</p>";
    if (!message.empty()) body += "<p class=\"msg\">" + HtmlEscape(message) + "</p>";
    body += "<form method=\"post\" action=\"/social/login\">"
            "<label for=\"account\">Account</label><input id=\"account\" name=\"account\" autocomplete=\"username\" value=\"" +
            HtmlEscape(account) +
            "\" required>"
            "<label for=\"password\">Password</label><input id=\"password\" name=\"password\" type=\"password\" "
            "autocomplete=\"current-password\" required>";
    // The hidden field carries the redirect target through the form post, so it survives a failed
    // try; with no target the field is left out.
    if (!redirectUri.empty()) body += "<input type=\"hidden\" name=\"redirect_uri\" value=\"" + HtmlEscape(redirectUri) + "\">";
    body += "<button type=\"submit\">Sign in</button></form>";
    return Page("Pondjump sign-in", body);
}

std::string SignedInPageHtml(std::string_view name, std::string_view token) {
    return Page("Signed in", "<h1>Signed in</h1><p>Welcome, " + HtmlEscape(name) +
                                 ". Paste this access token into the game:</p><textarea readonly>" + HtmlEscape(token) +
                                 "</textarea>");
}

// Each prefix ends in the colon before the port, so a longer host name that merely begins with
// localhost does not match. The comparison is case-sensitive.
bool IsLoopbackRedirect(std::string_view uri) {
    for (std::string_view prefix : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"}) {
        if (!uri.starts_with(prefix)) continue;
        std::string_view rest = uri.substr(prefix.size());
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        if (digits == 0 || digits > 5) return false;
        rest.remove_prefix(digits);
        if (!rest.empty() && rest.front() != '/') return false;
        for (char c : rest) {
            const auto u = static_cast<unsigned char>(c);
            // Refuses a fragment, whitespace, control bytes, non-ASCII bytes and characters that
            // could break out of markup. CR and LF fall under the 0x20 test; they would end the
            // line if the address were placed in an HTTP header.
            if (c == '#' || u <= 0x20 || u >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\') return false;
        }
        return true;
    }
    return false;
}

} // namespace pj::server
