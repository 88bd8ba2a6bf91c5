// The headless run of the app: the same game on the headless backend with the autoplay bot,
// printing one result line. Deliberately no window, audio or SDL.
#pragma once

#include "app/app_options.h"

namespace pj::app {

// The folder of shipped data: --assets, else the repository's assets folder.
std::string AssetsFolder(const AppOptions& options);
// Prints "Run result: ..." and returns the process exit code (0 when the run played).
int RunHeadless(const AppOptions& options);

} // namespace pj::app
