// Time: the frame clock game code reads. Written by Engine::Step only, except timeScale and
// targetFrameRate which game code sets. Gameplay uses scaled time (deltaTime, time); fades
// that must run while paused use the unscaled values. Never read a system clock in game code.
#pragma once

namespace pj {

class Time {
public:
    static inline float deltaTime = 0; // scaled seconds of this frame (0 while paused)
    static inline float unscaledDeltaTime = 0; // real seconds of this frame
    static inline float timeScale = 1; // 0 pauses scaled time; settable any time
    static inline float time = 0; // scaled seconds since engine start
    static inline float unscaledTime = 0; // real seconds since engine start
    static inline double timeAsDouble = 0; // the same two, for code that needs precision
    static inline double unscaledTimeAsDouble = 0;
    static inline float realtimeSinceStartup = 0; // from the platform clock (headless: = unscaledTime)
    static inline int frameCount = 0; // frames stepped so far; 1 during the first frame
    static inline int targetFrameRate = 60; // the desktop loop caps at this; headless ignores it
    static inline float maximumDeltaTime = 1.0f / 3.0f; // longer real frames are clamped (hitches)

    // Real seconds between the start of the interval this frame simulates and "now".
    // During contact events raised inside a physics split it is the contact instant; at any
    // other point of the frame it equals unscaledDeltaTime (the frame's end). Audio devices use
    // it so positions read in a contact handler are exact.
    static double SubframeOffset() { return subframeOffset_; }

private:
    friend class Engine;
    friend struct EngineState;
    friend class Physics;
    static inline double subframeOffset_ = 0;
};

} // namespace pj
