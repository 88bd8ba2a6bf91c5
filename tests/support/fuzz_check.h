// Check(cond): a fuzz target's stated promise. A broken one prints the condition and its line,
// then traps, which libFuzzer reports as a crash with the input that caused it.
#pragma once

#include <cstdio>

#define Check(cond)                                                                                                              \
    do {                                                                                                                         \
        if (!(cond)) {                                                                                                           \
            std::fprintf(stderr, "check failed at %s:%d: %s\n", __FILE__, __LINE__, #cond);                                      \
            __builtin_trap();                                                                                                    \
        }                                                                                                                        \
    } while (0)
