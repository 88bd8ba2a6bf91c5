// MobileServices stand-in: records what the game asks of the services layer.
#include "mobile/mobile_services.h"

namespace pj {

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
    sounds_[soundsPlayed_ % kKeep] = name;
    ++soundsPlayed_;
    if (sfxPlayer) sfxPlayer(name);
}

std::vector<std::string> MobileServices::PlayedSounds() const {
    std::vector<std::string> out;
    size_t first = soundsPlayed_ > kKeep ? soundsPlayed_ - kKeep : 0;
    for (size_t i = first; i < soundsPlayed_; ++i) out.push_back(sounds_[i % kKeep]);
    return out;
}

void MobileServices::EngineEvent(const std::string& name, const EventParams* params) {
    Keep(engineEvents_, RecordedEvent{name, params ? *params : EventParams{}, params != nullptr}, kKeep);
}

void MobileServices::CloudEvent(const std::string& name, const EventParams& params) {
    Keep(cloudEvents_, RecordedEvent{name, params, true}, kKeep);
}

void MobileServices::ResetForTests() {
    *this = MobileServices{};
}

} // namespace pj
