// UI kit: the building blocks every screen and dialog of the shell is made of (panels, titles,
// labels, buttons with an icon and a localised label, toggles, list rows, the close button),
// with the colours and sizes in one place so every screen looks alike. Sizes are in canvas
// reference pixels (720x1280 portrait). Deliberately no behaviour: builders wire the buttons.
#pragma once

#include <string>

#include "engine/color.h"
#include "engine/vector.h"

namespace pj {

class GameObject;
class RectTransform;
class Image;
class Text;
class Button;

namespace ui {

// The palette: a deep night-blue backdrop, lighter cards, a mint accent for the main action.
namespace colors {
inline constexpr Color kBackdropTop = Color::FromBytes(0x1B, 0x1F, 0x3B);
inline constexpr Color kBackdropBottom = Color::FromBytes(0x2E, 0x1F, 0x4F);
inline constexpr Color kDim = Color(0.02f, 0.02f, 0.08f, 0.72f);
inline constexpr Color kPanel = Color::FromBytes(0x26, 0x2C, 0x52);
inline constexpr Color kPanelHeader = Color::FromBytes(0x33, 0x3B, 0x6C);
inline constexpr Color kRow = Color::FromBytes(0x31, 0x38, 0x66);
inline constexpr Color kPrimary = Color::FromBytes(0x2B, 0xC4, 0x8A);
inline constexpr Color kSecondary = Color::FromBytes(0x4A, 0x54, 0x8C);
inline constexpr Color kDanger = Color::FromBytes(0xE0, 0x5A, 0x5A);
inline constexpr Color kAccent = Color::FromBytes(0xFF, 0xC8, 0x3D);
inline constexpr Color kText = Color::FromBytes(0xF4, 0xF6, 0xFF);
inline constexpr Color kTextDim = Color::FromBytes(0xA9, 0xB1, 0xD9);
inline constexpr Color kToggleOff = Color::FromBytes(0x5B, 0x60, 0x80);
inline constexpr Color kTabBar = Color::FromBytes(0x14, 0x17, 0x2E);
} // namespace colors

namespace sizes {
inline constexpr float kScreenW = 720;
inline constexpr float kScreenH = 1280;
inline constexpr float kPanelW = 620;
inline constexpr float kButtonW = 440;
inline constexpr float kButtonH = 104;
inline constexpr float kRowW = 600;
inline constexpr float kRowH = 104;
inline constexpr float kClose = 80;
inline constexpr int kTitleFont = 50;
inline constexpr int kBodyFont = 34;
inline constexpr int kButtonFont = 36;
inline constexpr int kSmallFont = 28;
} // namespace sizes

enum class ButtonStyle { Primary, Secondary, Danger, Plain };

// A UI node under `parent` (a RectTransform anchored at `anchor`, placed at `pos`, `size` big).
GameObject* Node(GameObject* parent, const std::string& name, Vector2 anchor = {0.5f, 0.5f}, Vector2 pos = {},
                 Vector2 size = {100, 100});
// A node that fills its parent.
GameObject* FillNode(GameObject* parent, const std::string& name);
RectTransform* RectOf(GameObject* o);

// A full-screen canvas root (sorting order: higher draws on top and gets the pointer first).
GameObject* CanvasRoot(const std::string& name, int sortingOrder);
// The backdrop gradient of the shell's screens, filling `parent`.
Image* Backdrop(GameObject* parent, const std::string& name = "Backdrop");
// A rounded card.
Image* Panel(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size, Color color = colors::kPanel);

// A label; with a key its text comes from the localisation table (LocalizedText) and follows
// language changes, without one the builder or its screen fills it. Shrinks to fit by default.
Text* Label(GameObject* parent, const std::string& name, const std::string& key, int fontSize, Vector2 pos, Vector2 size,
            Color color = colors::kText, Vector2 anchor = {0.5f, 0.5f});
Text* Title(GameObject* parent, const std::string& key, float y, float width = 360); // clear of the close button
Text* Body(GameObject* parent, const std::string& key, float y, float height, float width = sizes::kPanelW - 80);

// A rounded button with an optional icon at its start side (mirrored for right-to-left) and a
// localised label ("Text" child; key "" leaves it empty). The icon is the "Icon" child.
Button* ActionButton(GameObject* parent, const std::string& name, const std::string& icon, const std::string& key, Vector2 pos,
                     ButtonStyle style = ButtonStyle::Primary, Vector2 size = {sizes::kButtonW, sizes::kButtonH});
// A round icon-only button.
Button* IconButton(GameObject* parent, const std::string& name, const std::string& icon, Vector2 pos, float size,
                   Color color = colors::kSecondary, Vector2 anchor = {0.5f, 0.5f});
// The close button in a card's top end corner.
Button* CloseButton(GameObject* card);

// A list row: icon, localised label at the start, and a "Value" text at the end; the whole
// row is the button.
struct Row {
    GameObject* root = nullptr;
    Button* button = nullptr;
    Text* label = nullptr;
    Text* value = nullptr;
    Image* icon = nullptr;
};
Row ListRow(GameObject* parent, const std::string& name, const std::string& icon, const std::string& key, float y,
            float width = sizes::kRowW);

// An on/off switch at the end of a row: the Image is the "on" look (enabled when on), the
// "Off" child covers it when off, the "Text" child shows ON/OFF (set by its screen).
struct Toggle {
    GameObject* root = nullptr;
    Image* image = nullptr;
    GameObject* off = nullptr;
    Text* text = nullptr;
};
Toggle ToggleSwitch(GameObject* row, const std::string& name);

} // namespace ui
} // namespace pj
