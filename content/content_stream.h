// A read-only stream over a byte array for the MIDI reader. Reads never go past the end: short
// reads return what is there, ReadExact throws. It borrows the bytes and copies nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace com::Brindle::Synth::BinaryContent {

class ContentStream {
public:
    explicit ContentStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Up to count bytes from the current position (fewer at the end, none once closed).
    std::span<const std::uint8_t> Read(std::size_t count);
    // Exactly count bytes, or a BinaryContentError.
    std::span<const std::uint8_t> ReadExact(std::size_t count);

    // What is left to read, without reading it (empty once closed).
    std::span<const std::uint8_t> Rest() const { return open_ ? bytes_.subspan(position_) : std::span<const std::uint8_t>(); }

    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return open_ ? bytes_.size() - position_ : 0; }
    void Close() { open_ = false; }
    bool IsOpen() const { return open_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool open_ = true;
};

} // namespace com::Brindle::Synth::BinaryContent
