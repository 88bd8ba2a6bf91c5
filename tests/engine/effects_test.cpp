// Particle systems, the animator and material instancing: the plain state the renderer draws.
#include <gtest/gtest.h>

#include "engine/render/animator.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/random.h"
#include "engine/time.h"
#include "platform/headless/headless_backend.h"

using namespace pj;

TEST(ParticleSystem, RateBurstsLifetimeAndCapacity) {
    HeadlessBackend hb;
    GameObject* go = GameObject::Create("PS");
    auto* ps = go->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->IsPlaying()) << "playOnAwake";
    // The system began to play when it was added, so it is stopped before its settings change, and
    // Play below starts it afresh with them.
    ps->Stop(true, true);
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    ps->main.duration = 1;
    ps->main.startLifetime = 0.5f;
    ps->main.maxParticles = 5;
    ps->emission.rateOverTime = 60;
    // A step lasts 1/60 s, so the rate of 60 adds one particle per frame. With this burst of 3 at
    // time 0 the first step ends with 4.
    ps->emission.bursts = {{0, 3, 1, 0.01f}};
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0);
    ps->sizeOverLifetime.sizeMultiplier = 3;
    ps->Play();
    hb.Step();
    EXPECT_EQ(ps->particleCount(), 4) << "burst of 3 plus one from the rate";
    // Ten more frames would bring the count to 14, but the cap holds it at 5. None has died yet,
    // as about 0.18 s is well within the lifetime of 0.5 s.
    hb.StepFrames(10);
    EXPECT_EQ(ps->particleCount(), 5) << "capped by maxParticles";
    // The size curve falls from 1 to 0 and is multiplied by 3, so a particle that has aged at all
    // is smaller than three times its start size.
    EXPECT_LT(ps->Particles()[0].size, ps->main.startSize * 3);
    hb.StepFor(1.0);
    EXPECT_FALSE(ps->IsEmitting()) << "a non-looping system stops emitting after its duration";
    // Longer than the 0.5 s lifetime, so even a particle emitted in the last moment of the
    // duration is gone. Until then the system counts as playing although it no longer emits.
    hb.StepFor(0.6);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying()) << "and stops playing once its particles are gone";
    ps->main.maxParticles = 50; // raising the cap reserves more
    // Emit works on a system that is not playing and adds its particles at once, without a step.
    // The 40 fit only because the cap was raised from 5 to 50.
    ps->Emit(40);
    EXPECT_EQ(ps->particleCount(), 40);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(ParticleSystem, DistanceEmissionChildrenAndTheGameRandomStaysUntouched) {
    HeadlessBackend hb;
    GameObject* trail = GameObject::Create("Trail");
    auto* ps = trail->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 0;
    ps->emission.rateOverDistance = 10;
    ps->main.maxParticles = 1000;
    // Long enough that no particle dies during the test, so the live count equals the number
    // emitted. The cap of 1000 is out of reach too.
    ps->main.startLifetime = 10;
    auto* smoke = GameObject::Create("Smoke", &trail->transform)->AddComponent<ParticleSystem>();
    ps->Stop(true, true);
    EXPECT_FALSE(smoke->IsPlaying()) << "Stop reaches child systems";
    ps->Play();
    EXPECT_TRUE(smoke->IsPlaying()) << "Play reaches child systems";
    // Stopping the child leaves its parent running: the trail still emits below.
    smoke->Stop();
    // Draws the number that seed 99 gives first, then seeds again. If the particle systems took
    // even one number from the game's generator during the steps, the same draw at the end would
    // differ.
    Random::InitState(99);
    int expected = Random::Range(0, 1 << 30);
    Random::InitState(99);
    hb.Step();
    // Ten moves of 0.5 make 5 units, and 10 particles per unit give 50. The time-based rate is 0,
    // so distance is the only source.
    for (int i = 0; i < 10; ++i) {
        trail->transform.localPosition.z += 0.5f;
        hb.Step();
    }
    EXPECT_EQ(ps->particleCount(), 50) << "5 units moved at 10 per unit";
    EXPECT_EQ(Random::Range(0, 1 << 30), expected) << "effects draw from their own generator";
}

TEST(Animator, PlayRestartsStatesAndTriggersSwitch) {
    HeadlessBackend hb;
    GameObject* flash = GameObject::Create("Perfect");
    auto* anim = flash->AddComponent<Animator>();
    float alpha = -1;
    anim->AddState({"Idle", 1, true, nullptr, ""});
    // The callback gets the time normalised to 0..1 and makes a triangle: alpha climbs to 1 at the
    // middle and returns to 0. With a length of 0.5 s the peak comes after 0.25 s.
    anim->AddState({"FadeInOut", 0.5f, false, [&](GameObject&, float t) { alpha = t < 0.5f ? t * 2 : (1 - t) * 2; }, "Idle"});
    anim->AddTransition({"Hit", "FadeInOut", ""});
    // Play samples the state at once, so alpha goes from -1 to 0 before any step has run.
    anim->Play("FadeInOut", -1, 0);
    EXPECT_EQ(alpha, 0);
    hb.StepFor(0.25);
    EXPECT_NEAR(alpha, 1, 0.05);
    anim->Play("FadeInOut", -1, 0);
    EXPECT_EQ(alpha, 0) << "Play from the beginning restarts";
    hb.StepFor(0.6);
    EXPECT_TRUE(anim->IsInState("Idle")) << "a one-shot returns to its next state";
    // The trigger is matched by name to the transition added above, and the switch is checked
    // after the next step.
    anim->SetTrigger("Hit");
    hb.Step();
    EXPECT_TRUE(anim->IsInState("FadeInOut"));
    Time::timeScale = 0;
    float frozen = anim->normalizedTime();
    hb.StepFrames(10);
    EXPECT_EQ(anim->normalizedTime(), frozen) << "animators run on scaled time";
}

TEST(MeshRenderer, GetMaterialCopiesTheSharedOneOnce) {
    HeadlessBackend hb;
    auto shared = Material::Make("Tile", Color(0.2f, 0.4f, 0.6f));
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>(PrimitiveMesh::Cube, shared);
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>(PrimitiveMesh::Cube, shared);
    // The first call gives this renderer its own copy, and later calls must return that same one,
    // or the red set here would be lost. The other renderer and the shared material keep their
    // colour.
    Material* own = a->GetMaterial();
    own->color = Color::red();
    EXPECT_EQ(a->GetMaterial(), own);
    EXPECT_EQ(b->SharedMaterial()->color, (Color{0.2f, 0.4f, 0.6f}));
    EXPECT_EQ(shared->color, (Color{0.2f, 0.4f, 0.6f}));
    // SharedMaterial hands out the shared object itself, so a write through it is not private to
    // this renderer.
    b->SharedMaterial()->emissionColor = Color::white();
    EXPECT_EQ(shared->emissionColor, Color::white()) << "shared edits reach every sharer";
    // Deactivating the object is enough to hide the renderer, with no change to the component's
    // own enabled flag.
    b->gameObject()->SetActive(false);
    EXPECT_FALSE(b->IsVisible());
}
