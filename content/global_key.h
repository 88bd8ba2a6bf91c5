// The note-file passphrase, from the build settings. The game itself never needs it; tools and
// tests do. Deliberately no setter: one value serves every song of a build.
#pragma once

#include <string>

namespace com::Brindle::Content {

class GlobalKey {
public:
    static std::string GetMidiKey();
};

} // namespace com::Brindle::Content
