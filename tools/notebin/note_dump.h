// The text form of `notebin dump`: for each difficulty, the notes generation gives for it.
// Format (one record per line, fields separated by one space, numbers in C locale):
//   notebin-dump 1
//   difficulty <index> <name> <count>
//   note <noteOrder> <timeAppear> <nodeID> <duration> <type>     (count lines follow)
// timeAppear and duration are seconds with 6 decimals; type is Single or Multi.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace com::Brindle::Content {

// Generates every difficulty from plain MIDI bytes. Throws what generation throws, and
// std::runtime_error("MIDI file is empty") for empty content.
std::string FormatNoteDump(std::span<const std::uint8_t> midiBytes);

} // namespace com::Brindle::Content
