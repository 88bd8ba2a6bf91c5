// Folder listing, storage roots, the MP3 header check, and Util's folder helpers.
#include "shell/folder_listing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/util.h"

namespace pj {

namespace fs = std::filesystem;

// Reads folders and file headers for the file selector and reports failure through return values.
// ListFolder is the base: it splits one folder's entries into folders and files, and
// CanReadDirectory runs it to learn whether a folder can be listed. DesktopStorageRoots builds the
// two starting folders from the environment and the user-dirs file. The two MP3 checks share
// HeaderProblem and differ only in the reader they hand it, one over a file stream and one over
// memory.
FolderListing ListFolder(const std::string& path) {
    FolderListing out;
    std::error_code ec;
    // With an error code passed in, a missing or forbidden folder is reported through ec instead
    // of thrown as an exception.
    fs::directory_iterator it(path, fs::directory_options::none, ec);
    if (ec) {
        out.error = ec.message();
        return out;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        // Each entry gets its own code, so one that cannot be resolved is skipped alone, while ec
        // stays reserved for errors of the walk itself.
        std::error_code sec;
        const fs::file_status st = it->status(sec); // follows links
        const std::string name = it->path().filename().string();
        if (sec) continue; // a dangling link: neither a folder nor a file
        // Other kinds, such as sockets and devices, go into neither list.
        if (fs::is_directory(st)) out.folders.push_back(name);
        else if (fs::is_regular_file(st)) out.files.push_back(name);
    }
    // The loop can end at the last entry or on an error. After an error the names gathered so far
    // are dropped, so a caller gets the whole folder or none of it.
    if (ec) {
        out.error = ec.message();
        out.folders.clear();
        out.files.clear();
        return out;
    }
    out.ok = true;
    return out;
}

// Trailing separators go first, so "/a/b/" gives "/a" rather than "/a/b". "/a" gives "/", while
// "/", an empty path and a bare name such as "a" have no parent here.
std::optional<std::string> Util::GetParentFolder(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    if (p.empty() || p == "/" || p == "\\") return std::nullopt;
    const size_t at = p.find_last_of("/\\");
    if (at == std::string::npos) return std::nullopt;
    // The only separator left is the leading one; cutting before it would give an empty string, so
    // the root itself is returned.
    if (at == 0) return std::string(1, p[0]);
    return p.substr(0, at);
}

// Being a directory is not enough, as its permissions may forbid listing it, so the folder is
// really listed. The cost grows with the number of entries.
bool Util::CanReadDirectory(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    if (!fs::is_directory(path, ec) || ec) return false;
    return ListFolder(path).ok;
}

namespace {
// XDG_MUSIC_DIR from the user-dirs file, with $HOME expanded; empty when absent.
std::string XdgMusicDir(const std::string& home) {
    // A variable that is set but empty counts as unset, and the path falls back to ".config" under
    // the home folder.
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    const std::string file = (cfg && *cfg ? std::string(cfg) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_MUSIC_DIR=";
        // The key must stand at the very start of the line, so a commented-out entry does not
        // match.
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // With home "/home/u", the quoted value "$HOME/Music" loses its quotes above and becomes
        // "/home/u/Music" here; 5 is the length of "$HOME". A result that is not an absolute path
        // is passed over and the search goes on.
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        if (!v.empty() && v.front() == '/') return v;
    }
    return "";
}
} // namespace

std::vector<std::string> DesktopStorageRoots() {
    const char* h = std::getenv("HOME");
    const std::string home = h && *h ? h : "/";
    std::string music = XdgMusicDir(home);
    // A home of "/" is replaced by nothing, so the result is "/Music" and not "//Music". Neither
    // root is checked for existence.
    if (music.empty()) music = (home == "/" ? "" : home) + "/Music";
    return {music, home};
}

namespace {
// The verdict over a reader of the stream's bytes: read(offset, count, out) -> all there.
template <class Read>
std::string HeaderProblem(Read read) {
    // Ten bytes is the length of an ID3v2 tag header. A shorter stream is refused even if it opens
    // with a good frame header.
    std::array<std::uint8_t, 10> head{};
    if (!read(0, head.size(), head.data())) return "is too short to be an MP3 file";
    if (head[0] == 'I' && head[1] == 'D' && head[2] == '3') {
        // The tag's size is four 7-bit bytes (a footer adds ten); the audio starts after it.
        const std::uint64_t size = (head[6] & 0x7Fu) << 21 | (head[7] & 0x7Fu) << 14 | (head[8] & 0x7Fu) << 7 | (head[9] & 0x7Fu);
        // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the frame is expected at 267, or at 277
        // when the footer flag is set.
        const std::uint64_t frameAt = 10 + size + ((head[5] & 0x10) ? 10 : 0);
        // The frame's four bytes overwrite the start of the tag in head, so the tests below serve
        // streams with and without a tag.
        if (!read(frameAt, 4, head.data())) return "is not an MP3 file (a tag with no audio)";
    }
    // Frame sync (11 bits), a known version and layer, a usable bitrate and sample rate.
    const bool sync = head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
    const bool version = ((head[1] >> 3) & 3) != 1;
    const bool layer = ((head[1] >> 1) & 3) != 0;
    // For FF FB 90 the version bits are 3, the layer bits 1, the bitrate index 9 and the rate
    // index 0, which passes. Bitrate index 0, the free format, passes too.
    const int bitrate = head[2] >> 4, rate = (head[2] >> 2) & 3;
    if (!sync || !version || !layer || bitrate == 15 || rate == 3) return "is not an MP3 file";
    return "";
}
} // namespace

std::string Mp3HeaderProblem(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot be read";
    return HeaderProblem([&in](std::uint64_t at, std::size_t n, std::uint8_t* out) {
        in.clear();
        // A position past the end of the file shows up as a short read on the next line, which
        // counts as bytes not there.
        in.seekg(static_cast<std::streamoff>(at));
        return static_cast<bool>(in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n)));
    });
}

std::string Mp3HeaderProblemIn(std::span<const std::uint8_t> bytes) {
    return HeaderProblem([bytes](std::uint64_t at, std::size_t n, std::uint8_t* out) {
        // Comparing in two steps avoids the sum at + n, which could overflow; the first test keeps
        // the subtraction from wrapping. With 12 bytes, 4 wanted at 10 fails because only 2
        // remain.
        if (at > bytes.size() || n > bytes.size() - at) return false;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, out);
        return true;
    });
}

} // namespace pj
