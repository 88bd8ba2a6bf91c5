// AdPanel: phases, scripted outcomes and the view.
#include "services/local/ad_panel.h"

#include <cmath>

#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "services/local/panel_ui.h"

namespace pj {

// Runs one full-screen ad as a small state machine. Build makes the object tree and leaves the
// panel in Loading; Update then adds up time and moves it to Playing and Done, and Finish can end
// it from an earlier phase too. The owner sets the outcome, timings and callbacks on the panel
// Build returns, before the next Update reads them. Enter zeroes the clock and redraws on each
// move except the last, which Finish makes itself before it reports the result.
const char* LocalAdOutcomeName(LocalAdOutcome o) {
    switch (o) {
        case LocalAdOutcome::Watch: return "watch";
        case LocalAdOutcome::Close: return "close";
        case LocalAdOutcome::Fail: return "fail";
        case LocalAdOutcome::Unavailable: return "unavailable";
        case LocalAdOutcome::Silent: return "silent";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return "watch";
}

// Compares against LocalAdOutcomeName, so both directions share one spelling and the match is
// exact, case included. A new outcome must be added to this list as well as to the switch, or its
// name will not parse.
bool ParseLocalAdOutcome(const std::string& text, LocalAdOutcome& out) {
    for (LocalAdOutcome o : {LocalAdOutcome::Watch, LocalAdOutcome::Close, LocalAdOutcome::Fail, LocalAdOutcome::Unavailable,
                             LocalAdOutcome::Silent})
        if (text == LocalAdOutcomeName(o)) {
            out = o;
            return true;
        }
    // `out` is untouched on failure, so a caller can preset a default and keep it, as
    // ReadServicesSettings does.
    return false;
}

AdPanel* AdPanel::Build(AdKind kind, const std::string& network) {
    using namespace panel_ui;
    const bool rewarded = kind == AdKind::Rewarded;
    GameObject* root = Root(rewarded ? "RewardedAd" : "InterstitialAd", 900);
    Fill(root,
         Color(kShade.r, kShade.g, kShade.b, 1)); // opaque, and takes every touch: nothing under an ad shows or can be pressed
    auto* panel = root->AddComponent<AdPanel>();
    // Set before Enter runs at the end, because Refresh picks what to show by kind.
    panel->kind = kind;

    // The ad's own label, as networks mark theirs.
    GameObject* tag = Child(root, "Tag");
    Place(tag, Vector2(0, 1), Vector2(110, -70), Vector2(140, 56));
    Fill(tag, kAccent)->raycastTarget = false;
    Label(tag, "Text", Vector2(0.5f, 0.5f), Vector2(), Vector2(130, 50), LocalizationManager::Text("AD_LABEL"), 30,
          Color(0.1f, 0.1f, 0.1f, 1))
        ->bold = true;
    Label(root, "Network", Vector2(0, 1), Vector2(330, -70), Vector2(260, 50), network, 26, Color(0.7f, 0.72f, 0.8f, 1));

    GameObject* video = Child(root, "Video");
    Place(video, Vector2(0.5f, 0.5f), Vector2(0, 80), Vector2(620, rewarded ? 620 : 760));
    panel->video = Fill(video, kCard);
    // The button belongs to the panel's own tree, so the captured pointer goes away together with
    // it. A tap only reports; it changes no phase, and the ad plays on.
    video->AddComponent<Button>()->onClick.AddListener([panel] {
        if (panel->onClicked && panel->phase != Phase::Finished) panel->onClicked();
    });
    GameObject* play = Child(video, "Play");
    Place(play, Vector2(0.5f, 0.5f), Vector2(0, 40), Vector2(220, 220));
    auto* playIcon = Fill(play, kInk);
    playIcon->icon = rewarded ? "video" : "play";
    // The icon lies over the video's button; out of the hit test, it leaves the tap to the video
    // itself.
    playIcon->raycastTarget = false;
    panel->stateText = Label(video, "State", Vector2(0.5f, 0.5f), Vector2(0, -150), Vector2(560, 80), "Pondjump", 44, kInk);

    panel->countdownText = Label(root, "Countdown", Vector2(0.5f, 0), Vector2(0, 220), Vector2(640, 70), "", 38, kInk);

    GameObject* loading = Child(root, "Loading");
    Place(loading, Vector2(0.5f, 0.5f), Vector2(0, 80), Vector2(200, 200));
    auto* spin = Fill(loading, kAccent);
    spin->icon = "refresh";
    spin->raycastTarget = false;
    // The spinner, the video and the earned card share one centre; Refresh keeps only one of them
    // active at a time.
    panel->loading = loading;

    GameObject* earned = Child(root, "Earned");
    Place(earned, Vector2(0.5f, 0.5f), Vector2(0, 80), Vector2(620, 620));
    Fill(earned, kCard)->raycastTarget = false;
    GameObject* check = Child(earned, "Check");
    Place(check, Vector2(0.5f, 0.5f), Vector2(0, 60), Vector2(240, 240));
    auto* checkIcon = Fill(check, kGood);
    checkIcon->icon = "check";
    checkIcon->raycastTarget = false;
    Label(earned, "Text", Vector2(0.5f, 0.5f), Vector2(0, -150), Vector2(560, 80), LocalizationManager::Text("AD_REWARD_EARNED"),
          46, kInk);
    panel->earned = earned;

    panel->skipButton =
        IconButton(root, "Skip", Vector2(1, 1), Vector2(-80, -70), Vector2(90, 90), "close", "", Color(0.25f, 0.26f, 0.32f, 1));
    panel->skipButton->onClick.AddListener([panel] { panel->Skip(); });
    panel->closeButton = IconButton(root, "Close", Vector2(0.5f, 0), Vector2(0, 110), Vector2(420, 110), "close",
                                    LocalizationManager::Text("CLOSE"), Color(0.2f, 0.55f, 0.95f, 1));
    panel->closeButton->onClick.AddListener([panel] { panel->Close(); });
    // Comes last because Refresh skips null view pointers: called earlier, it would leave the
    // parts built after it active.
    panel->Enter(Phase::Loading);
    return panel;
}

// Rounds up, so a 5 second video shows 4 at 1.2 s elapsed (3.8 left) and reaches 0 only at its
// end. A frame that overshoots the end is clamped to 0. While loading it gives the full length, as
// the video has not begun.
int AdPanel::SecondsLeft() const {
    if (phase != Phase::Playing) return phase == Phase::Loading ? static_cast<int>(std::ceil(seconds)) : 0;
    return std::max(0, static_cast<int>(std::ceil(seconds - elapsed)));
}

void AdPanel::Enter(Phase p) {
    phase = p;
    // Each phase is timed from its own start: loadSeconds, seconds and autoCloseSeconds are all
    // compared with this one counter. Overshoot is dropped, so a load ending at 0.41 s still
    // starts the video at 0.
    elapsed = 0;
    Refresh();
}

void AdPanel::Refresh() {
    const bool rewarded = kind == AdKind::Rewarded;
    if (loading) loading->SetActive(phase == Phase::Loading);
    // An interstitial keeps its video card behind the close button once done; a rewarded ad swaps
    // it for the earned card.
    if (video) video->gameObject()->SetActive(phase == Phase::Playing || (!rewarded && phase == Phase::Done));
    if (earned) earned->SetActive(rewarded && phase == Phase::Done);
    if (skipButton) skipButton->gameObject()->SetActive(rewarded && phase == Phase::Playing);
    if (closeButton) closeButton->gameObject()->SetActive(phase == Phase::Done);
    if (countdownText) {
        std::string t;
        if (phase == Phase::Playing) {
            t = std::to_string(SecondsLeft());
            if (rewarded) {
                t = LocalizationManager::Text("AD_REWARD_IN");
                // The translation decides where the number goes: "in {0} s" becomes "in 4 s". A
                // text without the marker is shown as it is, with no number.
                if (auto at = t.find("{0}"); at != std::string::npos) t.replace(at, 3, std::to_string(SecondsLeft()));
            }
        }
        countdownText->text = t;
    }
}

void AdPanel::Update() {
    if (phase == Phase::Finished) return;
    elapsed += Time::unscaledDeltaTime;
    switch (phase) {
        case Phase::Loading:
            // A network that never answers keeps loading; its caller decides how long to wait.
            if (outcome == LocalAdOutcome::Silent || elapsed < loadSeconds) break;
            // Tested only after loadSeconds has passed, so a failing ad still shows its spinner
            // first.
            if (outcome == LocalAdOutcome::Fail) {
                Finish(Result::Failed);
                return;
            }
            Enter(Phase::Playing);
            break;
        case Phase::Playing:
            // Stands before the end test, so leaving early wins if one long frame passes both
            // limits. With closeEarlyAfter beyond the video's length, the video normally ends
            // first and the ad goes to Done like a watched one.
            if (outcome == LocalAdOutcome::Close && elapsed >= closeEarlyAfter) {
                if (kind == AdKind::Rewarded) Skip();
                else Finish(Result::Closed);
                return;
            }
            if (video) {
                // The "video": a slow colour sweep, so a still frame shows it is playing.
                const float t = Time::unscaledTime;
                // The offsets 2 and 4 and the unequal speeds keep the channels out of step. Red
                // stays within 0.1 to 0.3, green within 0.12 to 0.32 and blue within 0.23 to 0.47.
                video->color = Color(0.2f + 0.1f * std::sin(t * 1.7f), 0.22f + 0.1f * std::sin(t * 1.1f + 2),
                                     0.35f + 0.12f * std::sin(t * 0.7f + 4), 1);
            }
            if (elapsed >= seconds) {
                // The phase changes before onEnded, so a callback that calls Close finds the panel
                // in Done and is obeyed.
                Enter(Phase::Done);
                if (onEnded) onEnded();
                return;
            }
            Refresh();
            break;
        case Phase::Done:
            // Counted from the start of Done, not of the video; 0 closes on the first update
            // there.
            if (autoCloseSeconds >= 0 && elapsed >= autoCloseSeconds) Close();
            break;
        case Phase::Finished: break;
    }
}

// The only source of Completed, so a rewarded ad pays out only after its video has ended and the
// panel is closed.
void AdPanel::Close() {
    if (phase != Phase::Done) return;
    Finish(kind == AdKind::Rewarded ? Result::Completed : Result::Closed);
}

// Also accepted while loading, when no skip button is shown, for calls from code. Refused in Done,
// so a reward already earned cannot turn into Skipped.
void AdPanel::Skip() {
    if (phase != Phase::Playing && phase != Phase::Loading) return;
    Finish(kind == AdKind::Rewarded ? Result::Skipped : Result::Closed);
}

// The guard and the early phase change make onFinish fire at most once, even if the callback calls
// Close or Skip again. The callback is moved into a local first, so it stays alive while it runs
// whatever happens to the panel.
void AdPanel::Finish(Result r) {
    if (phase == Phase::Finished) return;
    phase = Phase::Finished;
    gameObject()->SetActive(false);
    Destroy(gameObject());
    // Last: the owner may start the next ad from here.
    if (auto done = std::move(onFinish)) done(r);
}

} // namespace pj
