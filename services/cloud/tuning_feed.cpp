// TuningFeed: staging of track-shaping values until the next run; see the header.
#include "services/cloud/tuning_feed.h"

#include "tuning/remote_config.h"

namespace pj {

const std::set<std::string, std::less<>>& TuningFeed::TrackKeys() {
    // Everything the track builder, the ball's hops and the music clock read while a run is
    // under way. Finger and camera feel, prices and gifts are left out on purpose.
    static const std::set<std::string, std::less<>> keys = {
        "BallSpeed",
        "JumpHeight",
        "Block_MaxDistance",
        "Block_Span",
        "FixLatency_Superpowered",
        "UpSpeedMax",
        "Block_DeltaSize",
        "Block_PerfectSize",
        "Block_MaxSize",
        "Block_MinSize",
        "Block_Sag",
        "Block_MovingTime",
        "Block_Total",
        "UpSpeedFromScore",
        "Block_EndlessMovingOnly",
        "Block_PerfectTrigger",
        "Block_BadTrigger",
        "DiamondsRate",
        "Distance_Interval",
        "Distance_MinMax1",
        "Distance_MinMax2",
        "Distance_MinMax3",
        "Distance_MinMax4",
    };
    return keys;
}

TuningFeed::TuningFeed(Sink sink, std::set<std::string, std::less<>> trackKeys)
    : sink_(std::move(sink)), trackKeys_(std::move(trackKeys)) {}

TuningFeed::Values TuningFeed::Live(const Values& next) const {
    Values live;
    for (const auto& [key, value] : next)
        if (!trackKeys_.contains(key)) live.emplace(key, value);
    // A track key keeps its applied value, or stays absent (the store then keeps its own).
    for (const auto& [key, value] : applied_)
        if (trackKeys_.contains(key)) live.emplace(key, value);
    return live;
}

void TuningFeed::Receive(const Values& next) {
    latest_ = next;
    Values live = Live(next);
    staged_ = live != next;
    if (live == applied_) return;
    applied_ = std::move(live);
    sink_(applied_);
}

void TuningFeed::ApplyStaged() {
    if (!staged_) return;
    staged_ = false;
    applied_ = latest_;
    sink_(applied_);
}

void ApplyToRemoteConfig(const TuningFeed::Values& values) { RemoteConfig::instance().SetValues(values); }

} // namespace pj
