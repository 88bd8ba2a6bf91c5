// Hand-made MIDI bytes for the content tests: chunks from raw event bytes, plus a few helpers
// for temp files and running oracle commands. Test support only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace pj_content_test {

using Bytes = std::vector<std::uint8_t>;

// Takes ints so that character literals, masks and numbers can be mixed in one list. The cast
// keeps the low eight bits of each value.
inline Bytes B(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// MIDI chunk lengths are stored big-endian, so the top byte goes first.
inline Bytes BE32(std::uint32_t v) { return B({int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)}); }

// Builds the MIDI variable-length number from its low end: the last seven bits go in without the
// 0x80 flag, then each higher group is inserted in front with it. 480 becomes 0x83 0x60, and 0
// still gives one byte.
inline Bytes VarInt(std::uint32_t v) {
    Bytes out{static_cast<std::uint8_t>(v & 0x7F)};
    while (v >>= 7) out.insert(out.begin(), static_cast<std::uint8_t>((v & 0x7F) | 0x80));
    return out;
}

// MTrk chunk around raw event bytes (delta times included).
inline Bytes Track(const Bytes& events) { return Cat({B({'M', 'T', 'r', 'k'}), BE32(std::uint32_t(events.size())), events}); }

// The fields are written as given, so a caller can declare zero tracks or an odd division on
// purpose. The length of 6 covers the three 16-bit fields.
inline Bytes Header(int format, int trackCount, int division) {
    return Cat({B({'M', 'T', 'h', 'd', 0, 0, 0, 6}), B({(format >> 8) & 0xFF, format & 0xFF}),
                B({(trackCount >> 8) & 0xFF, trackCount & 0xFF}), B({(division >> 8) & 0xFF, division & 0xFF})});
}

// A file whose header counts exactly the given tracks (format 1 for several, else 0).
inline Bytes Midi(std::initializer_list<Bytes> trackEvents, int division = 480) {
    Bytes out = Header(trackEvents.size() > 1 ? 1 : 0, int(trackEvents.size()), division);
    for (const auto& t : trackEvents) {
        auto chunk = Track(t);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

// A file that cannot be opened gives an empty vector, not an error.
inline Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// High nibble first and lower case, so 0x5A becomes "5a", the form python's hex output uses.
inline std::string Hex(const std::uint8_t* data, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s.push_back(digits[data[i] >> 4]);
        s.push_back(digits[data[i] & 15]);
    }
    return s;
}
// Works for strings and byte arrays alike; the elements must be contiguous and one byte wide.
template <typename C>
std::string Hex(const C& c) {
    return Hex(reinterpret_cast<const std::uint8_t*>(c.data()), c.size());
}

// A scratch folder unique to this test process, removed with the object.
class TempDir {
public:
    // The name depends on the process id alone, so two objects alive at once in one process would
    // share the folder.
    TempDir() : path_(std::filesystem::temp_directory_path() / ("pj_content_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy's destructor would delete the folder while the original still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct CommandResult {
    int exitCode = -1;
    std::string output; // stdout only
};

// The command goes through the shell, so callers quote their paths. An exit code of -1 means that
// the pipe could not be opened or the command did not exit normally.
inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    // The output is drained to its end before pclose, so a command that writes more than the pipe
    // holds does not block.
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string Fixture(const std::string& name) {
    return std::string(PONDJUMP_SOURCE_DIR) + "/tests/content/fixtures/" + name;
}

} // namespace pj_content_test
