// Rules for the file names a catalogue gives: a song's `path` names its audio file in the data
// folder (and, with ".bin", its note file); `pathServer` is a part of a remote address. Both
// come from outside, so a name that could leave the data folder or the data address (a
// separator, "..", a leading dot, a scheme or drive, a control character, an encoded or
// look-alike form of those) is refused. Deliberately no rewriting: a refused name is not fixed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pj {

// A file name holds at most 255 bytes on the phone's file systems; a write adds the suffix
// of its temporary file (".tmp-<pid>-<n>") to the name.
inline constexpr size_t kMaxSongFileNameBytes = 200;

// A catalogue song's file name: one plain name ending ".mp3" of at most kMaxSongFileNameBytes
// that is also a safe remote name (it is fetched by that name when the record has no
// `pathServer`).
bool IsSongFileName(std::string_view path, std::string* why = nullptr);

// A remote file name: relative, subfolders allowed, and neither in plain form nor after
// percent-decoding (any case, repeated) holding "..", a leading slash, a backslash, a scheme,
// a control character or a look-alike of a slash or dot.
bool IsRemoteFileName(std::string_view name, std::string* why = nullptr);

// The note file of an audio name or address: its last ".mp3" becomes ".bin".
std::string NoteFileName(std::string name);

} // namespace pj
