// Logging hook of the content library: a settable sink so the game can route lines into its own
// log. Without a sink, lines go to stderr. Deliberately no levels filter or formatting: the sink
// decides. Never pass key material through here.
#pragma once

#include <functional>
#include <string_view>

namespace com::Brindle::Content {

enum class ContentLogLevel { Info, Warning, Error };

using ContentLogSink = std::function<void(ContentLogLevel, std::string_view)>;

// Replaces the sink; an empty function restores the stderr default. Set it at start-up, from the
// thread that loads content (the library does not lock).
void SetContentLogSink(ContentLogSink sink);

void ContentLog(ContentLogLevel level, std::string_view text);

} // namespace com::Brindle::Content
