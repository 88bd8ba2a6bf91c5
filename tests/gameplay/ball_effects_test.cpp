// The ball's light and trail against the song's progress: every setting the effects step
// drives, on a small ball of our own whose gradient keys all differ, so a key taken for
// another shows; a character made of several parts glowing in every part; and, in a play
// scene, which hops drive the effects (normal play) and which glow in full (endless play).
#include <gtest/gtest.h>

#include <string>

#include "audio/superpowered_sdk.h"
#include "data/core_data.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

void ExpectColor(const Color& got, const Color& want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 1e-4f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-4f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-4f) << what;
}

const Color kFirst(1, 0, 0);
const Color kLast(0, 0, 1);
const Color kPartBase(0.3f, 0, 0); // the second part's own glow, brighter in red than kLast
constexpr float kAlphaFirst = 0.9f, kAlphaLast = 0.3f;

// A ball as the scene builds it (trail with a smoke child, a light, a character) but with a
// gradient whose two keys differ in colour and alpha. Built hidden, so Awake sees the trail.
struct TrailBall {
    BallController* bc = nullptr;
    BallPhysicalController* ph = nullptr;
    ParticleSystem* trail = nullptr;
    ParticleSystem* smoke = nullptr;
    Light* light = nullptr;
    Material* parts[2] = {nullptr, nullptr};

    TrailBall() {
        CoreData* core = GameObject::Create("CoreData")->AddComponent<CoreData>();
        core->ballGradient = {Gradient({{kFirst, 0}, {kLast, 1}}, {{kAlphaFirst, 0}, {kAlphaLast, 1}})};
        Prefabs::Register("Test/TwoPartCharacter", [] {
            GameObject* root = GameObject::Create("Character");
            GameObject::Create("Body", &root->transform)
                ->AddComponent<MeshRenderer>(PrimitiveMesh::Sphere, Material::Make("Body"));
            auto* hat = GameObject::Create("Hat", &root->transform)
                            ->AddComponent<MeshRenderer>(PrimitiveMesh::Cube, Material::Make("Hat"));
            hat->GetMaterial()->emissionColor = kPartBase;
            return root;
        });
        core->ballCharacterPrefabs = {"Test/TwoPartCharacter"};

        GameObject* ball = GameObject::Create("Ball");
        ball->SetActive(false);
        ball->AddComponent<MeshRenderer>(PrimitiveMesh::Sphere);
        bc = ball->AddComponent<BallController>();
        ph = ball->AddComponent<BallPhysicalController>();
        GameObject* trailObj = GameObject::Create("Trail");
        trail = trailObj->AddComponent<ParticleSystem>();
        trail->main.playOnAwake = false;
        smoke = GameObject::Create("Smoke", &trailObj->transform)->AddComponent<ParticleSystem>();
        smoke->main.playOnAwake = false;
        light = GameObject::Create("RoundLight", &ball->transform)->AddComponent<Light>();
        ph->trailParticleSystem = trail;
        ball->SetActive(true);
        std::vector<MeshRenderer*> meshes;
        ball->GetComponentsInChildren<MeshRenderer>(meshes, true);
        int n = 0;
        for (MeshRenderer* m : meshes)
            if (m != bc->mr && n < 2) parts[n++] = m->GetMaterial();
    }
};

TEST(BallEffects, LightAndTrailFollowTheSongsProgress) {
    ResetProcessState();
    HeadlessBackend hb;
    TrailBall b;
    ASSERT_EQ(b.ph->smokeParticleSystem, b.smoke) << "the trail's first child is the smoke";
    ASSERT_EQ(b.ph->roundLight, b.light);
    for (float t : {0.0f, 0.25f, 1.0f}) {
        const std::string at = "at progress " + std::to_string(t);
        b.ph->UpTrailerEffect(t);
        EXPECT_FLOAT_EQ(b.trail->emission.rateOverTime, 30 + 20 * t) << at;
        const Gradient& g = b.trail->colorOverLifetime.color;
        ASSERT_EQ(g.colorKeys.size(), 2u) << at;
        ASSERT_EQ(g.alphaKeys.size(), 2u) << at;
        ExpectColor(g.colorKeys[0].color, Color::Lerp(Color::white(), kFirst, t), "first trail key " + at);
        ExpectColor(g.colorKeys[1].color, Color::Lerp(Color::white(), kLast, t), "last trail key " + at);
        EXPECT_NEAR(g.alphaKeys[0].alpha, kAlphaFirst / 15 + (kAlphaFirst - kAlphaFirst / 15) * t, 1e-5f) << at;
        EXPECT_NEAR(g.alphaKeys[1].alpha, kAlphaLast / 15 + (kAlphaLast - kAlphaLast / 15) * t, 1e-5f) << at;
        EXPECT_NEAR(b.smoke->shape.radius, 0.01f + 0.29f * t, 1e-5f) << at;
        EXPECT_NEAR(b.smoke->main.startLifetime, 0.15f + 0.15f * t, 1e-5f) << at;
        // From 1.6 at the start of the song to 2.2 at its end, in the trail's first colour.
        EXPECT_NEAR(b.light->range, 1.6f + 0.6f * t, 1e-5f) << at;
        ExpectColor(b.light->color, Color::Lerp(Color::white(), kFirst, t), "light " + at);
        ExpectColor(b.bc->mr->GetMaterial()->emissionColor, Color::Lerp(Color::black(), kLast, t), "ball glow " + at);
    }
    // The end of a run puts the light out.
    b.ph->SetEnabled(false);
    EXPECT_EQ(b.light->range, 0.0f);
    hb.StepFrames(1);
    ResetProcessState();
}

TEST(BallEffects, EveryPartOfTheCharacterGlowsAndKeepsItsOwnWhereBrighter) {
    ResetProcessState();
    HeadlessBackend hb;
    TrailBall b;
    ASSERT_TRUE(b.parts[0] && b.parts[1]) << "the character's two parts are under the ball";
    b.ph->UpTrailerEffect(1);
    ExpectColor(b.parts[0]->emissionColor, kLast, "first part");
    ExpectColor(b.parts[1]->emissionColor, Color(kPartBase.r, 0, kLast.b), "second part");
    b.ph->UpTrailerEffect(0);
    ExpectColor(b.parts[1]->emissionColor, kPartBase, "second part back to its own glow");
    hb.StepFrames(1);
    ResetProcessState();
}

bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

TEST(BallEffects, HopsInNormalPlayFollowTheSongAndHopsInEndlessPlayGlowInFull) {
    Game g("short", 1.0 / 60, true, true, "OPEN", false);
    ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10));
    g.hb->StepFrames(2);
    BallController* ball = BallController::instance;
    BallPhysicalController* ph = ball->ph;
    ASSERT_NE(ph->trailParticleSystem, nullptr);
    ASSERT_FALSE(ph->trailGradient.colorKeys.empty());
    const Color last = ph->trailGradient.colorKeys.back().color;
    // A fresh run emits the trail by time only, whatever the emitter was left with.
    ph->trailParticleSystem->emission.rateOverDistance = 3;

    g.hb->Tap(360, 500);
    g.hb->StepFrames(2);
    ASSERT_EQ(GameController::controller->game, GameStatus::LIVE);
    EXPECT_EQ(ph->trailParticleSystem->emission.rateOverDistance, 0.0f);
    // The first hop set the effects for the music position it was launched at.
    const float progress = Spawner::Intance->savedMusicTime / SuperpoweredSDK::instance->musicLength;
    ASSERT_GT(progress, 0.0f);
    ASSERT_LT(progress, 0.5f);
    EXPECT_NEAR(ph->trailParticleSystem->emission.rateOverTime, 30 + 20 * progress, 1e-3f);
    ExpectColor(ball->mr->GetMaterial()->emissionColor, Color::Lerp(Color::black(), last, progress), "normal hop");

    // Endless play: the ball glows in the gradient's last colour and the trail is left as it is.
    ph->endlessMode = 1;
    ph->trailParticleSystem->emission.rateOverTime = 12;
    ball->SetGlow(Color::black());
    ph->beginTime = Time::time; // this hop is on schedule
    ph->trustTime = 0;
    ASSERT_TRUE(ph->Jump());
    ExpectColor(ball->mr->GetMaterial()->emissionColor, last, "endless hop");
    EXPECT_EQ(ph->trailParticleSystem->emission.rateOverTime, 12.0f);
    GameController::controller->game = GameStatus::DIE;
}

} // namespace
} // namespace pj::test
