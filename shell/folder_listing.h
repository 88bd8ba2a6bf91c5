// Folder helpers of the file selector: one folder's subfolders and files in the order the file
// system lists them (no sorting), with a clear "cannot list" instead of an empty answer, and
// the desktop's storage roots (the player's Music folder, then the home folder).
// Deliberately read-only: nothing here creates, writes or deletes anything.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pj {

struct FolderListing {
    bool ok = false;
    std::string error; // why the folder could not be listed
    std::vector<std::string> folders; // names
    std::vector<std::string> files; // names of regular files (and links to them)
};

FolderListing ListFolder(const std::string& path);

// "$HOME/Music" (or the Music folder named in the XDG user-dirs file), then "$HOME".
std::vector<std::string> DesktopStorageRoots();

// Empty when the file starts like an MP3 stream (an ID3 tag or an MPEG audio frame header);
// otherwise why not ("cannot be read", "is not an MP3 file"). Reads a few bytes only.
std::string Mp3HeaderProblem(const std::string& path);
// The same verdict over bytes in memory (the start of a file).
std::string Mp3HeaderProblemIn(std::span<const std::uint8_t> bytes);

} // namespace pj
