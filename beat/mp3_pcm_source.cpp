// Mp3PcmSource over libmpg123's file reader: float mono mix, gapless, reduced-rate synthesis.
// The file is opened twice: once to learn its rate (the reduction must be set before the first
// frame is decoded), once to decode.
#include "beat/mp3_pcm_source.h"

#include <mpg123.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace pj::beat {

namespace {

// Analyses run on worker threads, so two first opens can meet here; call_once lets one initialise
// while the other waits.
void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// Length in bytes of the MPEG audio frame whose 4-byte header is at p, 0 if it is no header.
size_t FrameBytes(const unsigned char* p) {
    // A header starts with eleven set bits: all of byte 0 and the top three of byte 1.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const int version = (p[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3; // 1: III, 2: II, 3: I
    const int br = p[2] >> 4, sr = (p[2] >> 2) & 3, pad = (p[2] >> 1) & 1;
    // Reserved version, layer and rate codes are refused, and so is bitrate index 0 (free format),
    // which gives no length to compute.
    if (version == 1 || layer == 0 || br == 0 || br == 15 || sr == 3) return 0;
    static const int kKbps[2][3][15] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRate[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int li = 3 - layer; // 0: I, 1: II, 2: III
    const int bitrate = kKbps[mpeg1 ? 0 : 1][li][br] * 1000;
    // MPEG 2 halves the table's rate and 2.5 quarters it: 44100 becomes 22050 or 11025.
    const int rate = kRate[sr] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    if (li == 0) return static_cast<size_t>((12 * bitrate / rate + pad) * 4);
    if (li == 2 && !mpeg1) return static_cast<size_t>(72 * bitrate / rate + pad);
    // Example: FF FB 90 00 is MPEG 1 layer III, 128 kbps, 44100 Hz, no padding: 144 * 128000 /
    // 44100 gives 417 bytes.
    return static_cast<size_t>(144 * bitrate / rate + pad);
}

} // namespace

struct Mp3PcmSource::Handle {
    mpg123_handle* mh = nullptr;
    ~Handle() { Reset(); }
    void Reset() {
        if (mh) {
            mpg123_close(mh);
            mpg123_delete(mh);
            mh = nullptr;
        }
    }
};

Mp3PcmSource::Mp3PcmSource() : h_(std::make_unique<Handle>()) {}
// Defaulted here, not in the header, because unique_ptr needs the complete Handle to delete it.
Mp3PcmSource::~Mp3PcmSource() = default;

bool Mp3PcmSource::LooksLikeMp3(const std::string& path, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open the file");
    std::array<unsigned char, 10> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (in.gcount() < 4) return fail("not an MP3 file (too short)");
    std::streamoff off = 0;
    if (in.gcount() == 10 && head[0] == 'I' && head[1] == 'D' && head[2] == '3') {
        if ((head[6] | head[7] | head[8] | head[9]) & 0x80) return fail("not an MP3 file (bad ID3 tag)");
        // Four 7-bit bytes, high bit clear, most significant first: 00 00 02 01 is 2 * 128 + 1 =
        // 257, so audio starts at 267, or 277 with a footer.
        const std::streamoff size =
            (std::streamoff{head[6]} << 21) | (std::streamoff{head[7]} << 14) | (std::streamoff{head[8]} << 7) | head[9];
        off = 10 + size + ((head[5] & 0x10) ? 10 : 0);
    }
    // Some taggers pad with zeros after the tag: skip up to 4 KiB of them.
    in.clear();
    // Without the clear, a file of 4 to 9 bytes would still carry the failed first read and the
    // seek would do nothing.
    in.seekg(off);
    // The 4 extra bytes leave room for a whole header after the longest run of zeros skipped.
    std::array<unsigned char, 4096 + 4> buf{};
    in.read(reinterpret_cast<char*>(buf.data()), buf.size());
    const size_t got = static_cast<size_t>(in.gcount());
    size_t i = 0;
    while (off > 0 && i < 4096 && i < got && buf[i] == 0) ++i;
    if (i + 4 > got) return fail("not an MP3 file (no audio frame)");
    const size_t len = FrameBytes(&buf[i]);
    if (len == 0) return fail("not an MP3 file (no frame header)");
    // A second header where the first frame ends rules out noise that starts like a sync word.
    in.clear();
    in.seekg(off + static_cast<std::streamoff>(i + len));
    std::array<unsigned char, 4> next{};
    in.read(reinterpret_cast<char*>(next.data()), next.size());
    // Fewer than four bytes here means the file ends around its first frame, which is accepted;
    // only four bytes that form no header reject it.
    if (in.gcount() == 4 && FrameBytes(next.data()) == 0) return fail("not an MP3 file (no second frame)");
    return true;
}

bool Mp3PcmSource::Open(const std::string& path, int reduction) {
    InitOnce();
    h_->Reset();
    rate_ = fileRate_ = 0;
    expected_ = -1;
    ended_ = formatChanged_ = false;
    error_.clear();
    // Leaves the object in a state callers can still query: rate 0 makes AnalyseBeat report
    // Error(), and ended_ makes Read return 0.
    auto fail = [&](std::string why) {
        error_ = std::move(why);
        h_->Reset();
        ended_ = true;
        rate_ = 0;
        return false;
    };
    if (!LooksLikeMp3(path, &error_)) return fail(error_);

    // Starts over with a new handle, since the reduction has to be set before decoding begins. On
    // failure the handle is left for fail to release.
    auto openWith = [&](int down) -> bool {
        h_->Reset();
        int err = MPG123_OK;
        h_->mh = mpg123_new(nullptr, &err);
        if (!h_->mh) return false;
        mpg123_param(h_->mh, MPG123_FLAGS, MPG123_FORCE_FLOAT | MPG123_MONO_MIX | MPG123_GAPLESS | MPG123_QUIET, 0);
        mpg123_param(h_->mh, MPG123_DOWN_SAMPLE, down, 0);
        return mpg123_open(h_->mh, path.c_str()) == MPG123_OK;
    };
    long rate = 0;
    int channels = 0, enc = 0;
    if (!openWith(0) || mpg123_getformat(h_->mh, &rate, &channels, &enc) != MPG123_OK || rate <= 0)
        return fail("no audio frames");
    fileRate_ = static_cast<int>(rate);
    // 44100 Hz is quartered to 11025, 32000 halved to 16000, 22050 halved to 11025; 16000 stays as
    // it is.
    if (reduction < 0) reduction = rate >= 44100 ? 2 : (rate >= 22050 ? 1 : 0);
    if (reduction > 2) reduction = 2;
    if (!openWith(reduction) || mpg123_getformat(h_->mh, &rate, &channels, &enc) != MPG123_OK || rate <= 0)
        return fail("no audio frames");
    // Read hands the decoder a float buffer as raw bytes, so any other encoding or a second
    // channel would be misread as mono samples.
    if (enc != MPG123_ENC_FLOAT_32 || channels != 1) return fail("decoder gave no float mono output");
    // From here on the reduced rate counts: it is the rate of the samples Read yields and the one
    // a later format change is compared with.
    rate_ = static_cast<int>(rate);
    const off_t len = mpg123_length(h_->mh);
    expected_ = len > 0 ? static_cast<int64_t>(len) : -1;
    return true;
}

size_t Mp3PcmSource::Read(float* out, size_t frames) {
    if (ended_ || !h_->mh) return 0;
    size_t got = 0;
    // The decoder may deliver less than asked, so keep going until the request is full; a short
    // count then means the stream has ended.
    while (got < frames) {
        size_t done = 0;
        const int rc = mpg123_read(h_->mh, reinterpret_cast<unsigned char*>(out + got), (frames - got) * sizeof(float), &done);
        // Counted before rc is examined, so samples delivered together with an end or error code
        // are kept. done is in bytes.
        got += done / sizeof(float);
        if (rc == MPG123_OK) continue;
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, enc = 0;
            mpg123_getformat(h_->mh, &rate, &channels, &enc);
            // The decoder can also announce a format equal to the current one; only a real
            // difference ends the stream.
            if (rate != rate_ || channels != 1 || enc != MPG123_ENC_FLOAT_32) {
                formatChanged_ = true;
                ended_ = true;
                break;
            }
            continue;
        }
        // A frame of another rate that the reduction cannot serve is a change of format too.
        if (rc != MPG123_DONE && mpg123_errcode(h_->mh) == MPG123_BAD_OUTFORMAT) formatChanged_ = true;
        else if (rc != MPG123_DONE) error_ = mpg123_strerror(h_->mh);
        // Latched: this call returns what it has, and later calls return 0 without touching the
        // decoder until Open runs again.
        ended_ = true;
        break;
    }
    return got;
}

} // namespace pj::beat
