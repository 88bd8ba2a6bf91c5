// pondjump: the desktop game by default; --headless plays one run with the autoplay bot and
// prints its result (machines without a display). See app_options.cpp for every switch.
#include "app/app_options.h"
#include "app/headless_game.h"
#ifdef PONDJUMP_HAS_DESKTOP
#include "app/desktop_game.h"
#endif

#include <cstdio>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const pj::app::AppOptions options = pj::app::ParseOptions(args);
    if (!options.ok) {
        std::fprintf(stderr, "pondjump: %s\n%s", options.error.c_str(), pj::app::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(pj::app::Usage(), stdout);
        return 0;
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
