// DesktopServices: what the game asks of a device on a desktop: the app's data folder under
// the user's data directory, a device model, the country from the locale, and opening an
// address in the browser (xdg-open, the address passed as an argument, never through a shell),
// and the clipboard.
// Deliberately no caching of the locale: it is read when asked.
#pragma once

#include <string>

namespace pj::desktop {

class DesktopServices {
public:
    // "<XDG data home>/pondjump/" (created); falls back to a folder under the temp dir.
    static std::string DataFolder();
    // e.g. "Linux PC (ThinkPad X1)"; never empty.
    static std::string DeviceModel();
    // Two-letter region from the preferred locale ("US" from en_US.UTF-8); "" when unknown.
    static std::string CountryCode();
    // Opens http(s) and app-store style addresses; false (with a log line) for anything else.
    static bool OpenUrl(const std::string& url);
    // The rule OpenUrl applies, for tests.
    static bool IsOpenableUrl(const std::string& url);
    // The system clipboard (SDL's; needs SDL's video to be up): true when it took the text.
    static bool SetClipboardText(const std::string& text);
    static std::string ClipboardText();
};

} // namespace pj::desktop
