// UI as data: rect layout through anchors, pointer clicks on the topmost button, drags that
// scroll instead of clicking, and groups that block interaction.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "platform/headless/headless_backend.h"

using namespace pj;

namespace {

// Builds small canvases in code and checks them through computed screen rectangles and simulated
// pointer input. MakeUi makes a canvas object, and Add hangs elements below it or below another
// element, each with a RectTransform and an Image. Buttons, groups and scroll views are then added
// to those elements by the tests. Pointer calls on the backend queue a press, move or release, and
// the tests step frames to have them handled. A HeadlessBackend has to exist before MakeUi is
// called.
struct Ui {
    GameObject* canvas;
    RectTransform* Add(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
        // A null parent means directly under the canvas.
        GameObject* o = GameObject::Create(name, parent ? parent : &canvas->transform);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        o->AddComponent<Image>();
        return rt;
    }
};

Ui MakeUi(int order = 0) {
    GameObject* c = GameObject::Create("Canvas");
    c->AddComponent<Canvas>()->sortingOrder = order;
    c->AddComponent<RectTransform>();
    return {c};
}

} // namespace

TEST(UiLayout, AnchorsPivotAndCanvasScale) {
    HeadlessOptions opt;
    opt.screenWidth = 360; // half the reference size: everything scales by 0.5
    opt.screenHeight = 640;
    HeadlessBackend hb(opt);
    Ui ui = MakeUi();
    RectTransform* centre = ui.Add("C", nullptr, {0, 0}, {200, 100});
    Rect r = centre->ScreenRect();
    // 200 x 100 units at scale 0.5 are 100 x 50 pixels around the screen centre (180, 320), so the
    // left edge is at 130 and the bottom edge at 295.
    EXPECT_FLOAT_EQ(r.x, 180 - 50);
    EXPECT_FLOAT_EQ(r.y, 320 - 25);
    EXPECT_FLOAT_EQ(r.width, 100);
    RectTransform* top = ui.Add("Top", nullptr, {0, -40}, {0, 80});
    top->anchorMin = {0, 1};
    top->anchorMax = {1, 1};
    top->pivot = {0.5f, 1};
    r = top->ScreenRect();
    EXPECT_FLOAT_EQ(r.width, 360) << "stretched across the parent";
    // With the pivot on the top edge, the offset of -40 units puts that edge 20 pixels below the
    // screen top, at 620. The vertical axis points up.
    EXPECT_FLOAT_EQ(r.y + r.height, 640 - 20);
    RectTransform* child = ui.Add("Child", &centre->transform(), {0, 0}, {0, 0});
    child->Stretch();
    r = child->ScreenRect();
    EXPECT_FLOAT_EQ(r.x, 130);
    EXPECT_FLOAT_EQ(r.width, 100);
}

TEST(UiInput, TapClicksTheTopmostButtonOnly) {
    HeadlessBackend hb;
    Ui low = MakeUi(0);
    Ui high = MakeUi(5);
    int lowClicks = 0, highClicks = 0;
    low.Add("Play", nullptr, {0, 0}, {300, 100})->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++lowClicks; });
    RectTransform* popup = high.Add("Popup", nullptr, {0, 0}, {100, 100});
    popup->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++highClicks; });

    hb.Tap(360, 640); // over both: the higher canvas wins
    EXPECT_EQ(highClicks, 1);
    EXPECT_EQ(lowClicks, 0);
    // The low button is 300 wide and reaches 150 from the centre, the popup only 50, so an offset
    // of 120 hits just the first.
    hb.Tap(360 + 120, 640); // only the low button is there
    EXPECT_EQ(lowClicks, 1);
    popup->gameObject()->SetActive(false);
    hb.Tap(360, 640);
    EXPECT_EQ(lowClicks, 2) << "hidden objects do not catch the pointer";

    // Press and release in one frame still clicks.
    hb.PressAt(360, 640);
    hb.Release();
    hb.Step();
    EXPECT_EQ(lowClicks, 3);
    // Release elsewhere does not click.
    hb.PressAt(360, 640);
    hb.Step();
    // (10, 10) lies far outside the button, so the release no longer belongs to the element that
    // was pressed.
    hb.DragTo(10, 10);
    hb.Release();
    hb.Step();
    EXPECT_EQ(lowClicks, 3);
}

TEST(UiInput, GroupsBlockInteractionAndClickRespectsIt) {
    HeadlessBackend hb;
    Ui ui = MakeUi();
    int clicks = 0;
    RectTransform* panel = ui.Add("Panel", nullptr, {0, 0}, {400, 400});
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    auto* btn = ui.Add("Btn", &panel->transform(), {0, 0}, {100, 100})->gameObject()->AddComponent<Button>();
    btn->onClick.AddListener([&] { ++clicks; });
    // Click() reports whether the click went through, and this one is the single click counted
    // below.
    EXPECT_TRUE(btn->Click());
    group->interactable = false;
    EXPECT_FALSE(btn->Click());
    hb.Tap(360, 640);
    // Still 1: neither the refused Click() nor the tap got past the group, although the flag was
    // set on the parent panel and not on the button.
    EXPECT_EQ(clicks, 1);
    group->interactable = true;
    group->alpha = 0.5f;
    EXPECT_FLOAT_EQ(btn->GetComponent<Image>()->EffectiveAlpha(), 0.5f);
    // The group allows interaction again by now, so the refusal can only come from the button's
    // own flag.
    btn->interactable = false;
    EXPECT_FALSE(btn->Click());
}

TEST(UiInput, DragScrollsTheListAndCancelsTheClick) {
    HeadlessBackend hb;
    Ui ui = MakeUi();
    RectTransform* view = ui.Add("View", nullptr, {0, 0}, {400, 400});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    RectTransform* content = ui.Add("Content", &view->transform(), {0, 0}, {400, 1200});
    // Anchor and pivot both sit at the top centre, so position 0 means scrolled to the top and y
    // grows as the content moves up.
    content->anchorMin = content->anchorMax = {0.5f, 1};
    content->pivot = {0.5f, 1};
    scroll->content = content;
    int clicks = 0;
    RectTransform* item = ui.Add("Item", &content->transform(), {0, -100}, {300, 100});
    item->anchorMin = item->anchorMax = {0.5f, 1};
    item->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5) << "starts at the top";

    // Measured once before the drag. The item moves with the content, so reading it again in the
    // loop would make the finger chase it.
    Rect ir = item->ScreenRect();
    hb.PressAt(ir.center().x, ir.center().y);
    hb.Step();
    // Ten moves of 20 give a total drag of 200, with a frame after each so the scroll view sees a
    // gradual movement.
    for (int i = 1; i <= 10; ++i) {
        hb.DragTo(ir.center().x, ir.center().y + 20 * i);
        hb.Step();
    }
    hb.Release();
    hb.Step();
    EXPECT_EQ(clicks, 0) << "a drag is not a click";
    EXPECT_NEAR(content->anchoredPosition.y, 200, 25) << "content followed the finger up";
    EXPECT_LT(scroll->verticalNormalizedPosition(), 1);
    // Gives any movement left after the release time to settle before the limit is checked.
    hb.StepFor(2);
    EXPECT_LE(content->anchoredPosition.y, 800 + 1e-3) << "clamped: content bottom never rises above the view bottom";
    scroll->SetVerticalNormalizedPosition(0);
    // 1200 of content in a view of 400 leaves 800 to scroll, so normalized 0 is the bottom at y =
    // 800 and 1 is the top at y = 0.
    EXPECT_NEAR(content->anchoredPosition.y, 800, 1e-3);
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(content->anchoredPosition.y, 0, 1e-3);
}
