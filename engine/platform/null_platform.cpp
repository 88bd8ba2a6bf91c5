// The do-nothing platform parts (see null_platform.h).
#include "engine/platform/null_platform.h"

#include <string>

#include "engine/log.h"
#include "engine/time.h"

namespace pj {

double EngineTimeClock::Now() const { return Time::unscaledTimeAsDouble; }

void NullPlatformServices::OpenURL(std::string_view url) {
    Log::Warn("Application.OpenURL without platform services: " + std::string(url));
}

} // namespace pj
