// Mp3Decoder over libmpg123 with a memory reader: float output at the native rate, a full
// scan at open for the exact (gapless) length, sample-exact seeks. The magic check exists
// because mpg123 decodes anything, a renamed WAV included, as noise.
#include "engine/audio/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace pj {

namespace {

void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// `end` limits the stream to its usable part (see Open: a format change ends it).
struct MemReader {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    size_t pos = 0;
    size_t end = 0;
};

mpg123_ssize_t ReadCb(void* h, void* buf, size_t n) {
    auto* r = static_cast<MemReader*>(h);
    size_t left = r->end - std::min(r->pos, r->end);
    size_t k = std::min(n, left);
    if (k) std::memcpy(buf, r->bytes->data() + r->pos, k);
    r->pos += k;
    return static_cast<mpg123_ssize_t>(k);
}

off_t SeekCb(void* h, off_t off, int whence) {
    auto* r = static_cast<MemReader*>(h);
    long long base =
        whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? static_cast<long long>(r->pos) : static_cast<long long>(r->end));
    long long p = base + off;
    if (p < 0 || p > static_cast<long long>(r->end)) return -1;
    r->pos = static_cast<size_t>(p);
    return static_cast<off_t>(p);
}

void CleanupCb(void*) {}

int ChannelsOf(int mode) { return mode == MPG123_M_MONO ? 1 : 2; }

// Byte offset of the first frame whose rate or channel count differs from the first frame's,
// or 0 when the whole stream keeps one format. Parses headers only (no decoding).
size_t FormatChangeOffset(mpg123_handle* mh, long rate, int channels) {
    for (;;) {
        const int rc = mpg123_framebyframe_next(mh);
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) return 0; // the end, or damage the scan reports
        mpg123_frameinfo2 fi{};
        if (mpg123_info2(mh, &fi) != MPG123_OK) return 0;
        if (fi.rate != rate || ChannelsOf(fi.mode) != channels) {
            const off_t at = mpg123_framepos(mh);
            return at > 0 ? static_cast<size_t>(at) : 0;
        }
    }
}

// Length in bytes of the MPEG audio frame whose header starts at p, or 0 if not a header.
size_t FrameLength(const uint8_t* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    int version = (p[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    int layer = (p[1] >> 1) & 3; // 1: III, 2: II, 3: I
    int brIndex = p[2] >> 4, srIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || brIndex == 0 || brIndex == 15 || srIndex == 3) return 0;
    static const int kBr[2][3][15] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kSr[3] = {44100, 48000, 32000};
    bool mpeg1 = version == 3;
    int li = 3 - layer; // 0: I, 1: II, 2: III
    int bitrate = kBr[mpeg1 ? 0 : 1][li][brIndex] * 1000;
    int rate = kSr[srIndex] >> (version == 3 ? 0 : (version == 2 ? 1 : 2));
    if (li == 0) return static_cast<size_t>((12 * bitrate / rate + padding) * 4);
    if (li == 2 && !mpeg1) return static_cast<size_t>(72 * bitrate / rate + padding);
    return static_cast<size_t>(144 * bitrate / rate + padding);
}

} // namespace

struct Mp3Decoder::Handle {
    mpg123_handle* mh = nullptr;
    MemReader reader;
    ~Handle() {
        if (mh) {
            mpg123_close(mh);
            mpg123_delete(mh);
        }
    }
};

Mp3Decoder::Mp3Decoder() = default;
Mp3Decoder::~Mp3Decoder() = default;
Mp3Decoder::Mp3Decoder(Mp3Decoder&&) noexcept = default;
Mp3Decoder& Mp3Decoder::operator=(Mp3Decoder&&) noexcept = default;

namespace {
// Offset of the first frame header after any ID3v2 tag (and zero padding); npos if none.
size_t FirstFrameOffset(std::span<const uint8_t> b) {
    size_t off = 0;
    if (b.size() >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
        if (b[3] == 0xFF || b[4] == 0xFF || ((b[6] | b[7] | b[8] | b[9]) & 0x80)) return std::string::npos;
        size_t size =
            (static_cast<size_t>(b[6]) << 21) | (static_cast<size_t>(b[7]) << 14) | (static_cast<size_t>(b[8]) << 7) | b[9];
        off = 10 + size + ((b[5] & 0x10) ? 10 : 0);
        // Some taggers pad with zeros after the tag.
        while (off < b.size() && off < 10 + size + 4096 && b[off] == 0) ++off;
    }
    if (off + 4 > b.size() || FrameLength(b.data() + off) == 0) return std::string::npos;
    return off;
}

bool FirstFrameHasLengthTag(std::span<const uint8_t> b) {
    size_t off = FirstFrameOffset(b);
    if (off == std::string::npos) return false;
    size_t end = std::min(b.size(), off + FrameLength(b.data() + off));
    for (size_t i = off + 4; i + 4 <= end; ++i)
        if (!std::memcmp(&b[i], "Xing", 4) || !std::memcmp(&b[i], "Info", 4) || !std::memcmp(&b[i], "VBRI", 4)) return true;
    return false;
}
} // namespace

bool Mp3Decoder::HasMp3Magic(std::span<const uint8_t> b) {
    size_t off = FirstFrameOffset(b);
    if (off == std::string::npos) return false;
    size_t len = FrameLength(b.data() + off);
    // A second header where the first frame ends rules out noise that starts like a sync word.
    if (off + len + 4 <= b.size()) return FrameLength(b.data() + off + len) != 0;
    return true; // a single-frame file
}

bool Mp3Decoder::Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string* error) {
    Close();
    auto fail = [&](const std::string& why) {
        lastError_ = why;
        if (error) *error = why;
        Close();
        return false;
    };
    if (!bytes || bytes->empty()) return fail("empty audio data");
    if (!HasMp3Magic(*bytes)) return fail("not an MP3 file");
    InitOnce();
    auto h = std::make_unique<Handle>();
    int err = MPG123_OK;
    h->mh = mpg123_new(nullptr, &err);
    if (!h->mh) return fail(std::string("decoder: ") + mpg123_plain_strerror(err));
    mpg123_param(h->mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
    mpg123_format_none(h->mh);
    const long* rates = nullptr;
    size_t nrates = 0;
    mpg123_rates(&rates, &nrates);
    for (size_t i = 0; i < nrates; ++i) mpg123_format(h->mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    h->reader.bytes = bytes;
    h->reader.end = bytes->size();
    if (mpg123_replace_reader_handle(h->mh, ReadCb, SeekCb, CleanupCb) != MPG123_OK ||
        mpg123_open_handle(h->mh, &h->reader) != MPG123_OK)
        return fail(std::string("decoder: ") + mpg123_strerror(h->mh));
    long rate = 0;
    int ch = 0, enc = 0;
    if (mpg123_getformat(h->mh, &rate, &ch, &enc) != MPG123_OK || rate <= 0 || ch <= 0) return fail("no audio frames");
    // One output format throughout: frames of another rate or channel count would be converted
    // to it and play longer than the scan counts, so a format change ends the usable stream.
    if (const size_t cut = FormatChangeOffset(h->mh, rate, ch); cut > 0) {
        mpg123_close(h->mh);
        h->reader.pos = 0;
        h->reader.end = cut;
        long rate2 = 0;
        int ch2 = 0;
        if (mpg123_open_handle(h->mh, &h->reader) != MPG123_OK || mpg123_getformat(h->mh, &rate2, &ch2, &enc) != MPG123_OK ||
            rate2 != rate || ch2 != ch)
            return fail("no audio frames");
    } else {
        mpg123_close(h->mh);
        h->reader.pos = 0;
        if (mpg123_open_handle(h->mh, &h->reader) != MPG123_OK || mpg123_getformat(h->mh, &rate, &ch, &enc) != MPG123_OK)
            return fail(std::string("decoder: ") + mpg123_strerror(h->mh));
    }
    mpg123_format_none(h->mh);
    mpg123_format(h->mh, rate, ch, MPG123_ENC_FLOAT_32); // keep one output format throughout
    off_t headerLen = mpg123_length(h->mh);
    if (mpg123_scan(h->mh) != MPG123_OK) return fail(std::string("scan: ") + mpg123_strerror(h->mh));
    off_t len = mpg123_length(h->mh);
    if (len <= 0) return fail("no audio frames");
    h_ = std::move(h);
    bytes_ = std::move(bytes);
    rate_ = static_cast<int>(rate);
    channels_ = ch;
    length_ = static_cast<int64_t>(len);
    headerLength_ = headerLen > 0 ? static_cast<int64_t>(headerLen) : length_;
    hasLengthTag_ = FirstFrameHasLengthTag(*bytes_);
    position_ = 0;
    atEnd_ = false;
    lastError_.clear();
    if (mpg123_seek(h_->mh, 0, SEEK_SET) < 0) return fail("cannot rewind");
    return true;
}

void Mp3Decoder::Close() {
    h_.reset();
    bytes_.reset();
    rate_ = channels_ = 0;
    length_ = headerLength_ = position_ = 0;
    hasLengthTag_ = false;
    atEnd_ = false;
}

bool Mp3Decoder::IsOpen() const { return h_ != nullptr; }

size_t Mp3Decoder::Read(float* out, size_t frames) {
    if (!h_ || atEnd_ || frames == 0) return 0;
    // Never past the scanned length: a damaged length tag can make mpg123 decode frames its
    // scan did not count, and callers size buffers and clips by LengthFrames().
    const int64_t left = length_ - position_;
    if (left <= 0) {
        atEnd_ = true;
        return 0;
    }
    frames = std::min(frames, static_cast<size_t>(left));
    size_t want = frames * static_cast<size_t>(channels_) * sizeof(float);
    size_t got = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out);
    while (got < want) {
        size_t done = 0;
        int rc = mpg123_read(h_->mh, dst + got, want - got, &done);
        got += done;
        if (rc == MPG123_DONE) {
            atEnd_ = true;
            break;
        }
        if (rc == MPG123_NEW_FORMAT) continue; // format is fixed; header re-read only
        if (rc != MPG123_OK) {
            lastError_ = mpg123_strerror(h_->mh);
            atEnd_ = true;
            break;
        }
        if (done == 0) {
            atEnd_ = true;
            break;
        }
    }
    size_t framesGot = got / (static_cast<size_t>(channels_) * sizeof(float));
    position_ += static_cast<int64_t>(framesGot);
    if (position_ >= length_) atEnd_ = true;
    return framesGot;
}

size_t Mp3Decoder::ReadS16(int16_t* out, size_t frames) {
    if (!h_) return 0;
    size_t n = static_cast<size_t>(channels_);
    if (scratch_.size() < frames * n) scratch_.resize(frames * n);
    size_t got = Read(scratch_.data(), frames);
    for (size_t i = 0; i < got * n; ++i) {
        float v = std::clamp(scratch_[i], -1.0f, 1.0f);
        out[i] = static_cast<int16_t>(v < 0 ? v * 32768.0f : v * 32767.0f);
    }
    return got;
}

bool Mp3Decoder::Seek(int64_t frame) {
    if (!h_) return false;
    frame = std::clamp<int64_t>(frame, 0, length_);
    off_t r = mpg123_seek(h_->mh, static_cast<off_t>(frame), SEEK_SET);
    if (r < 0) {
        lastError_ = mpg123_strerror(h_->mh);
        return false;
    }
    position_ = frame;
    atEnd_ = frame >= length_;
    return true;
}

int64_t Mp3Decoder::CountDecodableFrames() {
    if (!h_) return 0;
    int64_t saved = position_;
    if (!Seek(0)) return 0;
    std::vector<float> buf(4096 * static_cast<size_t>(channels_));
    int64_t total = 0;
    for (;;) {
        size_t got = Read(buf.data(), 4096);
        if (got == 0) break;
        total += static_cast<int64_t>(got);
    }
    std::string err = lastError_;
    Seek(saved);
    lastError_ = err;
    return total;
}

} // namespace pj
