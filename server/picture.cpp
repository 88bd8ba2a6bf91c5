// A small PNG writer (RGB, one zlib stream) and the pattern drawn into it.
#include "server/picture.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

#include "server/crypto.h"

namespace pj::server {
namespace {

// Draws a square PNG that depends only on an id and a size. The SHA-256 of the id supplies the
// foreground colour and a mirrored 5 by 5 pattern; AccountPicturePng paints it as raw RGB rows,
// compresses them and wraps the result in chunks. Chunk frames each piece, with Put32 writing its
// numbers high byte first, as PNG requires.
void Put32(std::string& out, uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// The length counts the data alone, while the checksum covers type and data. type must have four
// characters.
void Chunk(std::string& out, const char* type, const std::string& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    Put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

} // namespace

std::string AccountPicturePng(std::string_view socialId, int size) {
    const std::string hash = Sha256(socialId);
    const auto h = [&](size_t i) { return static_cast<unsigned char>(hash[i]); };
    // Each channel lands between 64 and 223, darker than the background: a hash byte of 200 gives
    // 64 + 40 = 104.
    const unsigned char fg[3] = {static_cast<unsigned char>(64 + h(0) % 160), static_cast<unsigned char>(64 + h(1) % 160),
                                 static_cast<unsigned char>(64 + h(2) % 160)};
    const unsigned char bg[3] = {240, 240, 236};
    // The low bits of hash bytes 3 to 17 fill the left three columns, and column x is copied to 4
    // - x.
    bool cell[5][5];
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x) cell[y][x] = cell[y][4 - x] = (h(3 + static_cast<size_t>(y * 3 + x)) & 1) != 0;
    std::string raw;
    raw.reserve(static_cast<size_t>(size) * (static_cast<size_t>(size) * 3 + 1));
    // For size 64 the margin is 6 and inner is 52: x = 57 gives 51 * 5 / 52 = 4, the last column,
    // and x = 58 gives 5, already margin.
    const int margin = size / 10, inner = size - 2 * margin;
    for (int y = 0; y < size; ++y) {
        raw += '\0'; // filter: none
        for (int x = 0; x < size; ++x) {
            const int cx = (x - margin) * 5 / inner, cy = (y - margin) * 5 / inner;
            // The margin tests are needed because integer division rounds towards zero: x = 5
            // would otherwise count as column 0. They also run before cell is indexed.
            const bool on = x >= margin && y >= margin && cx < 5 && cy < 5 && cell[cy][cx];
            raw.append(reinterpret_cast<const char*>(on ? fg : bg), 3);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw std::runtime_error("picture compression failed");
    // compressBound gave the worst case; compress2 has since replaced packedSize with the real
    // length.
    packed.resize(packedSize);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Put32(ihdr, static_cast<uint32_t>(size));
    Put32(ihdr, static_cast<uint32_t>(size));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

} // namespace pj::server
