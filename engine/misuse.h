// PJ_CHECK_MISUSE: the engine's guard against being called the wrong way. When `cond` is
// false it logs an error "engine/file.cpp:line: <text>", where the text says what was wrong
// and what to do instead, and returns from the calling function (with the value given after
// the text, if any):
//   PJ_CHECK_MISUSE(ok, "Transform.SetParent: ...; pick a parent outside the object's subtree");
//   PJ_CHECK_MISUSE(found, "Prefabs: no prefab ...; register it before instantiating", nullptr);
// For misuse of the engine only: the game logs its own texts as they stand, and failures of
// the outside world (files, network) are reported where they happen.
#pragma once

#include <string_view>

namespace pj {

// Logs the misuse at `file`:`line` (the path from engine/ on).
void ReportMisuse(const char* file, int line, std::string_view text);

} // namespace pj

#define PJ_CHECK_MISUSE(cond, text, ...)                                                                                         \
    do {                                                                                                                         \
        if (!(cond)) {                                                                                                           \
            ::pj::ReportMisuse(__FILE__, __LINE__, (text));                                                                      \
            return __VA_ARGS__;                                                                                                  \
        }                                                                                                                        \
    } while (0)
