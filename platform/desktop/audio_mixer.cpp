// AudioMixer: voices with linear resampling, one-shot effects, per-voice clocks, master bus.
#include "platform/desktop/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pj::desktop {

namespace {
// Mixes streamed voices and short effects into one interleaved stereo buffer per Render call. A
// caller acquires a voice, gives it a stream with SetStream, then plays, pauses or seeks it;
// Render pulls its samples through RenderVoice and Fetch, adds the one-shots, applies the headroom
// and runs the limiter. mutex_ guards voices, one-shots and observer. Position reads just a
// voice's clock, so whatever moves the read point must also keep that clock informed.
constexpr std::size_t kBufferFrames = 4096;
}

std::size_t MemoryPcmStream::Read(float* dst, std::size_t frames) {
    const std::int64_t total = LengthFrames();
    // Reads short near the end and gives 0 at the end, which Fetch takes as the stream having run
    // dry.
    const std::int64_t n = std::clamp<std::int64_t>(total - pos_, 0, static_cast<std::int64_t>(frames));
    if (n > 0) {
        std::memcpy(dst, samples_->data() + pos_ * channels_, static_cast<std::size_t>(n * channels_) * sizeof(float));
        pos_ += n;
    }
    return static_cast<std::size_t>(n);
}

bool MemoryPcmStream::Seek(std::int64_t frame) {
    // Seeking to exactly the length is allowed; the next Read then returns 0.
    if (frame < 0 || frame > LengthFrames()) {
        return false;
    }
    pos_ = frame;
    return true;
}

AudioMixer::AudioMixer(int deviceRate, TimeSource now) : deviceRate_(deviceRate), now_(std::move(now)), limiter_(deviceRate) {}

// Returns -1 when no voice is free. Volume, rate and loop keep the last owner's values until
// SetStream resets them.
int AudioMixer::AcquireVoice() {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < kVoices; ++i) {
        if (!voices_[i].used) {
            voices_[i].used = true;
            return i;
        }
    }
    return -1;
}

void AudioMixer::ReleaseVoice(int voice) {
    std::unique_ptr<PcmStream> old;
    {
        std::lock_guard lock(mutex_);
        if (!IsValid(voice)) {
            return;
        }
        old = std::move(voices_[voice].stream);
        Voice& v = voices_[voice];
        v.used = false;
        v.playing = false;
        v.bufFrames = 0;
        v.clock.Reset(0);
    }
    // `old` (a decoder) is destroyed here, outside the audio lock.
}

void AudioMixer::SetStream(int voice, std::unique_ptr<PcmStream> stream) {
    // Declared before the lock below, so it is destroyed after that lock is released: tearing down
    // the old decoder does not hold up Render.
    std::unique_ptr<PcmStream> old;
    const std::size_t need = stream ? kBufferFrames * static_cast<std::size_t>(std::clamp(stream->Channels(), 1, 2)) : 0;
    std::vector<float> buf;
    {
        std::lock_guard lock(mutex_);
        if (IsValid(voice) && voices_[voice].buf.size() < need) {
            buf.resize(need); // allocated outside the audio lock; a voice keeps its buffer after
        }
    }
    std::lock_guard lock(mutex_);
    if (!IsValid(voice)) {
        return;
    }
    Voice& v = voices_[voice];
    old = std::move(v.stream);
    v.stream = std::move(stream);
    v.playing = false;
    v.ended = false;
    v.loop = false;
    v.volume = 1;
    v.rate = 1;
    if (v.buf.size() < need) {
        v.buf.swap(buf);
    }
    // At least 1, because positions and lengths are divided by it.
    v.srcRate = v.stream ? std::max(1, v.stream->SampleRate()) : deviceRate_;
    v.channels = v.stream ? std::clamp(v.stream->Channels(), 1, 2) : 2;
    v.length = v.stream ? v.stream->LengthFrames() : 0;
    // Rewinds the new stream and discards frames buffered from the old one, so it must follow the
    // assignment of v.stream.
    SeekVoice(v, 0);
    v.clock.Reset(0);
}

// Callers hold mutex_. The buffer is emptied with bufStart on the target frame, so the next Fetch
// reads from there. A missing stream or a failed seek marks the source dry, which ends the voice
// at its next render. The clock is left alone: callers set it themselves.
void AudioMixer::SeekVoice(Voice& v, std::int64_t frame) {
    v.frame = std::max<std::int64_t>(0, frame);
    v.frac = 0;
    v.bufStart = v.frame;
    v.bufFrames = 0;
    v.sourceDry = !v.stream || !v.stream->Seek(v.frame);
    v.ended = false;
}

void AudioMixer::Play(int voice) {
    std::lock_guard lock(mutex_);
    if (!IsValid(voice) || !voices_[voice].stream) {
        return;
    }
    Voice& v = voices_[voice];
    if (v.ended) { // playing again after the end starts over, as a player expects
        SeekVoice(v, 0);
        v.clock.Reset(0);
    }
    v.playing = true;
}

void AudioMixer::Pause(int voice) {
    std::lock_guard lock(mutex_);
    if (!IsValid(voice)) {
        return;
    }
    Voice& v = voices_[voice];
    if (v.playing) {
        v.playing = false;
        // Frozen at the read point, so the paused position matches what was rendered.
        v.clock.Freeze(PositionOf(v));
    }
}

void AudioMixer::Stop(int voice) {
    std::lock_guard lock(mutex_);
    if (!IsValid(voice)) {
        return;
    }
    Voice& v = voices_[voice];
    v.playing = false;
    SeekVoice(v, 0);
    v.clock.Reset(0);
}

void AudioMixer::SetLoop(int voice, bool loop) {
    std::lock_guard lock(mutex_);
    if (IsValid(voice)) {
        voices_[voice].loop = loop;
    }
}

void AudioMixer::SetVolume(int voice, float volume) {
    std::lock_guard lock(mutex_);
    if (IsValid(voice)) {
        voices_[voice].volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

void AudioMixer::SetRate(int voice, double rate) {
    std::lock_guard lock(mutex_);
    // Zero, negative and non-finite rates are ignored and the old rate stays; a rate of 20 becomes
    // 8.
    if (IsValid(voice) && rate > 0 && std::isfinite(rate)) {
        voices_[voice].rate = std::clamp(rate, 0.05, 8.0);
    }
}

void AudioMixer::SetPosition(int voice, double seconds) {
    std::lock_guard lock(mutex_);
    if (!IsValid(voice) || !std::isfinite(seconds)) {
        return;
    }
    Voice& v = voices_[voice];
    // Rounded to a whole source frame: 1.5 s at 44100 Hz is frame 66150. The clock is then set
    // from that frame, not from the seconds asked for.
    std::int64_t frame = std::llround(std::max(0.0, seconds) * v.srcRate);
    // A length of 0 gives no upper bound, so the frame is passed on as it is.
    if (v.length > 0) {
        frame = std::min(frame, v.length);
    }
    SeekVoice(v, frame);
    v.clock.Reset(static_cast<double>(frame) / v.srcRate);
}

bool AudioMixer::IsPlaying(int voice) const {
    std::lock_guard lock(mutex_);
    return IsValid(voice) && voices_[voice].playing;
}

bool AudioMixer::HasEnded(int voice) const {
    std::lock_guard lock(mutex_);
    return IsValid(voice) && voices_[voice].ended;
}

double AudioMixer::LengthSeconds(int voice) const {
    std::lock_guard lock(mutex_);
    return IsValid(voice) ? static_cast<double>(voices_[voice].length) / voices_[voice].srcRate : 0.0;
}

double AudioMixer::Position(int voice) { return PositionAt(voice, now_()); }

double AudioMixer::PositionAt(int voice, double now) {
    // No mixer lock: the clock has its own, so the game never waits for a decode.
    if (voice < 0 || voice >= kVoices) {
        return 0;
    }
    return std::max(0.0, voices_[voice].clock.Position(now));
}

// Gives the exact read point but takes the lock, so unlike Position it can wait for a Render in
// progress.
double AudioMixer::TruePosition(int voice) const {
    std::lock_guard lock(mutex_);
    return IsValid(voice) ? PositionOf(voices_[voice]) : 0.0;
}

double AudioMixer::DevicePace(int voice) const {
    return (voice >= 0 && voice < kVoices) ? voices_[voice].clock.DevicePace() : 1.0;
}

double AudioMixer::PositionOf(const Voice& v) const { return (static_cast<double>(v.frame) + v.frac) / v.srcRate; }

// One voice is observed at a time. The observer runs inside Render with mutex_ held, so a slow one
// delays the audio and callers waiting for the lock.
void AudioMixer::SetBlockObserver(int voice, BlockObserver observer) {
    std::lock_guard lock(mutex_);
    observedVoice_ = voice;
    observer_ = std::move(observer);
}

void AudioMixer::SetMasterVolume(float v) {
    std::lock_guard lock(mutex_);
    master_ = std::clamp(v, 0.0f, 1.0f);
}

void AudioMixer::PlayOneShot(std::shared_ptr<const std::vector<float>> samples, int sampleRate, int channels, float volume) {
    if (!samples || samples->empty() || sampleRate <= 0 || (channels != 1 && channels != 2)) {
        return;
    }
    std::lock_guard lock(mutex_);
    // Takes the first free slot; with none free, the one with the lowest serial, which is the
    // effect started longest ago, is cut off.
    OneShot* slot = &oneShots_[0];
    for (OneShot& s : oneShots_) {
        if (!s.samples) {
            slot = &s;
            break;
        }
        if (s.serial < slot->serial) {
            slot = &s;
        }
    }
    slot->samples = std::move(samples);
    slot->channels = channels;
    // Source frames per output frame: a 22050 Hz effect on a 44100 Hz device advances by 0.5.
    slot->step = static_cast<double>(sampleRate) / deviceRate_;
    slot->pos = 0;
    slot->volume = std::clamp(volume, 0.0f, 1.0f);
    slot->serial = ++serial_;
}

// Makes frame idx readable and, where the stream still has it, idx + 1 for the interpolation.
// Returns false when idx itself lies past the last decoded frame. With frames 0 to 4095 buffered
// and idx 4095, that one frame moves to the front and up to 4095 more are read behind it.
bool AudioMixer::Fetch(Voice& v, std::int64_t idx) {
    const std::int64_t end = v.bufStart + static_cast<std::int64_t>(v.bufFrames);
    if (idx + 1 < end) {
        return true;
    }
    if (!v.sourceDry && v.stream) {
        // Keep frames from idx on, then top the buffer up from the stream.
        const std::size_t ch = static_cast<std::size_t>(v.channels);
        // At high rates idx may have jumped past the buffer. Then everything buffered is dropped
        // and bufStart moves to the old end, which is where the stream will read next.
        const std::size_t drop =
            static_cast<std::size_t>(std::clamp<std::int64_t>(idx - v.bufStart, 0, static_cast<std::int64_t>(v.bufFrames)));
        const std::size_t keep = v.bufFrames - drop;
        if (drop > 0 && keep > 0) {
            std::memmove(v.buf.data(), v.buf.data() + drop * ch, keep * ch * sizeof(float));
        }
        v.bufStart += static_cast<std::int64_t>(drop);
        v.bufFrames = keep;
        const std::size_t cap = v.buf.size() / ch;
        while (v.bufFrames < cap) {
            const std::size_t got = v.stream->Read(v.buf.data() + v.bufFrames * ch, cap - v.bufFrames);
            // A short read just loops again; zero frames is what marks the end.
            if (got == 0) {
                v.sourceDry = true;
                break;
            }
            v.bufFrames += got;
        }
    }
    return idx < v.bufStart + static_cast<std::int64_t>(v.bufFrames);
}

void AudioMixer::RenderVoice(Voice& v, float* out, int frames, double now) {
    // Source frames per output frame: at rate 1, a 44100 Hz stream on a 48000 Hz device advances
    // by 0.91875.
    const double step = v.rate * v.srcRate / deviceRate_;
    const double startPos = PositionOf(v);
    const float vol = v.volume * master_;
    const std::size_t ch = static_cast<std::size_t>(v.channels);
    bool wrapped = false;
    int i = 0;
    for (; i < frames; ++i) {
        if (!Fetch(v, v.frame)) {
            // The frame check stops a stream that yields nothing from rewinding again and again;
            // it ends instead.
            if (v.loop && v.frame > 0) {
                SeekVoice(v, 0);
                wrapped = true;
                if (Fetch(v, 0)) {
                    // Undoes the loop's increment, so the output frame that met the end is filled
                    // from the start of the stream and no gap is heard.
                    --i;
                    continue;
                }
            }
            // End of the stream: the true length is what decoded, whatever the header said.
            v.playing = false;
            v.ended = true;
            v.length = v.frame;
            break;
        }
        const std::size_t o = static_cast<std::size_t>(v.frame - v.bufStart);
        const float* a = v.buf.data() + o * ch;
        // The last decoded frame has no successor, so it is blended with itself.
        const float* b = (o + 1 < v.bufFrames) ? a + ch : a;
        const float f = static_cast<float>(v.frac);
        const float l = a[0] + (b[0] - a[0]) * f;
        const float r = ch == 2 ? a[1] + (b[1] - a[1]) * f : l;
        out[2 * i] += l * vol;
        out[2 * i + 1] += r * vol;
        v.frac += step;
        // Whole frames move from frac to frame, keeping frac below 1: 0.9 + 0.91875 gives one
        // frame and 0.81875 left over.
        const double whole = std::floor(v.frac);
        v.frame += static_cast<std::int64_t>(whole);
        v.frac -= whole;
    }
    const double deviceSeconds = static_cast<double>(frames) / deviceRate_;
    const double endPos = PositionOf(v);
    if (!v.playing) {
        v.clock.Freeze(endPos);
    } else if (wrapped) {
        // After a wrap the end lies before the start, so their difference is no use. The span is
        // computed from the step instead and the start counted back from the end: a 0.01 s block
        // ending at 0.004 s would start at -0.006 s, which becomes 0.
        v.clock.OnBlock(now, std::max(0.0, endPos - frames * step / v.srcRate), frames * step / v.srcRate, deviceSeconds, true);
    } else {
        v.clock.OnBlock(now, startPos, endPos - startPos, deviceSeconds);
    }
}

void AudioMixer::Render(float* out, int frames) {
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    // Taken before the lock, so waiting for it does not shift the block's time.
    const double now = now_();
    std::lock_guard lock(mutex_);
    for (int i = 0; i < kVoices; ++i) {
        Voice& v = voices_[i];
        const double before = PositionOf(v);
        const bool playing = v.used && v.playing && v.stream;
        if (playing) {
            RenderVoice(v, out, frames, now);
        }
        // Called for a silent voice too. `playing` was read before rendering, so the block in
        // which a stream ends still reports true.
        if (i == observedVoice_ && observer_) {
            observer_(now, before, PositionOf(v), playing);
        }
    }
    for (OneShot& s : oneShots_) {
        if (!s.samples) {
            continue;
        }
        const std::size_t total = s.samples->size() / static_cast<std::size_t>(s.channels);
        const float* data = s.samples->data();
        const float vol = s.volume * master_;
        for (int i = 0; i < frames; ++i) {
            const std::size_t idx = static_cast<std::size_t>(s.pos);
            if (idx >= total) {
                // Dropping the samples is what marks the slot free for PlayOneShot.
                s.samples.reset();
                break;
            }
            // Stays on the last frame instead of reading past the data.
            const std::size_t nxt = std::min(idx + 1, total - 1);
            const float f = static_cast<float>(s.pos - static_cast<double>(idx));
            if (s.channels == 1) {
                const float m = data[idx] + (data[nxt] - data[idx]) * f;
                out[2 * i] += m * vol;
                out[2 * i + 1] += m * vol;
            } else {
                out[2 * i] += (data[2 * idx] + (data[2 * nxt] - data[2 * idx]) * f) * vol;
                out[2 * i + 1] += (data[2 * idx + 1] + (data[2 * nxt + 1] - data[2 * idx + 1]) * f) * vol;
            }
            s.pos += s.step;
        }
    }
    for (int i = 0; i < 2 * frames; ++i) {
        // Applied to the finished sum, ahead of the limiter, so the limiter works on the scaled
        // level.
        out[i] *= kHeadroom;
    }
    limiter_.Process(out, frames);
    // Counts device frames, so it advances through silence as well.
    framesRendered_ += frames;
}

} // namespace pj::desktop
