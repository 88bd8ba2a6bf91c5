// Input: the primary pointer (mouse or first finger) in screen pixels, origin bottom-left,
// and the screen size. The platform implements Poll(); game code reads the static per-frame
// view (GetPointerDown etc.), filled by the engine once per frame before physics.
// A press and a release inside one frame both show (down and up in the same frame); the same
// holds for the back key, whose action belongs to its release (GetBackUp), as on a phone.
#pragma once

#include "engine/vector.h"

namespace pj {

struct PointerSample {
    bool held = false; // pointer is down at the end of the frame
    bool wentDown = false; // a press happened since the last poll
    bool wentUp = false; // a release happened since the last poll
    Vector2 position; // last known position, pixels
    bool backHeld = false; // the platform's back / escape key is down at the end of the frame
    bool backWentDown = false; // it was pressed since the last poll
    bool backWentUp = false; // it was released since the last poll
    float scrollDelta = 0; // mouse wheel since the last poll, pixels (positive: content moves up)
};

class Input {
public:
    virtual ~Input() = default;
    // Everything since the previous poll. Called once per frame by the engine.
    virtual PointerSample Poll() = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;

    // Game-facing view of this frame.
    static bool GetPointerDown() { return frame_.wentDown; }
    static bool GetPointer() { return frame_.held || frame_.wentDown; }
    static bool GetPointerUp() { return frame_.wentUp; }
    static Vector2 PointerPosition() { return frame_.position; }
    static bool GetBackDown() { return frame_.backWentDown; }
    static bool GetBack() { return frame_.backHeld || frame_.backWentDown; }
    static bool GetBackUp() { return frame_.backWentUp; }
    static float ScrollDelta() { return frame_.scrollDelta; }
    static inline bool multiTouchEnabled = false; // only the primary pointer is ever reported

private:
    friend class Engine;
    friend struct EngineState;
    static inline PointerSample frame_;
};

// Screen size in pixels, refreshed every frame from the platform.
class Screen {
public:
    static inline int width = 720;
    static inline int height = 1280;
};

} // namespace pj
