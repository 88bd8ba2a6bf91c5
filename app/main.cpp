// pondjump: the desktop game by default; --headless plays one run with the autoplay bot and
// prints its result (machines without a display). See app_options.cpp for every switch.
#include "app/app_options.h"
#include "app/headless_game.h"
#include "scenes/screen_opener.h"
#ifdef PONDJUMP_HAS_DESKTOP
#include "app/desktop_game.h"
#endif

#include <cstdio>
#include <filesystem>

// Parses the switches, makes the folder options absolute, answers the requests that only print
// text, and then hands over to the headless or the desktop run. Input refused here exits with 2
// and a message on stderr, while help and the screen list go to stdout and exit with 0. Past these
// checks, the exit code is that of the run.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    pj::app::AppOptions options = pj::app::ParseOptions(args);
    if (!options.ok) {
        std::fprintf(stderr, "pondjump: %s\n%s", options.error.c_str(), pj::app::Usage());
        return 2;
    }
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    // An empty folder option stands for a default, so it does not count as relative. An unreadable
    // working directory therefore matters only when a relative folder was given.
    auto relative = [](const std::string& f) { return !f.empty() && std::filesystem::path(f).is_relative(); };
    if (ec && (relative(options.dataFolder) || relative(options.assetsFolder))) {
        std::fprintf(stderr, "pondjump: cannot read the working directory (%s); give --data and --assets as absolute paths\n",
                     ec.message().c_str());
        return 2;
    }
    pj::app::ResolveFolders(options, cwd);
    if (options.help) {
        std::fputs(pj::app::Usage(), stdout);
        return 0;
    }
    // "list" is a request, not a screen, so it is handled before the name check.
    if (options.screen == "list") {
        for (const std::string& name : pj::ScreenNames()) std::printf("%s\n", name.c_str());
        return 0;
    }
    if (!options.screen.empty() && !pj::IsScreenName(options.screen)) {
        std::fprintf(stderr, "pondjump: unknown screen '%s' (--screen list shows them)\n", options.screen.c_str());
        return 2;
    }
    if (options.headless) {
        return pj::app::RunHeadless(options);
    }
#ifdef PONDJUMP_HAS_DESKTOP
    return pj::app::RunDesktop(options);
#else
    std::fprintf(stderr, "pondjump: this build has no desktop backend (PONDJUMP_DESKTOP=OFF); use --headless\n");
    return 2;
#endif
}
