// SteadyClock and Application: the platform's clock and the static view of the platform
// services. Without services the strings are empty and OpenURL only logs.
#include "engine/platform/clock.h"

#include <chrono>

#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/log.h"
#include "engine/platform/platform_services.h"

namespace pj {

double SteadyClock::Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
PlatformServices* Services() {
    Engine* e = Engine::TryCurrent();
    return e ? e->platform().services : nullptr;
}
} // namespace

std::string Application::persistentDataPath() { return Services() ? Services()->DataPath() : std::string(); }
std::string Application::streamingAssetsPath() { return Services() ? Services()->PackageAssetsPath() : std::string(); }
std::string Application::deviceModel() { return Services() ? Services()->DeviceModel() : std::string(); }
std::string Application::country() { return Services() ? Services()->Country() : std::string(); }
std::string Application::deviceUniqueIdentifier() { return Services() ? Services()->DeviceUniqueIdentifier() : std::string(); }

void Application::OpenURL(std::string_view url) {
    if (auto* s = Services())
        s->OpenURL(url);
    else
        Log::Warn("Application.OpenURL without platform services: " + std::string(url));
}

void Application::Quit() {
    if (Engine* e = Engine::TryCurrent()) e->state().quitRequested = true;
}

bool Application::quitRequested() {
    Engine* e = Engine::TryCurrent();
    return e && e->state().quitRequested;
}

} // namespace pj
