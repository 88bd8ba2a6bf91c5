// BallPhysicalController: hop schedule, time scale, endless mode and trail effects.
#include "gameplay/ball_physical_controller.h"

#include <cmath>
#include <string>

#include "audio/superpowered_sdk.h"
#include "data/core_data.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/time.h"
#include "gameplay/ball_controller.h"
#include "gameplay/game_controller.h"
#include "tuning/remote_variables.h"
#include "gameplay/spawner.h"

namespace pj {

// Keeps the ball's hops in time with the music. Update pushes the ball along z and leaves its
// height to the physics engine; a landing calls Jump, which adds one hop to the schedule, compares
// it with the clock and sets gravity and upward speed to fit the time left. trustTime counts from
// beginTime, so the two are reset together. One factor, timeScale, drives forward speed, hop
// length and music rate, and is refreshed before a hop is measured.
static std::string F(float v) { return std::to_string(v); }

void BallPhysicalController::Awake() {
    if (!rb) rb = GetComponent<Rigidbody>();
    if (!roundLight) roundLight = GetComponentInChildren<Light>(true);
    // The gradient is wanted with or without a trail: a ball without one still glows in the
    // gradient's last colour at every hop.
    if (CoreData::instance) {
        int b = CoreData::GetSelectedBall();
        const auto& g = CoreData::instance->ballGradient;
        if (b >= 0 && b < static_cast<int>(g.size())) trailGradient = g[b];
    }
    if (trailParticleSystem) {
        if (Transform* c = trailParticleSystem->transform().GetChild(0))
            smokeParticleSystem = c->gameObject()->GetComponent<ParticleSystem>();
        mmGradient = trailParticleSystem->colorOverLifetime.color;
        colorKeys = trailGradient.colorKeys;
        alphaKeys = trailGradient.alphaKeys;
        workColor_ = colorKeys;
        workAlpha_ = alphaKeys;
    }
}

// A replayCount of 0 puts speed, ramp and endless count back to their starting values; otherwise
// they carry over. The schedule and the streak restart either way, and the present moment becomes
// time 0 of the schedule.
void BallPhysicalController::OnEnable() {
    GameController* gc = GameController::controller;
    if (gc && gc->replayCount == 0) {
        UpdateTimeScale(1);
        timeScaleRoot = 1;
        speedUpTime = 0;
        endlessMode = 0;
        if (trailParticleSystem) trailParticleSystem->transform().SetPosition(transform().Position());
        UpTrailerEffect(0);
        if (trailParticleSystem) trailParticleSystem->emission.rateOverDistance = 0;
    }
    trustTime = 0;
    if (BallController::instance) BallController::instance->perfectCount = 0;
    beginTime = Time::time;
    if (trailParticleSystem) {
        trailParticleSystem->Clear();
        trailParticleSystem->Play();
    }
}

void BallPhysicalController::OnDisable() {
    if (trailParticleSystem) trailParticleSystem->Stop();
    if (roundLight) roundLight->range = 0;
}

void BallPhysicalController::Update() {
    GameController* gc = GameController::controller;
    if (!gc || gc->game == GameStatus::DIE || !Mathf::Approximately(Time::timeScale, 1.0f)) return;
    Vector3 p = transform().Position();
    p.z += forwardSpeed * Time::deltaTime;
    transform().SetPosition(p);
    playerPosition = p;
    if (trailParticleSystem) trailParticleSystem->transform().SetPosition(p);
}

bool BallPhysicalController::Jump() {
    Spawner* sp = Spawner::Intance;
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    GameController* gc = GameController::controller;
    if (!sp || !music || !gc) return false;

    // Runs before the hop is added, so a restart here makes this very landing time 0 of the new
    // schedule. The score does not include this landing yet.
    if (sp->noteDatas.empty() && !music->IsPlaying() && RemoteVariables::Block_Total() < gc->score) SetEndlessMode();

    BallController* ball = BallController::instance;
    if (endlessMode != 0 || !trailParticleSystem) {
        if (ball && !trailGradient.colorKeys.empty()) ball->SetGlow(trailGradient.colorKeys.back().color);
    } else if (music->musicLength > 0) {
        UpTrailerEffect(music->GetPosition() / music->musicLength);
    }

    if (speedUpTime > 0 || timeScale > 1) UpdateTimeScale(GetTimeScale());

    float jump = sp->GetCurrentJumpTime(true) / timeScale;
    trustTime += jump;
    float remaining = trustTime - (Time::time - beginTime);
    // Accepts a landing up to a fifth of a hop early or late. With a 0.5 s hop due at 2.0 s and
    // contact at 2.03 s, trustTime becomes 2.5 and 0.47 s remain, inside 0.4 to 0.6; the shorter
    // hop absorbs the delay.
    if (remaining < 0.8f * jump || remaining > 1.2f * jump) {
        if (remaining < 0.8f * jump)
            Log::Error("Pondjump Physical2.Jump (num2 < jumpTimeNow * 0.8f) num2:" + F(remaining) +
                       "/jumpTimeNow * 0.8f:" + F(0.8f * jump));
        else
            Log::Error("Pondjump Physical2.Jump (num2 > jumpTimeNow * 1.2f) num2:" + F(remaining) +
                       "/jumpTimeNow * 1.2f:" + F(1.2f * jump));
        // Takes the hop back out so that the next contact is measured against the same scheduled
        // landing.
        trustTime -= jump;
        sp->DecreaseJumpNote();
        ++refusedJumps;
        return false;
    }

    float h;
    if (sp->noteDatas.empty()) {
        h = RemoteVariables::JumpHeight();
    } else {
        // jump * timeScale is the hop's length at normal speed, so speeding up does not lower the
        // arc. 0.5 s at bmp 100 gives about 0.99 of JumpHeight; 1 s would give 1.4 and is capped
        // at 1.3.
        h = RemoteVariables::JumpHeight() * 1.4f * std::sqrt(jump * timeScale * sp->bmp / 100.0f);
        h = std::fmin(h, RemoteVariables::JumpHeight() * 1.3f);
    }
    Vector3 g = Physics::gravity;
    // The ball rises to h in half the remaining time and falls in the other half, which needs this
    // gravity and a launch speed of 4 * h / remaining. For h = 1 and 0.5 s left, gravity is -32
    // and the speed 8.
    g.y = (-8 * h + 0) / (remaining * remaining);
    Physics::gravity = g;
    if (rb) {
        Vector3 v = rb->velocity;
        v.y = std::fabs(remaining * 0.5f * g.y);
        rb->velocity = v;
    }
    sp->savedMusicTime = music->GetPosition();
    return true;
}

void BallPhysicalController::UpSpeed() {
    if (Spawner::Intance) speedUpTime = Spawner::Intance->GetMusicTime();
}

void BallPhysicalController::UpdateTimeScale(float scale) {
    timeScale = scale;
    Spawner* sp = Spawner::Intance;
    // GetJumpTime divides by timeScale, so that has to be set first. Without notes the ball covers
    // one Block_Span per hop.
    if (sp && sp->noteDatas.empty()) forwardSpeed = RemoteVariables::Block_Span() / GetJumpTime();
    else forwardSpeed = RemoteVariables::BallSpeed() * scale;
    if (SuperpoweredSDK::instance) SuperpoweredSDK::instance->SetSpeed(timeScale);
}

float BallPhysicalController::GetTimeScale() const {
    Spawner* sp = Spawner::Intance;
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    float len = music && music->musicLength > 0 ? music->musicLength : 1.0f;
    float d = (sp ? sp->GetMusicTime() : 0.0f) - speedUpTime;
    // The rise is spread over one song length. With UpSpeedMax 1.5, root 1, a 100 s song and a
    // start at 20 s, music time 60 s gives 1 + 0.4 * 0.5 = 1.2; a music time before the start
    // gives the full 1.5.
    if (d >= 0) return timeScaleRoot + d / len * (RemoteVariables::UpSpeedMax() - 1);
    return timeScaleRoot + (RemoteVariables::UpSpeedMax() - 1);
}

float BallPhysicalController::GetJumpTime() const { return (Spawner::Intance ? Spawner::Intance->jumpTime : 0.5f) / timeScale; }

void BallPhysicalController::SetEndlessMode() {
    Log::Error("Pondjump Physics2.SetEndlessMode endlessMode:" + std::to_string(endlessMode));
    if (Spawner::Intance) Spawner::Intance->RestartForEndless();
    trustTime = 0;
    speedUpTime = 0;
    // The speed reached so far becomes the new base, so the wrap does not drop the game back to
    // normal speed.
    timeScaleRoot = timeScale;
    beginTime = Time::time;
    endlessMode += 1;
    UpTrailerEffect(1);
}

// At t = 0 the trail is white at a fifteenth of its alpha (0.6 gives 0.04), at 1 it has its full
// gradient. Blending from the untouched colorKeys and alphaKeys keeps repeated calls from
// compounding.
void BallPhysicalController::UpTrailerEffect(float t) {
    if (trailParticleSystem) {
        trailParticleSystem->emission.rateOverTime = Mathf::Lerp(30, 50, t);
        workColor_.resize(colorKeys.size());
        workAlpha_.resize(alphaKeys.size());
        for (size_t i = 0; i < colorKeys.size(); ++i) {
            workColor_[i] = colorKeys[i];
            workColor_[i].color = Color::Lerp(Color::white(), colorKeys[i].color, t);
        }
        for (size_t i = 0; i < alphaKeys.size(); ++i) {
            float a = alphaKeys[i].alpha;
            workAlpha_[i] = alphaKeys[i];
            workAlpha_[i].alpha = Mathf::Lerp(a / 15, a, t);
        }
        mmGradient.colorKeys = workColor_;
        mmGradient.alphaKeys = workAlpha_;
        trailParticleSystem->colorOverLifetime.color = mmGradient;
        if (smokeParticleSystem) {
            smokeParticleSystem->shape.radius = Mathf::Lerp(0.01f, 0.3f, t);
            smokeParticleSystem->main.startLifetime = Mathf::Lerp(0.15f, 0.3f, t);
        }
    }
    if (roundLight) {
        roundLight->range = Mathf::Lerp(minRange, maxRange, t);
        if (!workColor_.empty()) roundLight->color = workColor_[0].color;
    }
    if (BallController* ball = BallController::instance; ball && !trailGradient.colorKeys.empty())
        ball->SetGlow(Color::Lerp(Color::black(), trailGradient.colorKeys.back().color, t));
}

} // namespace pj
