// Renderer: draws the live scene state once per frame, at the end of Engine::Step. It reads
// the engine's component lists (Engine::ComponentsOfType) and must not change game state.
#pragma once

namespace pj {

class Engine;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(const Engine& engine) = 0;
};

} // namespace pj
