// One headless frame with N objects, each with one updating component and one running
// routine, plus a falling ball over a row of trigger tiles (the physics the game does per
// frame). Reports heap allocations per frame: a steady-state frame should make none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/component.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/tween.h"
#include "engine/time.h"

#include <cmath>
#include "platform/headless/headless_backend.h"

namespace {
std::atomic<long> g_allocs{0};
}

// Counting replacement of the global allocator (GCC flags malloc/free pairs here by mistake).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++g_allocs;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace pj;

namespace {

class Spinner : public Component {
public:
    float angle = 0;
    int ticks = 0;
    void Update() override {
        angle += 90 * Time::deltaTime;
        transform().localPosition.x = angle * 0.001f;
    }
    Routine Tick() {
        for (;;) {
            co_await Wait::NextFrame();
            ++ticks;
        }
    }
};

// Keeps the ball hopping on the tiles forever, like the game's landing handler.
class Hopper : public Component {
public:
    void OnTriggerEnter(Collider&) override {
        Physics::gravity.y = -8 * 2.0f / (0.5f * 0.5f);
        GetComponent<Rigidbody>()->velocity.y = std::fabs(0.5f * 0.5f * Physics::gravity.y);
    }
};

void BM_HeadlessFrame(benchmark::State& state) {
    HeadlessBackend hb;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* s = GameObject::Create("Obj")->AddComponent<Spinner>();
        s->StartRoutine(s->Tick());
    }
    if (state.range(1)) {
        for (int i = 0; i < 40; ++i) {
            GameObject* tile = GameObject::Create("Tile");
            tile->tag = "Block";
            tile->transform.localPosition = {0, 0, static_cast<float>(i)};
            auto* box = tile->AddComponent<BoxCollider>();
            box->isTrigger = true;
            box->size = {1.5f, 0.2f, 0.8f};
        }
        GameObject* ball = GameObject::Create("Ball");
        ball->transform.localPosition = {0, 2, 0};
        ball->AddComponent<SphereCollider>()->radius = 0.25f;
        ball->AddComponent<Rigidbody>();
        ball->AddComponent<Hopper>();
    }
    if (state.range(2)) {
        // Effects of a busy play frame: emitters at full pools and looping tweens.
        for (int i = 0; i < 20; ++i) {
            GameObject* fx = GameObject::Create("FX");
            auto* ps = fx->AddComponent<ParticleSystem>();
            ps->main.maxParticles = 100;
            ps->emission.rateOverTime = 50;
            ps->colorOverLifetime.enabled = true;
            ps->colorOverLifetime.color.SetKeys({{Color::white(), 0}, {Color::red(), 1}}, {{1, 0}, {0, 1}});
            ps->sizeOverLifetime.enabled = true;
            Tween::MoveLocal(fx, {1, 2, 3}, 0.5f).SetLoops(-1, true).SetEase(Ease::InOutSine);
        }
    }
    hb.StepFrames(120); // warm up: every vector reaches its working size
    long before = g_allocs.load();
    long frames = 0;
    for (auto _ : state) {
        hb.Step();
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(g_allocs.load() - before) / static_cast<double>(frames);
}

} // namespace

// Args: objects with a component and a routine, ball hopping over trigger tiles, effects.
BENCHMARK(BM_HeadlessFrame)
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({1000, 1, 1})
    ->Args({100, 1, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
