// AutoplayBot: pointer scripting toward the next tile.
#include "gameplay/autoplay_bot.h"

#include <cmath>

#include "audio/superpowered_sdk.h"
#include "data/core_data.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/ball_controller.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_controller.h"
#include "tuning/remote_variables.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "services/local/local_ad_service.h"
#include "mobile/mobile_services.h"

namespace pj {

PointerSample AutoplayInput::Poll() {
    PointerSample s = inner_ ? inner_->Poll() : PointerSample{};
    if (!driven_) return s;
    s.held = held_;
    s.wentDown = down_;
    s.wentUp = up_;
    s.position = pos_;
    down_ = up_ = false;
    return s;
}

void AutoplayInput::PressAt(float x, float y) {
    driven_ = true;
    pos_ = {x, y};
    held_ = down_ = true;
}

void AutoplayInput::Release() {
    if (held_) up_ = true;
    held_ = false;
}

bool AutoplayBot::TapButton(Button* b) {
    if (!b || !b->gameObject()->IsActiveInHierarchy()) return false;
    auto* rt = b->GetComponent<RectTransform>();
    if (!rt) return b->Click(); // no rect to aim at: nothing a finger could hit
    Vector2 c = rt->ScreenRect().center();
    if (pointer->IsHeld()) pointer->Release();
    pointer->PressAt(c.x, c.y);
    tapFrames_ = 1;
    return true;
}

void AutoplayBot::Update() {
    if (!pointer) return;
    if (tapFrames_ > 0) {
        if (--tapFrames_ == 0) pointer->Release();
        return;
    }
    // An ad over the game: a player waits for it and closes it once it offers that.
    if (auto* ads = MobileServices::instance().AdsAs<LocalAdService>(); ads && ads->Panel()) {
        AdPanel* panel = ads->Panel();
        if (panel->phase == AdPanel::Phase::Done) TapButton(panel->closeButton);
        else if (pointer->IsHeld()) pointer->Release();
        return;
    }
    GameController* gc = GameController::controller;
    UIController* ui = UIController::ui;
    if (!gc || !ui || !SuperpoweredSDK::instance || !SuperpoweredSDK::instance->IsReady()) return;
    if (gc->game != GameStatus::LIVE) {
        lastScore_ = -1;
        if (BallController::instance) lastLandZ_ = BallController::instance->cTransform->Position().z;
        if (ui->continueui && ui->continueui->gameObject()->IsActiveInHierarchy()) {
            // Pay with diamonds when the button is there, else watch a video when one is ready,
            // else decline (a video that cannot come would leave the offer waiting).
            ContinueUI* cu = ui->continueui;
            if (revivesTaken < revivesWithDiamonds &&
                (TapButton(cu->continueButtonDiamond) ||
                 (MobileServices::instance().IsRewardAdsReady() && TapButton(cu->continueButton)))) {
                ++revivesTaken;
            } else if (!TapButton(cu->cancelButton) && pointer->IsHeld()) {
                pointer->Release();
            }
            return;
        }
        if (ui->gameui && ui->gameui->IsActiveInHierarchy()) {
            // A fresh press starts the run; lift first if still down from the last one.
            if (pointer->IsHeld()) pointer->Release();
            else pointer->PressAt(Screen::width * 0.5f, Screen::height * 0.4f);
        }
        return;
    }
    if (gc->score != lastScore_ && BallController::instance) {
        if (lastScore_ >= 0 && gc->score > lastScore_) landings += gc->score - lastScore_;
        lastScore_ = gc->score;
        // A landing snaps the ball onto the tile: aim beyond this one from now on.
        lastLandZ_ = BallController::instance->cTransform->Position().z;
    }
    Steer();
}

void AutoplayBot::Steer() {
    GameController* gc = GameController::controller;
    Spawner* sp = Spawner::Intance;
    BallController* ball = BallController::instance;
    if (!sp || !ball) return;
    if (!pointer->IsHeld()) {
        pointer->PressAt(Screen::width * 0.5f, Screen::height * 0.4f);
        return; // the game takes pos and centerX from this press next frame
    }
    // The tile aimed at: the nearest tile beyond the last landing (the ball may already be a
    // little past its centre when it comes down on it).
    const Block* next = nullptr;
    float best = 1e30f;
    for (const Block& b : sp->blockList) {
        if (!b.obj->IsActiveInHierarchy()) continue;
        float z = b.obj->transform.Position().z;
        if (z > lastLandZ_ + 0.05f && z < best) {
            best = z;
            next = &b;
        }
    }
    if (!next) return;
    float target = next->obj->transform.Position().x;
    if (stopAfterLandings > 0 && landings >= stopAfterLandings) target += 4.0f;
    else if (aimOffset) target += aimOffset(landings);
    float width = static_cast<float>(Screen::width);
    float px = gc->pos.x + (target - gc->centerX) * width / RemoteVariables::FingerSpeed();
    if (px < 1 || px > width - 1) {
        // Out of the screen: lift and press again where the ball is now (a new reference).
        pointer->Release();
        return;
    }
    pointer->DragTo(px, gc->pos.y);
}

} // namespace pj
