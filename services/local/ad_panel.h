// AdPanel: one full-screen ad of the local ad network, drawn with engine UI over every scene:
// a short load, a video with a countdown (a rewarded one can be skipped, losing the reward), then
// "reward earned" with a close button, or for an interstitial a close button once its countdown
// is over. Time is unscaled (the game is paused under it). Scripted outcomes (close early, fail to
// load, never answer, close on its own) stand for what a player or a network does. Deliberately
// no outcome routing: it tells its owner through `onFinish`, once.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"

namespace pj {

class Button;
class Image;
class Text;

enum class AdKind { Rewarded, Interstitial };
// What the next ad does: played to the end (and closed by the player), closed early, failing to
// load, no fill at all, or never answering.
enum class LocalAdOutcome { Watch, Close, Fail, Unavailable, Silent };
const char* LocalAdOutcomeName(LocalAdOutcome o);
bool ParseLocalAdOutcome(const std::string& text, LocalAdOutcome& out);

class AdPanel : public Component {
public:
    enum class Phase { Loading, Playing, Done, Finished };
    enum class Result { Completed, Skipped, Failed, Closed };

    AdKind kind = AdKind::Rewarded;
    LocalAdOutcome outcome = LocalAdOutcome::Watch;
    float seconds = 5; // length of the video
    float loadSeconds = 0.4f;
    float closeEarlyAfter = 1; // Close: the player leaves this long into the video
    float autoCloseSeconds = -1; // after the end: closes on its own (< 0: waits for the player)
    Phase phase = Phase::Loading;
    float elapsed = 0; // unscaled seconds in the current phase

    // The view (built by Build); any may be null for a panel without one.
    Text* countdownText = nullptr;
    Text* stateText = nullptr;
    Image* video = nullptr;
    Button* closeButton = nullptr;
    Button* skipButton = nullptr;
    GameObject* earned = nullptr;
    GameObject* loading = nullptr;

    std::function<void()> onEnded; // the video played to its end
    std::function<void()> onClicked; // the player tapped the ad itself
    std::function<void(Result)> onFinish;

    // Builds the panel's object tree on a root of its own and returns the panel, in Loading.
    static AdPanel* Build(AdKind kind, const std::string& network);

    void Update() override;
    // The close button: ends a finished ad (Completed / Closed); the skip button: Skipped.
    void Close();
    void Skip();
    // Whole seconds left of the video, as the countdown shows them.
    int SecondsLeft() const;

private:
    void Enter(Phase p);
    void Finish(Result r);
    void Refresh();
};

} // namespace pj
