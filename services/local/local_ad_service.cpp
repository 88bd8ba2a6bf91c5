// LocalAdService: panels, outcomes and the banner strip.
#include "services/local/local_ad_service.h"

#include "data/localization_manager.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "services/local/panel_ui.h"

namespace pj {

// Plays the ad network's part with one full-screen AdPanel at a time and a banner strip that is
// kept for reuse. Both show methods go through Open, which refuses or builds the panel; they then
// attach callbacks that turn the panel's Result into the service's events. OnFullScreen goes true
// when an ad opens and false before its outcome is told. The callbacks capture this service, so
// the destructor clears them before it destroys a panel that is still up.
LocalAdService::~LocalAdService() {
    if (AdPanel* p = panel_.Get()) {
        p->onFinish = nullptr;
        p->onEnded = nullptr;
        p->onClicked = nullptr;
        p->gameObject()->SetActive(false);
        Destroy(p->gameObject());
    }
    if (GameObject* b = banner_.Get()) {
        b->SetActive(false);
        Destroy(b);
    }
}

// Reads the front before removing it. With Fail and Close queued over a Watch setting, successive
// ads get Fail, Close, Watch, Watch.
LocalAdOutcome LocalAdService::TakeOutcome() {
    LocalAdOutcome o = NextOutcome();
    if (!queued_.empty()) queued_.pop_front();
    return o;
}

// A panel in Finished no longer counts, even while its reference is still valid.
bool LocalAdService::IsShowing() const { return panel_.IsValid() && panel_.Get()->phase != AdPanel::Phase::Finished; }

// NextOutcome only peeks, so asking repeatedly does not use up a queued outcome.
bool LocalAdService::IsRewardAdsReady() const {
    return !IsShowing() && NextOutcome() != LocalAdOutcome::Unavailable && Engine::TryCurrent();
}

// Both kinds share one panel slot and one outcome queue, so the answer is the same.
bool LocalAdService::IsInterstitialAdsReady() const { return IsRewardAdsReady(); }

AdPanel* LocalAdService::Open(AdKind kind) {
    // Refuses before TakeOutcome, so a refused call leaves the queued outcome for the next ad.
    if (IsShowing() || !Engine::TryCurrent()) return nullptr;
    AdPanel* p = AdPanel::Build(kind, settings.network);
    // The timings are copied here, so later changes to them in settings affect only later ads.
    // loadSeconds is not among them and keeps the panel's default.
    p->outcome = TakeOutcome();
    p->seconds = kind == AdKind::Rewarded ? settings.rewardedSeconds : settings.interstitialSeconds;
    p->closeEarlyAfter = settings.closeEarlyAfter;
    p->autoCloseSeconds = settings.autoCloseSeconds;
    panel_ = p;
    // Raised after panel_ is set, so listeners already see IsShowing as true.
    OnFullScreen.Invoke(true);
    return p;
}

void LocalAdService::ShowRewardAds() {
    AdPanel* p = Open(AdKind::Rewarded);
    if (!p) {
        // Asked while another ad is up: refused without an outcome, which would be taken for
        // the outcome of the ad on screen.
        Log::Warn("Pondjump LocalAdService.ShowRewardAds: an ad is already showing; this one is refused");
        return;
    }
    ++shownRewarded;
    p->onEnded = [this] { OnRewardedAdEnded.Invoke(); };
    p->onClicked = [this] { OnRewardedAdClicked.Invoke(); };
    p->onFinish = [this](AdPanel::Result r) {
        // Cleared before the events, not after: a handler may open the next ad, and a later reset
        // would drop that new panel.
        panel_.Reset();
        // The game comes back first, then hears how the video ended.
        OnFullScreen.Invoke(false);
        switch (r) {
            case AdPanel::Result::Completed: OnRewardedAdCompleted.Invoke(settings.network); break;
            case AdPanel::Result::Failed: OnRewardedAdFailed.Invoke(settings.network); break;
            case AdPanel::Result::Skipped:
            // A rewarded panel reports leaving early as Skipped; Closed comes from interstitials
            // and is listed to cover the enum.
            case AdPanel::Result::Closed: OnRewardedAdSkiped.Invoke(settings.network); break;
        }
    };
}

void LocalAdService::ShowInterstitialAds() {
    AdPanel* p = Open(AdKind::Interstitial);
    if (!p) return;
    ++shownInterstitials;
    p->onClicked = [this] { OnInterstitialClicked.Invoke(); };
    p->onFinish = [this](AdPanel::Result r) {
        panel_.Reset();
        OnFullScreen.Invoke(false);
        // A failed load raises neither Closed nor Ready. Leaving early and watching to the end
        // both count as Closed.
        if (r == AdPanel::Result::Failed) {
            OnInterstitialLoadFailed.Invoke("no fill");
            return;
        }
        OnInterstitialClosed.Invoke();
        OnInterstitialReady.Invoke(); // the next one is loaded
    };
}

// Ends an ad without any outcome event, which also frees the screen from one that never answers.
// OnFullScreen(false) still follows, to pair with the true from Open; with no panel held, nothing
// is raised.
void LocalAdService::Abandon() {
    AdPanel* p = panel_.Get();
    panel_.Reset();
    if (!p) return;
    p->onFinish = nullptr; // no outcome: the caller has given up on this ad
    if (p->phase != AdPanel::Phase::Finished) {
        p->phase = AdPanel::Phase::Finished;
        p->gameObject()->SetActive(false);
        Destroy(p->gameObject());
    }
    OnFullScreen.Invoke(false);
}

void LocalAdService::BuildBanner() {
    using namespace panel_ui;
    // Sorted below the 900 of AdPanel's root, so a full-screen ad covers the banner.
    GameObject* root = Root("BannerAd", 800);
    GameObject* strip = Child(root, "Strip");
    auto* rt = Place(strip, Vector2(0.5f, 0), Vector2(0, 40), Vector2(0, 80));
    // Place pins both anchors to one point; moving them to the two bottom corners makes the strip
    // follow the parent's width, to which the size's 0 adds nothing.
    rt->anchorMin = Vector2(0, 0);
    rt->anchorMax = Vector2(1, 0);
    Fill(strip, kCard);
    strip->AddComponent<Button>()->onClick.AddListener([this] { OnBannerClicked.Invoke(); });
    GameObject* tag = Child(strip, "Tag");
    Place(tag, Vector2(0, 0.5f), Vector2(60, 0), Vector2(80, 44));
    Fill(tag, kAccent)->raycastTarget = false;
    Label(tag, "Text", Vector2(0.5f, 0.5f), Vector2(), Vector2(76, 40), LocalizationManager::Text("AD_LABEL"), 24,
          Color(0.1f, 0.1f, 0.1f, 1))
        ->raycastTarget = false;
    Text* t = Label(strip, "Text", Vector2(0.5f, 0.5f), Vector2(40, 0), Vector2(520, 60), "<icon=play>  Pondjump", 34, kInk);
    t->raycastTarget = false;
    banner_ = root;
}

void LocalAdService::ShowBannerAds() {
    if (!settings.banner || !Engine::TryCurrent()) return; // no banner to fill the strip with
    // Built on first use and again if the object has since been destroyed; hiding only deactivates
    // it.
    if (!banner_.IsValid()) BuildBanner();
    banner_.Get()->SetActive(true);
}

void LocalAdService::HideBannerAds() {
    if (GameObject* b = banner_.Get()) b->SetActive(false);
}

bool LocalAdService::IsBannerShown() const {
    GameObject* b = banner_.Get();
    return b && !b->IsDestroying() && b->IsActiveSelf();
}

} // namespace pj
