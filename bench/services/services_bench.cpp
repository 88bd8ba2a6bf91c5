// What a logged analytics event costs the frame it is sent in (engine and cloud back ends,
// with and without the JSON lines files), and what a whole rewarded video costs through the
// ads layer on the headless backend.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "model/song_item_model.h"
#include "engine/file_system.h"
#include "engine/prefs.h"
#include "platform/headless/headless_backend.h"
#include "services/ads_manager.h"
#include "analytics/analytic_helper.h"
#include "mobile/json_lines_sink.h"
#include "services/local/local_ad_service.h"
#include "mobile/mobile_services.h"

namespace {

using namespace pj;

// Runs once with files = 0 and once with files = 1; the difference between the two is the cost of
// the JSON lines sinks.
void LogOneEvent(benchmark::State& state) {
    const bool files = state.range(0) != 0;
    const std::string dir = (std::filesystem::temp_directory_path() / "pj-bench-analytics").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The data path is process-wide, so the old one is kept and put back at the end for whatever
    // benchmark runs next.
    const std::string before = FileSystem::PersistentDataPath();
    FileSystem::SetPersistentDataPath(dir);
    MobileServices::instance().ResetForTests();
    // One sink for each stream, with its name built from StreamName, so the two streams do not
    // share a name.
    if (files)
        for (AnalyticsStream s : {AnalyticsStream::Engine, AnalyticsStream::Cloud})
            AnalyticsBackends::instance().AddSink(
                s, std::make_shared<JsonLinesSink>(JsonLinesSink::Options{std::string("analytics_") + StreamName(s)}));
    AnalyticHelper::cloudReady = true;
    // Built once outside the loop, so the timing covers LogEvent and not the making of the
    // parameters.
    const EventParams p{{"song_id", "fur_elise.mp3"}, {"item_name", "Fur Elise"}, {"song_unlock", "OPEN"}, {"song_time", "31.5"}};
    for (auto _ : state) AnalyticHelper::LogEvent("song_end", &p);
    state.SetItemsProcessed(state.iterations());
    MobileServices::instance().ResetForTests();
    AnalyticHelper::ResetForTests();
    FileSystem::SetPersistentDataPath(before);
    std::filesystem::remove_all(dir);
}
BENCHMARK(LogOneEvent)->Arg(0)->Arg(1)->ArgNames({"files"});

// One iteration runs from the request for a video until the ads manager is idle again, plus one
// frame for clean-up.
void RewardedVideoRoundTrip(benchmark::State& state) {
    MobileServices::instance().ResetForTests();
    HeadlessBackend hb;
    LocalAdSettings s;
    s.rewardedSeconds = 0.1f;
    s.autoCloseSeconds = 0;
    MobileServices::instance().SetAds(std::make_shared<LocalAdService>(s));
    GameObject* o = GameObject::Create("AdsManager");
    AdsManager* ads = o->AddComponent<AdsManager>();
    int paid = 0;
    // The handler holds a reference to the local paid, so the route has to be removed before this
    // function returns.
    const uint32_t route = AdsManager::AddRewardRoute(VIDEOREWARD::X2DIAMOND, AdsManager::RewardRank::Screen, [&](Transform*) {
        ++paid;
        return true;
    });
    for (auto _ : state) {
        ads->ShowRewardAds(VIDEOREWARD::X2DIAMOND, nullptr, false);
        while (ads->IsBusy()) hb.Step();
        hb.Step(); // the panel's objects go at the end of a frame
    }
    AdsManager::RemoveRewardRoute(route);
    // Checks the total: 100 iterations must give paid = 100, so a video left unpaid or a reward
    // given twice turns the result into an error.
    if (paid != static_cast<int>(state.iterations())) state.SkipWithError("a video was not paid exactly once");
    MobileServices::instance().ResetForTests();
}
BENCHMARK(RewardedVideoRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
