// Choosing the providers of the mobile-services layer at start: the ad network (our local one,
// or none at all), how the local one behaves, and the analytics sinks (JSON lines files in the
// data folder, an HTTP collector). The choice comes from the settings store, overridden by the
// command line for this run. Deliberately no screens: the boot wires those to the ads.
#pragma once

#include <cstddef>
#include <string>

#include "services/local/local_ad_service.h"

namespace pj {

struct ServicesConfig {
    bool localAds = true; // false: no ad network (nothing is ever ready)
    LocalAdSettings ads;
    bool analyticsFiles = true; // analytics_engine.jsonl / analytics_cloud.jsonl in the data folder
    std::size_t analyticsFileBytes = 256 * 1024;
    int analyticsKeepRotated = 3;
    std::string analyticsUrl; // HTTP batch collector; empty: none
    bool cloudReady = true; // the local cloud back end is up at once
};

// What the settings store says ("services_ads" = "local" / "none", "services_ad_outcome" =
// watch / close / fail / unavailable / silent, "services_ad_banner" = 1, "services_analytics_url").
// Unknown values keep the default and are logged.
ServicesConfig ReadServicesSettings();
// The ads switch of the command line: an outcome name, or "none" for no network.
bool ApplyAdsSwitch(const std::string& value, ServicesConfig& config);
// Installs the providers and sinks, and the per-frame step of both on the running engine.
void InstallServices(const ServicesConfig& config);

} // namespace pj
