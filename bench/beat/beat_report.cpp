// beat_report: accuracy of the beat tracker on the built-in songs and on a generated clip
// corpus (tools/beatclips/make_clips.py writes the clips and their truth to manifest.json).
// Prints one row per file and the summary as Markdown; the phase is read back through the
// tempo text, so the offset error is the one the game gets. Timing lives in bench_beat.
#include "beat/beat_tracker.h"
#include "beat/tempo_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace pj::beat;

namespace {

// One measured file. Analyse sets the names, the truth, the result and the time, then Evaluate
// derives the remaining fields from them, so Evaluate must run last.
struct Row {
    std::string name, kind;
    double trueBpm = 0, trueBeat = 0;
    BeatResult r;
    // Tempo and offset as read back from the tempo text. Both stay 0 when the analysis gave no
    // tempo.
    float readTempo = 0, readOffset = 0;
    bool strict = false, tolerant = false;
    double phaseErrMs = 0;
    double seconds = 0;
};

// The tolerance is a share of b, so the true value must be the second argument: with b = 120 and
// tol = 0.02, a may lie from 117.6 to 122.4.
bool Within(double a, double b, double tol) { return std::fabs(a - b) <= tol * b; }

// Fills the verdicts and the phase error from r, trueBpm and trueBeat, which must already be set.
void Evaluate(Row& row) {
    const double bpm = row.r.bpm;
    row.strict = row.r.status == BeatStatus::Ok && Within(bpm, row.trueBpm, 0.02);
    row.tolerant = false;
    // Tempos a listener could also tap count as tolerant: for a true 120 these are 120, 240, 60,
    // 180 and 80, each within 2 % of itself. The factor 1.0 makes every strict row tolerant too.
    for (double f : {1.0, 2.0, 0.5, 1.5, 2.0 / 3.0})
        if (row.r.status == BeatStatus::Ok && Within(bpm, row.trueBpm * f, 0.02)) row.tolerant = true;
    // An unsure verdict still carries the grid it found: its row shows that grid's error
    // (the summary counts strict files only).
    if (row.r.bpm > 0) {
        auto read = ReadTempoText(TempoTextFor(row.r.bpm, row.r.firstBeat));
        if (read) {
            row.readTempo = read->first;
            row.readOffset = read->second;
        }
    }
    const double beat = 60.0 / row.trueBpm;
    // fmod keeps the sign of its first argument, so d lies strictly between minus one beat and one
    // beat. The two folds below bring it to the nearest beat: at 120 BPM, a read offset of 0.49 s
    // against a true 0.02 s gives 0.47, then -0.03, reported as -30 ms (early). An offset of one
    // whole beat folds to the same error as 0.
    double d = std::fmod(static_cast<double>(row.readOffset) - row.trueBeat, beat);
    if (d < -beat / 2) d += beat;
    if (d > beat / 2) d -= beat;
    row.phaseErrMs = d * 1000;
}

// Linear interpolation between the two nearest ranks, on a sorted copy so that the caller's order
// survives. For {10, 20, 30, 40} and q = 0.9, pos is 2.7, giving 30 x 0.3 + 40 x 0.7 = 37. An
// empty set gives 0.
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const size_t i = static_cast<size_t>(pos);
    const double f = pos - static_cast<double>(i);
    // At q = 1 there is no upper neighbour, so the last value is returned as it is.
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

// Builds one table row; its columns must stay in step with the header written in main.
std::string Summary(const std::vector<Row>& rows, const std::string& label) {
    int strict = 0, tolerant = 0, unsure = 0, failed = 0;
    double seconds = 0;
    std::vector<double> err;
    for (const Row& r : rows) {
        strict += r.strict;
        tolerant += r.tolerant;
        unsure += r.r.status == BeatStatus::Unsure;
        failed += r.r.status == BeatStatus::Failed;
        seconds += r.seconds;
        // Offset errors count only where the tempo is right: against a grid of another tempo the
        // distance to the true beat changes from beat to beat.
        if (r.strict) err.push_back(std::fabs(r.phaseErrMs));
    }
    char buf[512];
    // At least 1, so an empty set prints zeros instead of dividing by zero.
    const double n = static_cast<double>(std::max<size_t>(1, rows.size()));
    std::snprintf(buf, sizeof buf, "| %s | %zu | %d (%.0f %%) | %d (%.0f %%) | %d / %d | %.1f | %.1f | %.1f | %.3f |\n",
                  label.c_str(), rows.size(), strict, 100 * strict / n, tolerant, 100 * tolerant / n, unsure, failed,
                  Quantile(err, 0.5), Quantile(err, 0.9), err.empty() ? 0.0 : *std::max_element(err.begin(), err.end()),
                  seconds / n);
    return buf;
}

// Runs and scores one file. The bpm is a divisor here and in Evaluate.
Row Analyse(const std::string& path, const std::string& name, const std::string& kind, double bpm, double firstBeat,
            int reduction) {
    Row row;
    row.name = name;
    row.kind = kind;
    row.trueBpm = bpm;
    // Reduced to the first beat of the grid, as a catalogue may name a later one: at 120 BPM, 1.3
    // s becomes 0.3 s.
    row.trueBeat = std::fmod(firstBeat, 60.0 / bpm);
    const auto t0 = std::chrono::steady_clock::now();
    row.r = AnalyseBeatFile(path, {}, nullptr, reduction);
    // Taken before Evaluate, so scoring stays out of the time per file.
    row.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Evaluate(row);
    return row;
}

} // namespace

// Returns 2 for bad arguments and 1 for an unreadable manifest. Poor accuracy does not change the
// exit code.
int main(int argc, char** argv) {
    std::string clips, out, source = PONDJUMP_SOURCE_DIR;
    int reduction = -1;
    bool rowsToo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last without its value fails the i + 1 test and ends in the usage
        // message.
        if (a == "--clips" && i + 1 < argc) clips = argv[++i];
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--reduction" && i + 1 < argc) reduction = std::atoi(argv[++i]);
        else if (a == "--rows") rowsToo = true;
        else {
            std::fprintf(stderr, "usage: beat_report [--clips DIR] [--reduction -1|0|1|2] [--rows] [--out FILE]\n");
            return 2;
        }
    }
    std::vector<Row> songs, corpus;
    // Built-in songs: tempo and first beat (startTime) from their catalogue.
    for (const char* cat : {"/assets/package/Sound/songconfig.txt", "/assets/remote/songconfig.json"}) {
        std::ifstream in(source + cat);
        // With exceptions off, a missing or malformed catalogue parses to a discarded value, which
        // is not an array and is skipped.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (!j.is_array()) continue;
        for (const auto& s : j) {
            const std::string file = s.value("path", "");
            const bool package = std::string(cat).find("package") != std::string::npos;
            const std::string path = source + (package ? "/assets/package/" : "/assets/remote/") + file;
            // Songs listed but not present on disk are left out, so they don't count as failures.
            if (!std::ifstream(path)) continue;
            // A path listed in both catalogues is measured once, with the truth from the package
            // one, which is read first.
            bool seen = false;
            for (const Row& r : songs) seen |= r.name == file;
            if (seen) continue;
            songs.push_back(Analyse(path, file, "song", s.value("bmp", 0.0), s.value("startTime", 0.0), reduction));
        }
    }
    nlohmann::json manifest;
    if (!clips.empty()) {
        std::ifstream in(clips + "/manifest.json");
        manifest = nlohmann::json::parse(in, nullptr, false);
        if (!manifest.is_object()) {
            std::fprintf(stderr, "beat_report: no manifest.json in %s\n", clips.c_str());
            return 1;
        }
        // Without a "clips" key this access yields null, and the loop runs zero times.
        for (const auto& c : manifest["clips"]) {
            std::ostringstream kind;
            // The text must begin with "drums" or "no drums": the split into percussion sets below
            // tests that prefix.
            kind << (c.value("percussion", false) ? "drums" : "no drums") << ", " << c.value("beats_per_bar", 4) << "/4"
                 << (c.value("swing", 0.5) > 0.5 ? ", swing" : "") << ", " << c.value("comp", "");
            corpus.push_back(Analyse(clips + "/" + c.value("file", ""), c.value("file", ""), kind.str(), c.value("bpm", 0.0),
                                     c.value("first_beat", 0.0), reduction));
        }
    }

    std::ostringstream md;
    md << "| set | files | strict (2 %) | octave-tolerant | unsure / failed | offset median ms | p90 ms | max ms | s / file |\n"
       << "|---|---|---|---|---|---|---|---|---|\n";
    md << Summary(songs, "built-in songs");
    if (!corpus.empty()) {
        std::vector<Row> drums, plain;
        // rfind with position 0 matches only at the start, so "no drums" goes to plain.
        for (const Row& r : corpus) (r.kind.rfind("drums", 0) == 0 ? drums : plain).push_back(r);
        md << Summary(corpus, "clips (seed " + std::to_string(manifest.value("seed", 0)) + ")");
        md << Summary(drums, "  with percussion");
        md << Summary(plain, "  without percussion");
        // Pools the files themselves rather than averaging the rows above, so quantiles and
        // percentages weigh each file equally.
        std::vector<Row> all = songs;
        all.insert(all.end(), corpus.begin(), corpus.end());
        md << Summary(all, "all");
    }
    if (rowsToo) {
        md << "\n| file | kind | true bpm | found bpm | status | conf | half/beat | seed bpm | offset err ms | s |\n"
           << "|---|---|---|---|---|---|---|---|---|---|\n";
        std::vector<Row> all = songs;
        all.insert(all.end(), corpus.begin(), corpus.end());
        for (const Row& r : all) {
            char buf[512];
            std::snprintf(buf, sizeof buf, "| %s | %s | %.2f | %.2f%s | %s | %.2f | %.2f | %.1f | %+.1f | %.3f |\n",
                          r.name.c_str(), r.kind.c_str(), r.trueBpm, r.r.bpm,
                          r.strict ? "" : (r.tolerant ? " (octave)" : " (wrong)"), BeatStatusName(r.r.status), r.r.confidence,
                          r.r.halfBeatRatio, r.r.seedBpm, r.phaseErrMs, r.seconds);
            md << buf;
        }
    }
    // The report is printed once, when all files are done; the optional output file gets the same
    // text.
    std::fputs(md.str().c_str(), stdout);
    if (!out.empty()) std::ofstream(out) << md.str();
    return 0;
}
