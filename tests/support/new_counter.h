// Counts every operator new of the process, for tests that check a path allocates nothing.
// Link pj_test_new_counter into the test program: it replaces the global operator new, so
// the count is process-wide and one program has one counter.
#pragma once

namespace pj::test {

// False under the sanitizers, which bring their own allocator: there the count stays at 0 and
// a test that relies on it should skip.
bool NewsAreCounted();

// How many times operator new has been called so far.
long NewsSoFar();

} // namespace pj::test
