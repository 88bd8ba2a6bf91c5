// AutoplayBot: plays the game through the pointer, as a player would: taps the start panel,
// holds and drags toward the tile the ball aims at, taps the revive button it is told to.
// It reads the game (positions, panels) but never writes a game field. BotPointer is where
// its presses go: the headless scripted pointer, or AutoplayInput on the desktop.
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/platform/input.h"

namespace pj {

class Button;

class BotPointer {
public:
    virtual ~BotPointer() = default;
    virtual void PressAt(float x, float y) = 0;
    virtual void DragTo(float x, float y) = 0;
    virtual void Release() = 0;
    virtual bool IsHeld() const = 0;
};

// An Input that passes a real pointer through until the bot takes over (desktop --autoplay).
class AutoplayInput : public Input, public BotPointer {
public:
    explicit AutoplayInput(Input* inner) : inner_(inner) {}
    PointerSample Poll() override;
    int ScreenWidth() const override { return inner_ ? inner_->ScreenWidth() : 720; }
    int ScreenHeight() const override { return inner_ ? inner_->ScreenHeight() : 1280; }
    void PressAt(float x, float y) override;
    void DragTo(float x, float y) override {
        pos_ = {x, y};
        driven_ = true;
    }
    void Release() override;
    bool IsHeld() const override { return held_; }

private:
    Input* inner_;
    bool driven_ = false, held_ = false, down_ = false, up_ = false;
    Vector2 pos_;
};

class AutoplayBot : public Component {
public:
    BotPointer* pointer = nullptr;
    // After this many accepted landings the bot aims beside the tiles so the ball falls
    // (0 = never). Counted over the whole run, revives included.
    int stopAfterLandings = 0;
    // How many revive offers to take, paying diamonds when it can, else by the video (then it
    // lets the countdown run out).
    int revivesWithDiamonds = 1;
    // Sideways aim offset for a landing number (world units); empty = dead centre.
    std::function<float(int landing)> aimOffset;

    int landings = 0; // read by the runner and tests
    int revivesTaken = 0; // revives the bot took this run

    void Update() override;

private:
    void Steer();
    bool TapButton(Button* b);
    int tapFrames_ = 0; // frames left of a tap in progress (press, then release)
    int lastScore_ = -1;
    float lastLandZ_ = 0;
};

} // namespace pj
