// Small builders for the services' own full-screen panels (ads, share): a canvas root that
// survives scene changes, rects, flat images, labels and icon buttons from engine UI. The look
// is one set of colours shared by the panels. Deliberately not the screens' UI kit: these
// panels stand for what an ad network or the platform draws over the game.
#pragma once

#include <string>

#include "engine/color.h"
#include "engine/vector.h"

namespace pj {

class Button;
class GameObject;
class Image;
class RectTransform;
class Text;

namespace panel_ui {

inline const Color kShade{0.03f, 0.03f, 0.06f, 0.96f};
inline const Color kCard{0.13f, 0.14f, 0.2f, 1};
inline const Color kAccent{1.0f, 0.78f, 0.2f, 1};
inline const Color kInk{0.95f, 0.95f, 0.97f, 1};
inline const Color kGood{0.3f, 0.85f, 0.45f, 1};

// A root object with its own canvas over every scene (sortingOrder), kept across scene changes.
GameObject* Root(const std::string& name, int sortingOrder);
GameObject* Child(GameObject* parent, const std::string& name);
// Anchored at `anchor` of the parent, moved by `pos`, of `size` reference pixels.
RectTransform* Place(GameObject* o, Vector2 anchor, Vector2 pos, Vector2 size);
Image* Fill(GameObject* o, Color c);
Text* Label(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size, const std::string& text,
            int fontSize, Color c);
// A round-cornerless flat button with an icon (engine/ui/icons.h name) and an optional label.
Button* IconButton(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
                   const std::string& icon, const std::string& label, Color bg);

} // namespace panel_ui
} // namespace pj
