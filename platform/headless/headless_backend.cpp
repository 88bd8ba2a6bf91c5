// HeadlessBackend: wires an Engine to deterministic stand-ins. Stub values are chosen so
// tests read naturally: a 720x1280 portrait screen (the UI reference size, scale factor 1),
// 1/60 s frames, device "Headless Test Device" in "US", a fresh temp data folder per backend.
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "engine/audio/audio_clip.h"
#include "engine/file_system.h"
#include "engine/random.h"
#include "engine/time.h"

namespace pj {

// ---- audio ----

double HeadlessAudioDevice::Now() { return Time::unscaledTimeAsDouble; }

// Works out the position without changing the voice: a paused voice stays at its stored position,
// a playing one adds the time since `mark` times the rate. At rate 2, half a second after position
// 1 it reads 2.
double HeadlessAudioDevice::Current(const Voice& v) const {
    double len = v.clip ? v.clip->lengthAsDouble() : 0;
    double p = v.position;
    if (!v.paused) p += (Now() - v.mark) * v.rate;
    // A missing or empty clip reads 0, which also keeps a zero length out of fmod.
    if (len <= 0) return 0;
    if (v.loop) {
        p = std::fmod(p, len);
        // fmod keeps the sign of its input, so -1 in a 4 s loop becomes 3.
        if (p < 0) p += len;
        return p;
    }
    return std::clamp(p, 0.0, len);
}

// Call this before changing rate, loop or pause; otherwise the time already played would be
// recomputed under the new setting.
void HeadlessAudioDevice::Fold(Voice& v) const {
    v.position = Current(v);
    v.mark = Now();
}

VoiceId HeadlessAudioDevice::Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& p) {
    ++playCalls;
    Voice v;
    v.clip = std::move(clip);
    v.position = std::max(0.0, p.startSeconds);
    v.mark = Now();
    v.rate = p.rate;
    v.volume = p.volume;
    v.loop = p.loop;
    v.paused = p.paused;
    // Ids count up and are not reused, so the id of a stopped voice stays unknown.
    VoiceId id = next_++;
    voices_[id] = std::move(v);
    return id;
}

void HeadlessAudioDevice::Stop(VoiceId id) { voices_.erase(id); }

void HeadlessAudioDevice::Pause(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end() || it->second.paused) return;
    Fold(it->second);
    it->second.paused = true;
}

void HeadlessAudioDevice::Resume(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end() || !it->second.paused) return;
    // Moving the mark leaves out the time spent paused; the position was folded when the pause
    // began.
    it->second.mark = Now();
    it->second.paused = false;
}

void HeadlessAudioDevice::Seek(VoiceId id, double seconds) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    double len = it->second.clip ? it->second.clip->lengthAsDouble() : 0;
    // Seeking past the end stops at the end, and a voice without a clip goes to 0.
    it->second.position = std::clamp(seconds, 0.0, len);
    it->second.mark = Now();
}

double HeadlessAudioDevice::Position(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? 0 : Current(it->second);
}

void HeadlessAudioDevice::SetRate(VoiceId id, float rate) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Fold(it->second); // the new rate applies from now on
    it->second.rate = rate;
}

void HeadlessAudioDevice::SetVolume(VoiceId id, float volume) {
    if (auto it = voices_.find(id); it != voices_.end()) it->second.volume = volume;
}

void HeadlessAudioDevice::SetLoop(VoiceId id, bool loop) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    // Folding uses the old mode: a 2 s loop played for 5 s stands at 1. Without it, switching the
    // loop off would clamp 5 to 2 and end the voice.
    Fold(it->second);
    it->second.loop = loop;
}

// A voice that has run out is no longer playing, yet it stays in the map, and Exists stays true,
// until Stop.
bool HeadlessAudioDevice::IsPlaying(VoiceId id) const {
    auto it = voices_.find(id);
    if (it == voices_.end() || it->second.paused) return false;
    const Voice& v = it->second;
    if (v.loop) return true;
    double len = v.clip ? v.clip->lengthAsDouble() : 0;
    return v.position + (Now() - v.mark) * v.rate < len;
}

bool HeadlessAudioDevice::Exists(VoiceId id) const { return voices_.count(id) != 0; }

const HeadlessAudioDevice::Voice* HeadlessAudioDevice::Find(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

// ---- input ----

PointerSample HeadlessInput::Poll() {
    PointerSample s;
    s.held = held_;
    s.wentDown = down_;
    s.wentUp = up_;
    s.position = pos_;
    s.backHeld = backHeld_;
    s.backWentDown = backDown_;
    s.backWentUp = backUp_;
    s.scrollDelta = wheel_;
    // Edges and wheel movement are handed out once and then cleared; held states and the position
    // carry over to the next poll.
    wheel_ = 0;
    down_ = up_ = backDown_ = backUp_ = false;
    return s;
}

void HeadlessInput::PressAt(float x, float y) {
    pos_ = {x, y};
    held_ = true;
    down_ = true;
}

void HeadlessInput::DragTo(float x, float y) { pos_ = {x, y}; }

void HeadlessInput::Release() {
    // A release without a press makes no edge. Press and release before one poll report both edges
    // with held already false.
    if (!held_ && !down_) return;
    held_ = false;
    up_ = true;
}

// ---- backend ----

HeadlessBackend::HeadlessBackend(HeadlessOptions options) : options_(std::move(options)) {
    input_.width = options_.screenWidth;
    input_.height = options_.screenHeight;
    services_.dataPath = options_.dataPath;
    if (services_.dataPath.empty()) {
        std::random_device rd;
        auto dir = std::filesystem::temp_directory_path() / ("pondjump-headless-" + std::to_string(rd()) + std::to_string(rd()));
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        ownedTempDir_ = dir.string();
        services_.dataPath = ownedTempDir_;
    }
    // Files the game names in its data folder land in this backend's folder, never in the
    // user's own; the folder set before comes back when the backend goes.
    previousDataPath_ = FileSystem::DataPathSetting();
    // The folder is set before the engine is built, so start-up code that asks for it finds this
    // one.
    FileSystem::SetPersistentDataPath(services_.dataPath);
    services_.packagePath = options_.packagePath;
#ifdef PONDJUMP_SOURCE_DIR
    if (services_.packagePath.empty()) services_.packagePath = std::string(PONDJUMP_SOURCE_DIR) + "/assets/package";
#endif
    EnginePlatform p;
    p.audio = &audio_;
    p.renderer = &renderer_;
    p.input = &input_;
    p.clock = &clock_;
    p.services = &services_;
    engine_ = std::make_unique<Engine>(p);
    // Seeding comes after the engine is built, so random draws made during construction cannot
    // shift the sequence.
    Random::InitState(options_.seed);
}

HeadlessBackend::~HeadlessBackend() {
    // The engine goes first, while the devices it points to and the data folder are still there.
    engine_.reset();
    if (previousDataPath_.empty()) FileSystem::ResetDataPath();
    else FileSystem::SetPersistentDataPath(previousDataPath_);
    // Only a folder made by the constructor is deleted; one given in the options is left alone.
    if (!ownedTempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(ownedTempDir_, ec);
    }
}

void HeadlessBackend::Step(double dt) {
    // The clock moves first, so code that reads it during the step sees the new time.
    clock_.now += dt;
    engine_->Step(dt);
}

void HeadlessBackend::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void HeadlessBackend::StepFor(double seconds) {
    // The small margin absorbs rounding in the summed frame times, so 2 s at 1/60 s takes 120
    // steps, not 121.
    double end = clock_.now + seconds - 1e-9;
    while (clock_.now < end) Step();
}

void HeadlessBackend::Tap(float x, float y) {
    PressAt(x, y);
    // The step between the two calls gives the press a frame of its own in which the pointer reads
    // as held.
    Step();
    Release();
    Step();
}

} // namespace pj
