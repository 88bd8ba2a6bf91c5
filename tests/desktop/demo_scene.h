// A small play field built straight on the engine for renderer tests, screenshots and the
// frame-time benchmark: backdrop gradients with a cross-fade, a row of lit tiles, the ball with
// its point light and trail, a landing burst, a 3D caption and a UI layer (score, progress
// fill, a radial fill, a button, texts in several scripts). Eight palettes stand for themes.
// Deliberately not the game's own scenes: those come from scenes/ and need the whole game.
#pragma once

namespace pj {
class GameObject;
class Engine;
} // namespace pj

namespace pj::desktop::testing {

struct DemoOptions {
    int theme = 0; // 0..7, the palette
    bool simple = false; // one tile and the ball only: camera, colours and positions known
    int tiles = 24;
    bool ui = true;
    bool pointLight = true;
};

struct DemoScene {
    GameObject* camera = nullptr;
    GameObject* ball = nullptr;
    GameObject* firstTile = nullptr;
};

// Builds the objects in the engine's active scene.
DemoScene BuildDemoScene(const DemoOptions& options);
// Moves the ball along its hop arc; call once per frame with the elapsed time.
void AnimateDemo(const DemoScene& scene, double seconds);

} // namespace pj::desktop::testing
