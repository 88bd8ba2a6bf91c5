// panel_ui: builders of the services' panels.
#include "services/local/panel_ui.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace pj::panel_ui {

// Builds panels from small steps: Root makes the canvas, Child hangs an object under it, Place
// gives that a rect, and Fill puts an image on it. Label and IconButton chain these steps and
// return the component, so the caller can adjust it further or attach a listener. No references
// are kept here; callers hold on to what they need.
GameObject* Root(const std::string& name, int sortingOrder) {
    GameObject* root = GameObject::Create(name);
    root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    root->AddComponent<RectTransform>()->Stretch();
    DontDestroyOnLoad(root);
    return root;
}

GameObject* Child(GameObject* parent, const std::string& name) { return GameObject::Create(name, &parent->transform); }

// Reuses an existing rect, so it can be called again to move an object. With both anchors on one
// point, sizeDelta is the size itself.
RectTransform* Place(GameObject* o, Vector2 anchor, Vector2 pos, Vector2 size) {
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchor;
    rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

Image* Fill(GameObject* o, Color c) {
    auto* img = o->AddComponent<Image>();
    img->color = c;
    return img;
}

Text* Label(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size, const std::string& text,
            int fontSize, Color c) {
    GameObject* o = Child(parent, name);
    Place(o, anchor, pos, size);
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = c;
    // fontSize is therefore an upper limit: a longer translation shrinks to stay in its box.
    t->overflow = TextOverflow::ShrinkToFit;
    return t;
}

Button* IconButton(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
                   const std::string& icon, const std::string& label, Color bg) {
    GameObject* o = Child(parent, name);
    Place(o, anchor, pos, size);
    Fill(o, bg);
    auto* b = o->AddComponent<Button>();
    const bool withLabel = !label.empty();
    GameObject* ic = Child(o, "Icon");
    // Layout follows the height. A labelled 420 by 110 button gets a 60.5 icon centred 57.75 from
    // the left, which leaves a margin of 27.5. The text is 304.5 wide, shifted right by 30.25, so
    // it starts where the icon ends, at 88, and leaves the same margin on the right. Without a
    // label the icon is centred.
    const float s = size.y * 0.55f;
    Place(ic, Vector2(withLabel ? 0 : 0.5f, 0.5f), Vector2(withLabel ? s * 0.5f + size.y * 0.25f : 0, 0), Vector2(s, s));
    auto* img = Fill(ic, kInk);
    img->icon = icon;
    // Icon and text stay out of the hit test, so a press lands on the button's own image.
    img->raycastTarget = false;
    if (withLabel) {
        Text* t = Label(o, "Text", Vector2(0.5f, 0.5f), Vector2(s * 0.5f, 0), Vector2(size.x - s - size.y * 0.5f, size.y), label,
                        static_cast<int>(size.y * 0.38f), kInk);
        t->raycastTarget = false;
    }
    return b;
}

} // namespace pj::panel_ui
