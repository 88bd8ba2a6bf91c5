// The desktop run of the app: window, GL renderer, audio mixer, pointer and device services
// around one Engine with the game booted on it, paced at the target frame rate.
// Deliberately no SDL here: everything platform-specific is in platform/desktop.
#pragma once

#include "app/app_options.h"

namespace pj::app {

// Returns the process exit code. With no display at all it says so and suggests --headless.
int RunDesktop(const AppOptions& options);

} // namespace pj::app
