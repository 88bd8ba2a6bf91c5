// Fuzzes the whole path from file bytes to a verdict: magic check, streamed decoding at the
// reduced rate, onset envelope and tempo fit. Any input must end in a verdict with a tempo
// inside the range (when ok) and a first beat inside one beat.
#include "beat/beat_tracker.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        char tmpl[] = "/tmp/pj_fuzz_beat_XXXXXX";
        const int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        return std::string(tmpl);
    }();
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    pj::beat::BeatOptions opt;
    opt.maxSeconds = 30;
    opt.minSeconds = 1;
    const pj::beat::BeatResult r = pj::beat::AnalyseBeatFile(path, opt);
    if (r.status == pj::beat::BeatStatus::Ok) {
        if (!(r.bpm >= opt.tempo.minBpm * 0.97 && r.bpm <= opt.tempo.maxBpm * 1.03)) {
            std::fprintf(stderr, "tempo out of range: %f\n", r.bpm);
            std::abort();
        }
        if (!(r.firstBeat >= 0 && r.firstBeat < 60.0 / r.bpm)) {
            std::fprintf(stderr, "first beat outside one beat: %f\n", r.firstBeat);
            std::abort();
        }
    } else if (r.reason.empty()) {
        std::fprintf(stderr, "a verdict without a reason\n");
        std::abort();
    }
    return 0;
}
