// Provider choice and installation.
#include "services/local/services_setup.h"

#include <memory>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "analytics/analytic_helper.h"
#include "mobile/http_batch_sink.h"
#include "mobile/json_lines_sink.h"
#include "services/local/local_services.h"
#include "mobile/mobile_services.h"

namespace pj {

namespace {
// Turns settings into installed services. ReadServicesSettings fills a config from the prefs,
// ApplyAdsSwitch can override its ad choice, and InstallServices hands the providers to
// MobileServices and the sinks to AnalyticsBackends. This component then drives both from the
// engine's frame loop; the local providers' posted answers depend on that. Installing again
// replaces the providers and sinks but keeps a ticker that is still valid.
class ServicesTicker : public Component {
public:
    void Update() override {
        MobileServices::instance().Tick();
        // Unscaled time, so a paused game does not hold the sinks back.
        AnalyticsBackends::instance().Tick(Time::unscaledTimeAsDouble);
    }
};
} // namespace

// Takes "none" or an outcome name: "fail" both turns the local ads on and makes them fail. Unlike
// the services_ads pref, it does not accept "local". Parsing goes into a local variable, so an
// unknown value returns false with the config unchanged.
bool ApplyAdsSwitch(const std::string& value, ServicesConfig& config) {
    if (value == "none") {
        config.localAds = false;
        return true;
    }
    LocalAdOutcome o;
    if (!ParseLocalAdOutcome(value, o)) return false;
    config.localAds = true;
    config.ads.outcome = o;
    return true;
}

ServicesConfig ReadServicesSettings() {
    ServicesConfig c;
    Prefs& prefs = Prefs::Current();
    const std::string ads = prefs.GetString("services_ads", "local");
    // Only "none" changes the field; any other value leaves the config's default.
    if (ads == "none") c.localAds = false;
    else if (ads != "local") Log::Warn("Pondjump Services: unknown services_ads '" + ads + "'; the local ads are used");
    const std::string outcome = prefs.GetString("services_ad_outcome", "watch");
    // A failed parse leaves the outcome at its default, which is what the warning describes.
    if (!ParseLocalAdOutcome(outcome, c.ads.outcome))
        Log::Warn("Pondjump Services: unknown services_ad_outcome '" + outcome + "'; ads play to the end");
    // Only exactly 1 turns the banner on; 2 counts as off.
    c.ads.banner = prefs.GetInt("services_ad_banner", 0) == 1;
    c.analyticsUrl = prefs.GetString("services_analytics_url", "");
    return c;
}

void InstallServices(const ServicesConfig& config) {
    MobileServices& ms = MobileServices::instance();
    // The service keeps its own copy of the ad settings, so changing the config afterwards does
    // not reach it.
    if (config.localAds) ms.SetAds(std::make_shared<LocalAdService>(config.ads));
    else ms.SetAds(nullptr);
    auto network = std::make_shared<LocalNetworkCheck>();
    network->available = false; // the desktop app sets a probe of the song store
    ms.SetNetwork(network);
    // One object fills both roles, so its `shares` counts native and microblog shares together.
    auto share = std::make_shared<LocalShare>();
    ms.SetShare(share);
    ms.SetMicroblog(share);
    ms.SetSocial(std::make_shared<LocalSocial>());
    ms.SetGames(std::make_shared<LocalGames>());
    ms.SetPush(std::make_shared<LocalPush>());

    AnalyticsBackends& backends = AnalyticsBackends::instance();
    // Without this, a second install would add its sinks beside the old ones and events would be
    // recorded twice.
    backends.RemoveSinks();
    if (config.analyticsFiles) {
        // Each stream gets a file sink of its own, with the stream's name in the file name so the
        // two do not mix.
        for (AnalyticsStream s : {AnalyticsStream::Engine, AnalyticsStream::Cloud}) {
            JsonLinesSink::Options o;
            o.name = std::string("analytics_") + StreamName(s);
            o.maxFileBytes = config.analyticsFileBytes;
            o.keepRotated = config.analyticsKeepRotated;
            backends.AddSink(s, std::make_shared<JsonLinesSink>(o));
        }
    }
    if (!config.analyticsUrl.empty()) {
        HttpBatchSink::Options o;
        o.url = config.analyticsUrl;
        // Unlike the files, both streams share this one sink and so one destination.
        auto http = std::make_shared<HttpBatchSink>(o);
        backends.AddSink(AnalyticsStream::Engine, http);
        backends.AddSink(AnalyticsStream::Cloud, http);
    }
    AnalyticHelper::cloudReady = config.cloudReady;

    // One step per frame for the posted answers and the sinks, on the engine running now; it
    // goes with that engine.
    static Ref<GameObject> ticker;
    // The static reference outlives the call: a repeated install finds the ticker valid and adds
    // no second one, which would tick everything twice a frame. With no engine running, none is
    // made.
    if (Engine::TryCurrent() && !ticker.IsValid()) {
        GameObject* o = GameObject::Create("MobileServicesTicker");
        o->AddComponent<ServicesTicker>();
        DontDestroyOnLoad(o);
        ticker = o;
    }
}

} // namespace pj
