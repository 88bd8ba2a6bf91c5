// SteadyClock and Application: the platform's clock and the static view of the platform
// services. Without services (none given, or no engine) the strings are empty and OpenURL
// only logs.
#include "engine/platform/clock.h"

#include <chrono>

#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/platform/null_platform.h"
#include "engine/platform/platform_services.h"

namespace pj {

double SteadyClock::Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
PlatformServices& Services() {
    static NullPlatformServices none;
    Engine* e = Engine::TryCurrent();
    return e ? *e->platform().services : none;
}
} // namespace

std::string Application::persistentDataPath() { return Services().DataPath(); }
std::string Application::streamingAssetsPath() { return Services().PackageAssetsPath(); }
std::string Application::deviceModel() { return Services().DeviceModel(); }
std::string Application::country() { return Services().Country(); }
std::string Application::deviceUniqueIdentifier() { return Services().DeviceUniqueIdentifier(); }
void Application::OpenURL(std::string_view url) { Services().OpenURL(url); }

void Application::Quit() {
    if (Engine* e = Engine::TryCurrent()) e->state().quitRequested = true;
}

bool Application::IsQuitRequested() {
    Engine* e = Engine::TryCurrent();
    return e && e->state().quitRequested;
}

} // namespace pj
