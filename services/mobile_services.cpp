// MobileServices stand-in: records what the game asks of the services layer.
#include "services/mobile_services.h"

namespace pj {

// Stands in for the mobile services by recording requests in one shared instance. A rewarded ad is
// answered inside the call itself with the preset outcome, or not at all for None, while sounds
// and events go into queues that drop their oldest entry beyond kKeep.
MobileServices& MobileServices::instance() {
    static MobileServices services;
    return services;
}

void MobileServices::ShowRewardAds() {
    ++rewardAdsShown;
    switch (rewardOutcome) {
    case RewardOutcome::Completed: OnRewardedAdCompleted("standin"); break;
    case RewardOutcome::Skipped: OnRewardedAdSkiped("standin"); break;
    case RewardOutcome::Failed: OnRewardedAdFailed("standin"); break;
    case RewardOutcome::None: break;
    }
}

template <class T>
static void Keep(std::deque<T>& list, T item, size_t keep) {
    list.push_back(std::move(item));
    if (list.size() > keep) list.pop_front();
}

void MobileServices::PlaySfx(const std::string& name, bool) {
    Keep(sounds_, name, kKeep);
    if (sfxPlayer) sfxPlayer(name);
}

void MobileServices::EngineEvent(const std::string& name, const EventParams* params) {
    // The last field records whether the caller passed parameters at all, since a null pointer and
    // an empty set would otherwise look the same.
    Keep(engineEvents_, RecordedEvent{name, params ? *params : EventParams{}, params != nullptr}, kKeep);
}

void MobileServices::CloudEvent(const std::string& name, const EventParams& params) {
    Keep(cloudEvents_, RecordedEvent{name, params, true}, kKeep);
}

void MobileServices::ResetForTests() {
    *this = MobileServices{};
}

} // namespace pj
