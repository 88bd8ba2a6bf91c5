// Beat-sync report: plays a 3-minute song with a real note file and MP3 headless, one whole
// lap and one endless lap, through the bot, and measures every landing two ways:
//   contact - music time when the ball touches the tile minus the hop's scheduled landing
//             (trustTime from beginTime, carried over to music time at the hop's rate);
//   design  - that scheduled music time minus the time of the note the tile stands for, as the
//             track builder times it (note s minus one beat: the start delay is the first note
//             minus one beat).
// Frame rates: 30, 60, 120 fps and a jittery 8-33 ms. Contacts are found by the engine's
// exact contact-time solve (the physics step is split at the instant the ball's sphere meets
// the tile's box), so no landing is rounded to a frame boundary.
// Usage: beat_sync_report [out.md]   (also prints the report)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "audio/superpowered_sdk.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/time.h"
#include "gameplay/autoplay_bot.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "platform/headless/headless_backend.h"
#include "scenes/game_boot.h"
#include "scenes/headless_bot_pointer.h"
#include "bench/gameplay/long_song_world.h"
#include "mobile/mobile_services.h"
#include "tuning/remote_config.h"
#include "analytics/analytic_helper.h"
#include "tuning/remote_variables.h"
#include "engine/prefs.h"

using namespace pj;

namespace {

// Magnitudes in the unit of the samples, here milliseconds. An empty sample leaves every figure at
// 0, so n has to be read first to tell "no landings" from "perfect landings".
struct Stats {
    size_t n = 0;
    double median = 0, p99 = 0, max = 0;
};

// Takes the vector by value because it strips the signs and sorts; the caller's samples keep their
// order and their signs.
Stats Summarise(std::vector<double> v) {
    Stats s;
    s.n = v.size();
    // Without this return, v.size() - 1 would wrap round and the indexing below would read outside
    // an empty vector.
    if (v.empty()) return s;
    for (double& x : v) x = std::fabs(x);
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the two middle values: with 280 samples it is index
    // 140, the 141st smallest.
    s.median = v[v.size() / 2];
    // Nearest-rank percentile: 280 samples give 0.99 * 280 = 277.2, rounded up to rank 278, which
    // is index 277. A single sample gives rank 1, index 0.
    s.p99 = v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(0.99 * v.size())) - 1)];
    s.max = v.back();
    return s;
}

struct Result {
    std::string label;
    int landings = 0, refused = 0, lapTiles = 0;
    // Signed milliseconds, positive when the landing came late; the sign is dropped only in
    // Summarise.
    std::vector<double> contact[2], design[2]; // [0] first lap, [1] endless lap
    // Mean of the signed values, so a constant shift of the whole endless lap shows with its
    // direction, while scatter around zero cancels out.
    double meanDesignEndless = 0;
    bool ended = false;
};

// Plays one complete game in a world of its own and returns its samples. fixedDt is the backend's
// frame time in every case; with jitter set, the measuring loop draws its own step lengths
// instead.
Result Run(const std::string& label, double fixedDt, bool jitter, bool alignLaps, bool alignMusic) {
    Result res;
    res.label = label;
    // The game state is process-wide and main calls Run many times, so it is cleared before each
    // world is built, or one case would start from what the previous one left behind.
    bench::ResetGameState();
    const std::string dir = bench::MakeLongSongFolder("beat");

    {
        HeadlessOptions ho;
        ho.frameTime = fixedDt;
        ho.dataPath = dir;
        HeadlessBackend hb(ho);
        HeadlessBotPointer pointer(hb.input());
        GameOptions go;
        go.dataFolder = dir;
        go.configPath = "file://" + dir + "/songconfig.json";
        go.dataPath = "file://" + dir;
        go.songId = "long.mp3";
        go.skipTutorial = true;
        go.autoplay = true;
        go.botPointer = &pointer;
        go.botRevivesWithDiamonds = 0;
        // The fallback seed of 99 keeps runs repeatable. PJ_SEED overrides it, and text that is
        // not a number becomes 0 through atoi.
        go.randomSeed = std::getenv("PJ_SEED") ? static_cast<uint32_t>(std::atoi(std::getenv("PJ_SEED"))) : 99;
        AutoplayBot* bot = BootGame(hb.engine(), go);
        // Steps until all four statics are set, because the code below reads through them.
        hb.StepUntil(
            [] { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }, 20);
        Spawner* sp = Spawner::Intance;
        // The flags live on the Spawner, so they can be set only once it exists, and they are set
        // before the measuring loop starts stepping.
        sp->alignEndlessLaps = alignLaps;
        sp->alignEndlessMusic = alignMusic;
        const int N = static_cast<int>(sp->noteDatas.size());
        res.lapTiles = N;
        // One whole lap plus one endless lap: with 280 notes the bot's limit is 560 landings.
        bot->stopAfterLandings = 2 * N;
        BallController* ball = BallController::instance;
        SuperpoweredSDK* music = SuperpoweredSDK::instance;
        GameController* gc = GameController::controller;

        // The launch the next landing belongs to: engine time, music time and rate.
        double t0 = 0, m0 = 0, rate = 1;
        // Both are one-way latches: launched lets the first launch be recorded once, and reported
        // lets the fall trace be printed once.
        bool launched = false, reported = false;
        std::vector<std::string> trace;
        const bool debugFall = std::getenv("PJ_DEBUG_FALL") != nullptr;
        // Runs from inside hb.Step and captures this block's locals by reference, so the ball must
        // not raise it after the block has ended.
        ball->onLanded = [&](const Block& b, bool, float trust, float begin, double contactMusic) {
            // Both floats are widened before the addition, so the sum is not rounded to float
            // precision.
            double ts = static_cast<double>(begin) + static_cast<double>(trust);
            // Carries the scheduled landing from engine time to music time. With a launch at t0 =
            // 12.0, m0 = 10.0 and rate 1.2, a landing due at ts = 12.5 falls at 10.0 + 0.5 * 1.2 =
            // 10.6 in the music; contact at 10.603 then counts as 3 ms late.
            double scheduledMusic = m0 + (ts - t0) * rate;
            double contact = contactMusic - scheduledMusic;
            // Tile indices keep counting across the wrap: with N = 280, index 279 is the last tile
            // of the first lap and index 280 opens the endless one.
            int lap = b.index >= N ? 1 : 0;
            // Only the tiles around the wrap are printed; for N = 280 these are indices 277 to
            // 284.
            if (debugFall && b.index >= N - 3 && b.index < N + 5)
                std::fprintf(stderr,
                             "landed idx %d at t=%.4f z=%.3f x=%.3f trust %.4f begin %.4f next trust %.4f cjn %d ts %.3f\n",
                             b.index, Time::timeAsDouble, b.obj->transform.Position().z, b.obj->transform.Position().x, trust,
                             begin, ball->ph->trustTime, sp->currentJumpNote, ball->ph->timeScale);
            // The modulo maps an endless-lap tile back to its note, so index 280 uses note 0
            // again. A note at 3.0 s with a jumpTime of 0.5 s is expected at 2.5 s.
            double note = sp->noteDatas[b.index % N].timeAppear - sp->jumpTime;
            res.contact[lap].push_back(contact * 1000);
            res.design[lap].push_back((scheduledMusic - note) * 1000);
            // This landing is also the launch of the next hop. The three values may be replaced
            // only here, after the sums above have used the old launch.
            t0 = Time::timeAsDouble;
            m0 = music->GetPositionAsDouble();
            rate = ball->ph->timeScale;
        };
        // The fixed seed gives the jittery case the same sequence of frame times in every variant,
        // so the variants can be compared.
        std::mt19937 rng(4242);
        std::uniform_real_distribution<double> jit(0.008, 0.033);
        // Bounds the simulated time at 400 s; two laps of a 180 s song take about 360 s at normal
        // speed. It stops a run that never reaches the game-over panel.
        double limit = 2 * 200.0;
        double elapsed = 0;
        while (elapsed < limit) {
            double dt = jitter ? jit(rng) : fixedDt;
            hb.Step(dt);
            elapsed += dt;
            // The first hop has no landing before it to supply its launch, so the launch is taken
            // at the end of the first frame found LIVE.
            if (!launched && gc->game == GameStatus::LIVE) {
                launched = true;
                t0 = Time::timeAsDouble;
                m0 = music->GetPositionAsDouble();
                rate = ball->ph->timeScale;
            }
            if (debugFall) {
                char line[256];
                Vector3 bp = ball->cTransform->Position();
                std::snprintf(line, sizeof line, "t=%.4f ball(%.3f %.3f %.3f) dest %.3f centerX %.3f pos %.1f ptr %.1f held %d",
                              Time::timeAsDouble, bp.x, bp.y, bp.z, gc->destination, gc->centerX, gc->pos.x,
                              Input::PointerPosition().x, hb.input().IsHeld());
                trace.push_back(line);
                // Keeps the last 40 frames only, so the dump shows what led up to the fall.
                if (trace.size() > 40) trace.erase(trace.begin());
            }
            // Needs launched as well, since the game is also not LIVE before the run starts.
            if (debugFall && gc->game != GameStatus::LIVE && launched && !reported) {
                reported = true;
                for (auto& l : trace) std::fprintf(stderr, "%s\n", l.c_str());
                Vector3 bp = ball->cTransform->Position();
                std::fprintf(stderr, "%s fell after %zu landings at t=%.3f ball (%.3f %.3f %.3f) ts=%.3f\n", label.c_str(),
                             res.contact[0].size() + res.contact[1].size(), Time::timeAsDouble, bp.x, bp.y, bp.z,
                             ball->ph->timeScale);
                for (const Block& b : sp->blockList) {
                    Vector3 p = b.obj->transform.Position();
                    std::fprintf(stderr, "  tile %s idx %d active %d at (%.3f %.3f %.3f) w %.3f\n", b.obj->name.c_str(), b.index,
                                 b.obj->IsActiveSelf(), p.x, p.y, p.z, b.sq->transform.localScale.x);
                }
            }
            // Only this exit sets ended; a run stopped by the time limit leaves it false and is
            // printed as "cut".
            if (UIController::ui->gameover->IsActiveSelf()) {
                res.ended = true;
                break;
            }
        }
        res.landings = static_cast<int>(res.contact[0].size() + res.contact[1].size());
        res.refused = ball->ph->refusedJumps;
        // A ball that falls before the wrap leaves no endless samples; the mean then stays 0
        // instead of dividing by zero.
        if (!res.design[1].empty()) {
            double sum = 0;
            for (double d : res.design[1]) sum += d;
            res.meanDesignEndless = sum / res.design[1].size();
        }
    }
    // The backend went out of scope with the block above, so the folder is deleted only after the
    // game using it is gone.
    std::filesystem::remove_all(dir);
    return res;
}

std::string Row(const char* what, const Stats& s) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "| %s | %zu | %.3f | %.3f | %.3f |", what, s.n, s.median, s.p99, s.max);
    return buf;
}

} // namespace

int main(int argc, char** argv) {
    Log::SetMinLevel(LogLevel::Warn);
    // Refusals and endless entries are logged as errors by design; keep them out of the report.
    Log::SetSink([](LogLevel l, std::string_view t) {
        // Passes on only errors that do not contain "Physic". The length goes to printf explicitly
        // because a string_view need not end in a zero byte.
        if (l == LogLevel::Error && t.find("Physic") == std::string_view::npos)
            std::fprintf(stderr, "%.*s\n", (int)t.size(), t.data());
    });
    struct Case {
        const char* label;
        double dt;
        bool jitter;
    } cases[] = {{"30 fps", 1.0 / 30, false},
                 {"60 fps", 1.0 / 60, false},
                 {"120 fps", 1.0 / 120, false},
                 {"jitter 8-33 ms", 1.0 / 60, true}};
    // The figures in this prose are literals and do not follow the measurements; a change of
    // fixture or tile depth means editing them by hand.
    std::string out =
        "# Beat-sync report\n\n"
        "Song: tests/gameplay/fixtures/long (180 s MP3, 120 bpm, encrypted note file; 280 tiles a lap after "
        "thinning, lead-in and end filling), played by the bot through the pointer for one lap and one endless lap, "
        "headless. Generated by bench/gameplay/beat_sync_report.\n\n"
        "- contact: music time at the instant the ball touches the tile minus the hop's scheduled landing "
        "(beginTime + trustTime, carried to music time from the hop's launch at the hop's rate).\n"
        "- design: that scheduled music time minus (time of the tile's note - one beat), the track builder's own "
        "timing (the start delay is the first note minus one beat).\n"
        "- Contacts are exact: the engine splits the physics step at the instant the ball's sphere meets the "
        "tile's box and raises the trigger there, with Time and the audio position at that instant; the ball "
        "comes down at the height it was launched from, so the hop's parabola ends on the tile top.\n\n"
        "Why the endless lap is off by a whole first gap with the plain restart: the wrap hop (tile N-1 to the "
        "next lap's first tile) begins with SetEndlessMode restarting the song at the start delay, i.e. at the "
        "music time the first lap's tile 0 had. But the ball is only leaving tile N-1 then; it lands on the lap's "
        "tile 0 one first gap later, when the music is already at note 1 minus one beat. Every tile of the lap is "
        "therefore landed firstJumpTime (here 500 ms) after its note. Restarting the song one first gap earlier "
        "(Spawner::alignEndlessMusic, shipped on) mends it: the figures below drop to the first lap's. The built-in "
        "songs only hid the fault by arrangement (first gaps of whole beats over a steady accompaniment); "
        "tests/songs/chart_timing_test.cpp plays the endless lap of a song whose first gap is a beat and a half.\n\n"
        "Why plain lap placement loses the ball at the wrap: it lays each lap out from the start delay, one beat "
        "before the first note, so the lap's first tile stands BallSpeed x jumpTime (2.25 units) beyond where the "
        "wrap hop of one first gap comes down; a tile is 0.8 deep, so the ball falls (279 of 280 landed below). "
        "Laying the laps out from the first note (Spawner::alignEndlessLaps, shipped on) puts the tile under the "
        "ball and changes no timing.\n";
    // Variant 0 has both alignments off, 1 turns on the lap layout, 2 adds the music restart. With
    // four frame-rate cases each, that makes twelve full runs.
    for (int variant = 0; variant < 3; ++variant) {
        bool laps = variant >= 1, musicAlign = variant == 2;
        out += variant == 0 ? "\n## Plain timing (laps laid out from the start delay, music restarts at the wrap hop)\n"
               : variant == 1
                   ? "\n## Laps laid out from the first note, music restarts at the start delay (alignEndlessMusic off)\n"
                   : "\n## Laps from the first note, music restarted one first-gap earlier (shipped default)\n";
        for (const Case& c : cases) {
            Result r = Run(c.label, c.dt, c.jitter, laps, musicAlign);
            char head[300];
            std::snprintf(head, sizeof head,
                          "\n### %s: %d landings (lap of %d tiles), %d refused, run %s, mean endless design %.1f ms\n\n", c.label,
                          r.landings, r.lapTiles, r.refused, r.ended ? "ended" : "cut", r.meanDesignEndless);
            out += head;
            out += "| measure (|ms|) | n | median | p99 | max |\n|---|---|---|---|---|\n";
            out += Row("contact, first lap", Summarise(r.contact[0])) + "\n";
            out += Row("contact, endless lap", Summarise(r.contact[1])) + "\n";
            out += Row("design, first lap", Summarise(r.design[0])) + "\n";
            out += Row("design, endless lap", Summarise(r.design[1])) + "\n";
        }
    }
    std::fputs(out.c_str(), stdout);
    // The report has already gone to stdout, so a file that cannot be opened costs only the copy.
    if (argc > 1)
        if (FILE* f = std::fopen(argv[1], "w")) {
            std::fputs(out.c_str(), f);
            std::fclose(f);
        }
    return 0;
}
