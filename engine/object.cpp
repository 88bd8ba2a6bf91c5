// Object identity: process-wide increasing ids (never reused, so logs and tests can tell
// copies apart) and the life token Ref<T> watches.
#include "engine/object.h"

#include <atomic>

namespace pj {
namespace {
std::atomic<uint64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++), life_(std::make_shared<const bool>(true)) {}
Object::~Object() = default;

} // namespace pj
