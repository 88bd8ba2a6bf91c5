// The frame every dialog is built on: a full-screen root named as the dialog, a dimmed
// background that takes every touch below it, a card "Window" of the given size, and the
// PopupUI (or a kind of it) that shows and hides them with its animation. Deliberately only
// the frame: each builder fills the window.
#pragma once

#include <string>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "scenes/ui_kit.h"
#include "shell/popup_ui.h"

namespace pj::ui {

struct DialogFrame {
    GameObject* root = nullptr;
    GameObject* window = nullptr;
    Image* bg = nullptr;
};

inline DialogFrame MakeDialogFrame(const std::string& name, Vector2 windowSize) {
    DialogFrame f;
    f.root = FillNode(nullptr, name);
    f.bg = FillNode(f.root, "Bg")->AddComponent<Image>();
    f.bg->color = colors::kDim; // a raycast target: nothing below takes the touch
    f.window = Panel(f.root, "Window", {}, windowSize)->gameObject();
    return f;
}

template <class T>
T* AttachPopup(const DialogFrame& f, PopupAnimation type = PopupAnimation::SLIDEDOWN) {
    T* p = f.root->AddComponent<T>();
    p->type = type;
    p->bg = f.bg;
    p->bgAlpha = colors::kDim.a;
    p->panel = RectOf(f.window);
    return p;
}

} // namespace pj::ui
