// Hands out the passphrase compiled in from PONDJUMP_CONTENT_PASSPHRASE.
#include "content/global_key.h"

#include "content_build_settings.h"

namespace com::Brindle::Content {

std::string GlobalKey::GetMidiKey() {
    static constexpr char kBytes[] = {PJ_CONTENT_PASSPHRASE_BYTES};
    return std::string(kBytes, sizeof kBytes);
}

} // namespace com::Brindle::Content
