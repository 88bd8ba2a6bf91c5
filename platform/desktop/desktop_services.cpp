// DesktopServices: SDL pref path, DMI product name, SDL locale, xdg-open through posix_spawnp.
#include "platform/desktop/desktop_services.h"

#include "engine/log.h"

#include <SDL.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

// Answers the game's questions to the desktop through SDL, the file system and one child process.
// The functions are static and share no state, so each call asks the system afresh. Missing
// information leads to a fallback or an empty string, and refused actions return false with a log
// line. OpenUrl passes every address through IsOpenableUrl before it starts a process.
extern char** environ;

namespace pj::desktop {

std::string DesktopServices::DataFolder() {
    if (char* pref = SDL_GetPrefPath("", "pondjump")) {
        std::string path = pref;
        SDL_free(pref);
        return path;
    }
    // Takes the errors of both calls below, so a failure here does not throw.
    std::error_code ec;
    auto path = std::filesystem::temp_directory_path(ec) / "pondjump";
    std::filesystem::create_directories(path, ec);
    Log::Warn("Services: no user data directory (" + std::string(SDL_GetError()) + "); using " + path.string());
    // SDL's path ends in a separator, so the fallback gets one too and callers can append a file
    // name to either.
    return path.string() + "/";
}

std::string DesktopServices::DeviceModel() {
    std::string product;
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::getline(in, product);
    // Trailing blanks would otherwise end up inside the brackets. If the file cannot be read,
    // product stays empty and the brackets are left out.
    while (!product.empty() && std::isspace(static_cast<unsigned char>(product.back()))) {
        product.pop_back();
    }
    std::string model = std::string(SDL_GetPlatform()) + " PC";
    if (!product.empty()) {
        model += " (" + product + ")";
    }
    return model;
}

std::string DesktopServices::CountryCode() {
    std::string country;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // The list ends at an entry with a null language. Entries without a country are passed
        // over: for "en" followed by "de_AT" the result is "AT".
        for (SDL_Locale* l = locales; l->language != nullptr; ++l) {
            if (l->country != nullptr && l->country[0] != '\0') {
                country = l->country;
                break;
            }
        }
        SDL_free(locales);
    }
    for (char& c : country) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return country;
}

bool DesktopServices::IsOpenableUrl(const std::string& url) {
    // Only addresses a browser or store handles; never a path or something xdg-open would read
    // as an option. Control characters and spaces are refused outright.
    static const char* const kSchemes[] = {"https://", "http://", "market://"};
    bool schemeOk = false;
    for (const char* s : kSchemes) {
        if (url.rfind(s, 0) == 0 && url.size() > std::char_traits<char>::length(s)) {
            schemeOk = true;
        }
    }
    if (!schemeOk || url.size() > 4096) {
        return false;
    }
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass; as signed chars they would be
    // negative and count as control characters.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

bool DesktopServices::OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warn("Services: not opening an address that is not http(s): " + url.substr(0, 80));
        return false;
    }
    std::string program = "xdg-open";
    // posix_spawnp wants non-const argument pointers, hence the named string and the cast. The
    // list must end in null.
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warn("Services: cannot start xdg-open to open " + url);
        return false;
    }
    // Reap the child off the main thread so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    // True means that xdg-open was started, not that a browser showed the page; its exit status is
    // not looked at.
    return true;
}

bool DesktopServices::SetClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warn(std::string("DesktopServices: the clipboard refused the text: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::string DesktopServices::ClipboardText() {
    char* text = SDL_GetClipboardText(); // "" (allocated) when empty or unavailable
    // Copied before SDL's buffer is freed; a null result becomes an empty string.
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

} // namespace pj::desktop
