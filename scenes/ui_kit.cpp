// UI kit: node, label, button, row and toggle builders over the engine's UI components.
#include "scenes/ui_kit.h"

#include "data/localized_text.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "shell/rtl_mirror.h"

namespace pj::ui {

namespace {

// Alpha is left out, so the result is always "#RRGGBB". Channels must lie in 0..1, because the
// masks below keep only the low eight bits.
std::string Hex(Color c) {
    auto byte = [](float v) {
        // Adding 0.5 rounds to the nearest byte where the cast alone would cut down: 0.5 becomes
        // 128, printed as "80".
        const int b = static_cast<int>(v * 255.0f + 0.5f);
        const char* d = "0123456789ABCDEF";
        return std::string{d[(b >> 4) & 15], d[b & 15]};
    };
    return "#" + byte(c.r) + byte(c.g) + byte(c.b);
}

Color StyleColor(ButtonStyle style) {
    switch (style) {
        case ButtonStyle::Primary: return colors::kPrimary;
        case ButtonStyle::Secondary: return colors::kSecondary;
        case ButtonStyle::Danger: return colors::kDanger;
        case ButtonStyle::Plain: return colors::kRow;
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return colors::kPrimary;
}

} // namespace

// A null parent makes a root object. `pos` runs from the anchor to the node's centre, which is why
// the builders below add half a width to every edge offset.
GameObject* Node(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* o = GameObject::Create(name, parent ? &parent->transform : nullptr);
    auto* rt = o->AddComponent<RectTransform>();
    // One point for both anchors keeps the node from stretching with its parent, so sizeDelta is
    // its real size.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

GameObject* FillNode(GameObject* parent, const std::string& name) {
    GameObject* o = GameObject::Create(name, parent ? &parent->transform : nullptr);
    o->AddComponent<RectTransform>()->Stretch();
    return o;
}

RectTransform* RectOf(GameObject* o) { return o->GetComponent<RectTransform>(); }

GameObject* CanvasRoot(const std::string& name, int sortingOrder) {
    GameObject* o = GameObject::Create(name);
    o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    o->AddComponent<RectTransform>()->Stretch();
    return o;
}

Image* Backdrop(GameObject* parent, const std::string& name) {
    GameObject* o = FillNode(parent, name);
    auto* im = o->AddComponent<Image>();
    // The sprite name itself carries the two colours, here "gradient:#1B1F3B:#2E1F4F", so a
    // palette change needs no new image.
    im->sprite = "gradient:" + Hex(colors::kBackdropTop) + ":" + Hex(colors::kBackdropBottom);
    im->raycastTarget = false;
    return im;
}

Image* Panel(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size, Color color) {
    GameObject* o = Node(parent, name, {0.5f, 0.5f}, pos, size);
    auto* im = o->AddComponent<Image>();
    im->sprite = "card";
    im->color = color;
    return im;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& key, int fontSize, Vector2 pos, Vector2 size,
            Color color, Vector2 anchor) {
    GameObject* o = Node(parent, name, anchor, pos, size);
    auto* t = o->AddComponent<Text>();
    t->fontSize = fontSize;
    t->color = color;
    t->overflow = TextOverflow::ShrinkToFit;
    // Multiplying before the integer division matters, as 3 / 5 alone is 0. The floor is three
    // fifths, rounded down: 50 gives 30, 34 gives 20.
    t->minFontSize = fontSize * 3 / 5;
    // Without a key no LocalizedText is attached, so a text set by the screen has no such
    // component to replace it when the language changes.
    if (!key.empty()) o->AddComponent<LocalizedText>()->SetKey(key);
    return t;
}

// The default width of 360 reaches 180 from the centre. On a 620-wide card the close button starts
// 208 from the centre, so a title wider than 416 would run under it.
Text* Title(GameObject* parent, const std::string& key, float y, float width) {
    Text* t = Label(parent, "Title", key, sizes::kTitleFont, {0, y}, {width, 80}, colors::kText);
    t->bold = true;
    t->wrap = false;
    return t;
}

Text* Body(GameObject* parent, const std::string& key, float y, float height, float width) {
    Text* t = Label(parent, "Body", key, sizes::kBodyFont, {0, y}, {width, height}, colors::kTextDim);
    t->lineSpacing = 1.15f;
    return t;
}

Button* ActionButton(GameObject* parent, const std::string& name, const std::string& icon, const std::string& key, Vector2 pos,
                     ButtonStyle style, Vector2 size) {
    GameObject* o = Node(parent, name, {0.5f, 0.5f}, pos, size);
    auto* im = o->AddComponent<Image>();
    im->sprite = "round button";
    im->color = StyleColor(style);
    auto* b = o->AddComponent<Button>();
    // Scales with the button's height: the default 104 gives an icon of 47.84.
    const float iconSize = size.y * 0.46f;
    const bool withIcon = !icon.empty();
    if (withIcon) {
        // Anchored to the left edge, with half the icon added so that a 30 pixel margin remains
        // whatever the icon's size.
        GameObject* ic = Node(o, "Icon", {0, 0.5f}, {iconSize * 0.5f + 30, 0}, {iconSize, iconSize});
        auto* img = ic->AddComponent<Image>();
        img->icon = icon;
        img->color = colors::kText;
        // The icon lies over the button's own image and must not catch the pointer in its place.
        img->raycastTarget = false;
        ic->AddComponent<RtlMirror>();
    }
    // The label takes the room the icon leaves, centred in it.
    const float inset = withIcon ? iconSize + 40 : 24;
    // With the default 440x104 and an icon, inset is 87.84, the label is 328.16 wide and its
    // centre moves right by 31.92. It then spans 87.84 to 416, 10 clear of the icon and 24 from
    // the far edge. Without an icon it is 392 wide and centred.
    Text* t =
        Label(o, "Text", key, sizes::kButtonFont, {withIcon ? inset * 0.5f - 12 : 0, 0}, {size.x - inset - 24, size.y - 16});
    t->bold = true;
    t->wrap = false;
    // Only the label beside an icon sits off centre; a centred one has no side to swap.
    if (withIcon) t->gameObject()->AddComponent<RtlMirror>();
    return b;
}

// Adds no RtlMirror, unlike ActionButton: the icon is centred, and whether the button itself
// belongs to one side is known only to the caller, as in CloseButton.
Button* IconButton(GameObject* parent, const std::string& name, const std::string& icon, Vector2 pos, float size, Color color,
                   Vector2 anchor) {
    GameObject* o = Node(parent, name, anchor, pos, {size, size});
    auto* im = o->AddComponent<Image>();
    im->sprite = "circle";
    im->color = color;
    auto* b = o->AddComponent<Button>();
    GameObject* ic = Node(o, "Icon", {0.5f, 0.5f}, {}, {size * 0.5f, size * 0.5f});
    auto* img = ic->AddComponent<Image>();
    img->icon = icon;
    img->color = colors::kText;
    img->raycastTarget = false;
    return b;
}

Button* CloseButton(GameObject* card) {
    // Anchored to the card's top right corner. The offset of -62 on both axes is half the button
    // plus a 22 pixel margin.
    Button* b = IconButton(card, "Close", "close", {-sizes::kClose * 0.5f - 22, -sizes::kClose * 0.5f - 22}, sizes::kClose,
                           colors::kSecondary, {1, 1});
    b->gameObject()->AddComponent<RtlMirror>();
    return b;
}

Row ListRow(GameObject* parent, const std::string& name, const std::string& icon, const std::string& key, float y, float width) {
    Row r;
    // Anchored to the parent's top edge, so `y` is negative going down; a row flush with the top
    // has y = -52, half its height.
    r.root = Node(parent, name, {0.5f, 1}, {0, y}, {width, sizes::kRowH});
    auto* bg = r.root->AddComponent<Image>();
    bg->sprite = "round row";
    bg->color = colors::kRow;
    r.button = r.root->AddComponent<Button>();
    const float iconSize = 48;
    GameObject* ic = Node(r.root, "Icon", {0, 0.5f}, {iconSize * 0.5f + 28, 0}, {iconSize, iconSize});
    r.icon = ic->AddComponent<Image>();
    r.icon->icon = icon;
    r.icon->color = colors::kAccent;
    r.icon->raycastTarget = false;
    ic->AddComponent<RtlMirror>();
    const float labelW = width * 0.56f;
    // At width 600 the icon covers 28 to 76 and this label 100 to 436.
    r.label = Label(r.root, "Label", key, sizes::kBodyFont, {iconSize + 52 + labelW * 0.5f, 0}, {labelW, sizes::kRowH - 20},
                    colors::kText, {0, 0.5f});
    r.label->alignment = TextAnchor::MiddleLeft;
    r.label->alignByDirection = false;
    r.label->wrap = false;
    r.label->gameObject()->AddComponent<RtlMirror>();
    // What remains after the label, the icon and the margins: 600 - 336 - 48 - 90 = 126. The value
    // then covers 446 to 572, 10 after the label and 28 from the end. A narrower row shrinks both
    // texts.
    const float valueW = width - labelW - iconSize - 90;
    r.value = Label(r.root, "Value", "", sizes::kSmallFont, {-(valueW * 0.5f + 28), 0}, {valueW, sizes::kRowH - 24},
                    colors::kTextDim, {1, 0.5f});
    r.value->alignment = TextAnchor::MiddleRight;
    r.value->wrap = false;
    r.value->gameObject()->AddComponent<RtlMirror>();
    return r;
}

Toggle ToggleSwitch(GameObject* row, const std::string& name) {
    Toggle t;
    // Covers 28 to 164 from the row's end, the same place as ListRow's Value text, so only one of
    // the two can show something in a row.
    t.root = Node(row, name, {1, 0.5f}, {-96, 0}, {136, 60});
    t.image = t.root->AddComponent<Image>();
    t.image->sprite = "round toggle";
    t.image->color = colors::kPrimary;
    // Neither switch image takes the pointer, so a tap on them is left to the row's button.
    t.image->raycastTarget = false;
    // Created before the text, so the cover comes earlier among the children and hides the "on"
    // look but not the ON/OFF word.
    t.off = FillNode(t.root, "Off");
    auto* offIm = t.off->AddComponent<Image>();
    offIm->sprite = "round toggle";
    offIm->color = colors::kToggleOff;
    offIm->raycastTarget = false;
    t.text = Label(t.root, "Text", "", sizes::kSmallFont, {}, {120, 52}, colors::kText);
    t.text->bold = true;
    t.text->wrap = false;
    // One mirror on the root is enough, as the children are centred or fill it.
    t.root->AddComponent<RtlMirror>();
    return t;
}

} // namespace pj::ui
