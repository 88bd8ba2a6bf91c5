// The global operator new, counted; delete frees what it returned.
#include "tests/support/new_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Only the replaced operator new below raises this, so frees do not lower it and it stays 0 when
// PJ_COUNT_NEWS is 0. It is atomic because any thread may allocate.
std::atomic<long> g_news{0};
}

#if defined(__SANITIZE_ADDRESS__)
#define PJ_COUNT_NEWS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PJ_COUNT_NEWS 0
#endif
#endif
#ifndef PJ_COUNT_NEWS
#define PJ_COUNT_NEWS 1
#endif

#if PJ_COUNT_NEWS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace pj::test {

bool NewsAreCounted() { return PJ_COUNT_NEWS != 0; }

// Callers take the difference of two readings around the code under test.
long NewsSoFar() { return g_news.load(std::memory_order_relaxed); }

} // namespace pj::test
