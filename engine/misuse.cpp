// ReportMisuse: the log line of PJ_CHECK_MISUSE.
#include "engine/misuse.h"

#include <string>

#include "engine/log.h"

namespace pj {

void ReportMisuse(const char* file, int line, std::string_view text) {
    std::string_view path(file);
    // Build folders differ from machine to machine; the path inside the tree does not.
    if (size_t at = path.rfind("/engine/"); at != std::string_view::npos) path.remove_prefix(at + 1);
    Log::Error(std::string(path) + ":" + std::to_string(line) + ": " + std::string(text));
}

} // namespace pj
