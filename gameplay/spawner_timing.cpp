// Spawner, the song's timing: preparing the notes (thinning, lead-in, end filling, start
// delay), the tempo-mode endless mark, the hop gaps fed to the ball, the music clock and the
// music start, with the earlier restart of an endless lap. Placement lives in spawner.cpp.
#include <algorithm>
#include <cmath>
#include <string>

#include "data/audio_offset.h"
#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "engine/log.h"
#include "engine/time.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "tuning/remote_variables.h"
#include "gameplay/spawner.h"

namespace pj {

static BallPhysicalController* Ph() { return BallController::instance ? BallController::instance->ph : nullptr; }

int Spawner::EndlessMark(float musicLength, float jumpTime, int blockTotal) {
    float lead = jumpTime * static_cast<float>(blockTotal - 2);
    return static_cast<int>(musicLength - lead); // the integer part: a short song marks 0, not -1
}

void Spawner::PrepareNotes(std::vector<NoteData>& notes, float jumpTime, float musicLength, float startTime, float& firstJumpTime,
                           float& delayTime) {
    if (!notes.empty()) {
        // Thin: drop notes closer than 0.6 beat to the last kept one (and notes out of order).
        std::vector<NoteData> kept;
        kept.reserve(notes.size());
        float prev = 0;
        for (const NoteData& n : notes) {
            if (prev > 0 && n.timeAppear - prev < 0.6f * jumpTime) continue;
            kept.push_back(n);
            prev = n.timeAppear;
        }
        notes = std::move(kept);
    }
    if (notes.size() == 1 || (notes.size() >= 2 && !(notes[1].timeAppear - notes[0].timeAppear > 0))) {
        // One note, or a first gap of zero, gives no hop length to repeat: play by tempo.
        Log::Error("Pondjump Spawner.Awake ex: notes give no first gap, playing by tempo");
        notes.clear();
    } else if (notes.size() >= 2) {
        // Notes stacked just after time 0 escape the thinning and can give a first gap of
        // microseconds: filling the end with it would take millions of notes (or never end,
        // once the gap is below the float step). Real songs need a few thousand at most.
        constexpr double kMaxFillers = 100000;
        const float gap = notes[1].timeAppear - notes[0].timeAppear;
        const double fillers = (static_cast<double>(musicLength) - notes.back().timeAppear) / gap;
        // Each step must also move the float time forwards, up to the end of the music.
        if (fillers > kMaxFillers || (fillers >= 1 && !(musicLength + gap > musicLength))) {
            Log::Error("Pondjump Spawner.Awake ex: first gap " + std::to_string(gap) +
                       " s is too short to fill the song, playing by tempo");
            notes.clear();
        }
    }
    if (notes.empty()) {
        firstJumpTime = 0;
        delayTime = startTime - jumpTime;
        return;
    }
    firstJumpTime = notes[1].timeAppear - notes[0].timeAppear;
    if (notes[0].timeAppear - firstJumpTime > 0) {
        NoteData lead;
        lead.timeAppear = notes[0].timeAppear - firstJumpTime;
        lead.nodeID = -1;
        notes.insert(notes.begin(), lead);
    }
    delayTime = notes[0].timeAppear;
    while (notes.back().timeAppear + firstJumpTime <= musicLength) {
        NoteData fill;
        fill.timeAppear = notes.back().timeAppear + firstJumpTime;
        fill.nodeID = -1;
        notes.push_back(fill);
    }
    delayTime -= jumpTime;
}

void Spawner::PlayMusic(bool isContinue) {
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    if (!music) return;
    bool on = Configuration::instance ? Configuration::instance->musicIsOn : true;
    music->SetVolume(on ? 1.0f : 0.0f);
    float start = isContinue ? savedMusicTime : delayTime + RemoteVariables::FixLatency() + AudioOffset::Seconds();
    if (delayedPlay_) StopRoutine(delayedPlay_);
    delayedPlay_ = {};
    if (restartingEndless_ && alignEndlessMusic) {
        start -= firstJumpTime;
        if (start < -1e-4f) {
            // The lap's first landing comes before the song's start: hold the song at its
            // beginning until then, or the whole lap would hear it late.
            BallPhysicalController* ph = Ph();
            double ts = ph && ph->timeScale > 0 ? ph->timeScale : 1.0;
            music->SetPosition(0, true);
            delayedPlay_ = StartRoutine(PlayAt(Time::timeAsDouble - start / ts, ts));
            return;
        }
        start = std::max(start, 0.0f); // rounding of the note times, not a wait
    }
    music->SetPosition(start, false);
    if (start >= 0) music->SmoothPlay(1.0f);
    else StartRoutine(PlayNextFrame());
}

void Spawner::RestartForEndless() {
    restartingEndless_ = true;
    PlayMusic(false);
    restartingEndless_ = false;
}

Routine Spawner::PlayAt(double when, double rate) {
    co_await Wait::Until([when] { return Time::timeAsDouble >= when; });
    delayedPlay_ = {};
    // Resumed at a frame, not at the instant: start as far in as the song should be by now.
    if (SuperpoweredSDK* music = SuperpoweredSDK::instance) {
        music->SetPosition(static_cast<float>((Time::timeAsDouble - when) * rate), false);
        music->SmoothPlay(1.0f);
    }
}

Routine Spawner::PlayNextFrame() {
    co_await Wait::NextFrame();
    if (SuperpoweredSDK::instance) SuperpoweredSDK::instance->SmoothPlay(1.0f);
}

float Spawner::GetCurrentJumpTime(bool count) {
    const int N = static_cast<int>(noteDatas.size());
    if (N == 0) return jumpTime;
    if (count) {
        currentJumpNote += 1;
        if (currentJumpNote >= N) currentJumpNote = 0;
    }
    int c = currentJumpNote;
    if (c != 0) {
        if (c < 0) c = 0; // a revive that stepped back from 0 aims at the first gap again
        else return noteDatas[c].timeAppear - noteDatas[c - 1].timeAppear;
    }
    if (count)
        if (BallPhysicalController* ph = Ph()) ph->SetEndlessMode();
    return firstJumpTime;
}

void Spawner::DecreaseJumpNote() {
    if (currentJumpNote > 0) currentJumpNote -= 1;
}

float Spawner::GetMusicTime() const {
    float pos = SuperpoweredSDK::instance ? SuperpoweredSDK::instance->GetPosition() : 0.0f;
    // The remote latency of the build plus the player's own, measured on this device.
    return pos - RemoteVariables::FixLatency() - AudioOffset::Seconds();
}

} // namespace pj
