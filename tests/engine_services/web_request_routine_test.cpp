// WebRequest inside the engine: a component's routine awaits requests the way game code does,
// and only engine frames drive them (the frame hook pumps; the test never calls Pump).
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/web_request.h"
#include "tests/engine_services/loopback_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using pj::WebRequest;

// Like the song download: note file first, then the audio, each awaited in turn.
class Downloader : public pj::Component {
public:
    std::string noteUrl, audioUrl;
    std::string notes;
    std::size_t audioSize = 0;
    bool noteFailed = false;
    bool finished = false;
    int framesWaited = 0;

    void Start() override { StartRoutine(Fetch()); }
    void Update() override {
        if (!finished) ++framesWaited;
    }

    pj::Routine Fetch() {
        auto note = WebRequest::Get(noteUrl);
        co_await note;
        noteFailed = note->isNetworkError || note->isHttpError;
        notes = std::string(note->Text());
        auto audio = WebRequest::Get(audioUrl);
        co_await *audio; // by reference works too: `audio` outlives the wait
        audioSize = audio->bytes.size();
        finished = true;
    }
};

// Steps real-time frames until `done` or the wall-clock budget runs out.
template <class F>
bool StepUntil(pj::Engine& engine, F done, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        engine.Step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

} // namespace

TEST(WebRequestRoutine, RoutinesAwaitRequestsDrivenByEngineFrames) {
    pj::test::LoopbackServer server;
    // Two engines in turn: the pump must follow to the second one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pj::Engine engine;
        auto* d = pj::GameObject::Create("Downloader")->AddComponent<Downloader>();
        d->noteUrl = server.Url(round == 0 ? "/missing.bin" : "/to-song");
        d->audioUrl = server.Url("/song.mp3");
        ASSERT_TRUE(StepUntil(engine, [&] { return d->finished; }));
        EXPECT_EQ(d->noteFailed, round == 0);
        EXPECT_EQ(d->notes, round == 0 ? "no such song" : server.song());
        EXPECT_EQ(d->audioSize, server.song().size());
        EXPECT_GT(d->framesWaited, 1) << "the download spans frames; it does not block one";
    }
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

// A routine stopped mid-download (its object destroyed) leaves a request that still ends.
TEST(WebRequestRoutine, RequestOutlivesADestroyedWaiter) {
    pj::test::LoopbackServer server;
    pj::Engine engine;
    auto* obj = pj::GameObject::Create("Downloader");
    auto* d = obj->AddComponent<Downloader>();
    d->noteUrl = server.Url("/song.mp3");
    d->audioUrl = server.Url("/song.mp3");
    engine.Step(1.0 / 60.0);
    engine.Step(1.0 / 60.0);
    ASSERT_EQ(WebRequest::ActiveCount(), 1u);
    pj::Destroy(obj);
    ASSERT_TRUE(StepUntil(engine, [] { return WebRequest::ActiveCount() == 0; }));
}
