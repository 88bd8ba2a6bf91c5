// The headless backend's scripted pointer as the autoplay bot sees it. Shared by the headless
// runner, the tests and the benchmarks; the bot itself only knows the BotPointer interface.
#pragma once

#include "gameplay/autoplay_bot.h"
#include "platform/headless/headless_backend.h"

namespace pj {

class HeadlessBotPointer : public BotPointer {
public:
    explicit HeadlessBotPointer(HeadlessInput& in) : in_(in) {}
    void PressAt(float x, float y) override { in_.PressAt(x, y); }
    void DragTo(float x, float y) override { in_.DragTo(x, y); }
    void Release() override { in_.Release(); }
    bool IsHeld() const override { return in_.IsHeld(); }

private:
    HeadlessInput& in_;
};

} // namespace pj
