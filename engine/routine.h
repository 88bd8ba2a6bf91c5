// Routines: C++20 coroutines owned by a component, resumed by the engine once per frame after
// Update (see engine.h for the frame order). Write them like step routines:
//
//   Routine Fade() {
//       co_await Wait::Seconds(0.5f);            // scaled time: never ends while timeScale is 0
//       co_await Wait::Realtime(1.0f);           // unscaled time
//       co_await Wait::NextFrame();
//       co_await Wait::Until([&] { return ready; });
//       co_await request;                         // anything with `bool IsDone() const`,
//                                                 // by reference or std::shared_ptr
//       co_await OtherRoutine();                  // runs a nested routine to its end
//   }
//   handle = StartRoutine(Fade());  StopRoutine(handle);
//
// A routine stops when its component or object is destroyed or the object is deactivated.
// An exception escaping a routine is logged and ends that routine only.
// Do not keep raw pointers to other objects across a co_await; use Ref<T>.
// GCC 12 bug: a lambda written inside a co_await expression has its by-value captures
// destroyed twice. Capture by reference ([&], [this]) there, or name the lambda first:
//   auto loaded = [op] { return op->progress >= 0.9f; };  co_await Wait::Until(loaded);
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace pj {

// Anything the routine scheduler can poll once per frame.
template <class T>
concept Pollable = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
};

namespace detail {

// What a suspended routine waits for. Kept inside the promise: polling allocates nothing.
struct WaitState {
    enum class Kind : uint8_t { None, NextFrame, ScaledUntil, RealUntil, Poll, Child };
    Kind kind = Kind::None;
    double until = 0; // ScaledUntil / RealUntil: absolute Time::timeAsDouble / unscaled
    int frame = 0; // NextFrame: frame the wait was started in
    const void* obj = nullptr; // Poll: the awaited object (lives in the frame)
    bool (*poll)(const void*) = nullptr; // Poll: calls obj->IsDone() / pred()
};

struct RoutinePromise;

} // namespace detail

// The return type of a routine function. Move-only; owns its coroutine frame until handed to
// StartRoutine or awaited by another routine.
class [[nodiscard]] Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool IsValid() const { return static_cast<bool>(h_); }
    Handle Release() { return std::exchange(h_, {}); }

    // Awaiting a Routine from another routine runs it to its end.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    void Reset();
    Handle h_;
};

namespace detail {

struct RoutinePromise {
    WaitState wait;
    std::coroutine_handle<RoutinePromise> parent; // set while awaited as a nested routine
    std::coroutine_handle<RoutinePromise> child; // the nested routine being awaited
    bool done = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // co_await of a pollable object by reference: it must outlive the wait.
    template <Pollable T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Routine>) auto await_transform(T& obj) {
        return PollAwaiter{&obj, [](const void* p) { return static_cast<bool>(static_cast<const T*>(p)->IsDone()); }};
    }
    // co_await of a shared_ptr to a pollable object: the awaiter keeps it alive.
    // (Taken by const reference: GCC 12 destroys by-value await_transform arguments twice.)
    template <Pollable T>
    auto await_transform(const std::shared_ptr<T>& obj) {
        return SharedPollAwaiter<T>{obj};
    }
    // co_await OtherRoutine(): runs the nested routine to its end.
    Routine::ChildAwaiter await_transform(Routine&& r);
    // Wait::* awaiters pass through unchanged.
    // Returned by value: GCC 12 mishandles references to temporaries kept across a suspension.
    template <class A>
    requires requires(A a) { a.await_ready(); }
    std::decay_t<A> await_transform(A&& a) { return std::forward<A>(a); }

    struct PollAwaiter {
        const void* obj;
        bool (*poll)(const void*);
        bool await_ready() const { return poll(obj); }
        void await_suspend(std::coroutine_handle<RoutinePromise> h) {
            h.promise().wait = {WaitState::Kind::Poll, 0, 0, obj, poll};
        }
        void await_resume() const {}
    };
    template <class T>
    struct SharedPollAwaiter {
        std::shared_ptr<T> obj;
        bool await_ready() const { return !obj || obj->IsDone(); }
        void await_suspend(std::coroutine_handle<RoutinePromise> h) {
            h.promise().wait = {WaitState::Kind::Poll, 0, 0, obj.get(),
                                [](const void* p) { return static_cast<bool>(static_cast<const T*>(p)->IsDone()); }};
        }
        void await_resume() const {}
    };
};

} // namespace detail

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const { return !child.IsValid(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<detail::RoutinePromise> parent);
    void await_resume() const {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }
inline Routine::ChildAwaiter detail::RoutinePromise::await_transform(Routine&& r) { return Routine::ChildAwaiter{std::move(r)}; }

// Identifies a started routine; empty (id 0) when StartRoutine refused.
struct RoutineHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace Wait {

// Resumes once Time::time has advanced by `seconds` (scaled). At least one frame passes.
struct Seconds {
    float seconds;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const;
    void await_resume() const {}
};

// Resumes once Time::unscaledTime has advanced by `seconds`. At least one frame passes.
struct Realtime {
    float seconds;
    explicit Realtime(float s) : seconds(s) {}
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const;
    void await_resume() const {}
};

// Resumes in the next frame's routine pass.
struct NextFrame {
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const;
    void await_resume() const {}
};

// Resumes in the first routine pass where pred() is true (checked once per frame; when it is
// already true the routine does not suspend).
template <class F>
struct UntilAwaiter {
    F pred;
    bool await_ready() { return static_cast<bool>(pred()); }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) {
        h.promise().wait = {detail::WaitState::Kind::Poll, 0, 0, this, [](const void* p) {
                                return static_cast<bool>(const_cast<UntilAwaiter*>(static_cast<const UntilAwaiter*>(p))->pred());
                            }};
    }
    void await_resume() const {}
};
template <class F>
UntilAwaiter<std::decay_t<F>> Until(F&& pred) {
    return {std::forward<F>(pred)};
}
template <class F>
auto While(F&& pred) {
    return Until([p = std::forward<F>(pred)]() mutable { return !p(); });
}

} // namespace Wait

} // namespace pj
