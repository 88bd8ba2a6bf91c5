// Texts on screen: labels that shrink or end in an ellipsis keep their ink inside their boxes in
// every language of the text scene, icons draw, a right-to-left label anchored left stands at
// the right when it aligns by direction, and a steady screen lays nothing out again.
#include "engine/engine_all.h"
#include "gl_fixture.h"
#include "text_scene.h"

#include <cmath>

namespace pj::desktop::testing {
namespace {

class TextRender : public GlFixture {
protected:
    struct Box {
        int x0, y0, x1, y1; // screen pixels, top-left origin, exclusive ends
    };
    Box BoxOf(const RectTransform* rt) const {
        const Rect r = rt->ScreenRect();
        const float top = static_cast<float>(H()) - (r.y + r.height);
        return {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(top)), static_cast<int>(std::ceil(r.x + r.width)),
                static_cast<int>(std::ceil(top + r.height))};
    }
    bool Lit(int x, int y) const {
        const Rgb p = At(x, y);
        return p.r + p.g + p.b > 200;
    }
    int InkIn(const Box& b) const {
        int n = 0;
        for (int y = std::max(0, b.y0); y < std::min(H(), b.y1); ++y) {
            for (int x = std::max(0, b.x0); x < std::min(W(), b.x1); ++x) {
                n += Lit(x, y) ? 1 : 0;
            }
        }
        return n;
    }
    // Mean x (or y) of the lit pixels inside a box, 0..1 across (or down) it.
    float InkCentre(const Box& b, bool vertical = false) const {
        double sum = 0;
        int n = 0;
        for (int y = b.y0; y < b.y1; ++y) {
            for (int x = b.x0; x < b.x1; ++x) {
                if (Lit(x, y)) {
                    sum += vertical ? y : x;
                    ++n;
                }
            }
        }
        const double from = vertical ? b.y0 : b.x0, span = vertical ? b.y1 - b.y0 : b.x1 - b.x0;
        return n == 0 ? -1.0f : static_cast<float>((sum / n - from) / span);
    }
};

TEST_F(TextRender, FittedLabelsKeepTheirInkInsideTheirBoxes) {
    for (int page = 0; page < 2; ++page) {
        engine_.reset(); // one engine at a time: each page starts from an empty scene
        engine_ = std::make_unique<Engine>(EnginePlatform{nullptr, &renderer_, input_.get(), nullptr, nullptr});
        const TextScene scene = BuildTextScene({.plain = true, .page = page});
        Frame();
        std::vector<Box> boxes;
        for (const TextScene::Label& l : scene.labels) {
            boxes.push_back(BoxOf(l.box));
            EXPECT_GT(InkIn(boxes.back()), 150) << l.what << " drew nothing";
        }
        for (std::size_t i = 0; i < scene.iconBoxes.size(); ++i) {
            boxes.push_back(BoxOf(scene.iconBoxes[i]));
            EXPECT_GT(InkIn(boxes.back()), 100) << scene.icons[i]->icon << " drew nothing";
        }
        // Marks above a line may reach a pixel past it; nothing more may leave its box.
        int outside = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < H(); ++y) {
            for (int x = 0; x < W(); ++x) {
                if (!Lit(x, y)) {
                    continue;
                }
                bool in = false;
                for (const Box& b : boxes) {
                    in = in || (x >= b.x0 - 2 && x < b.x1 + 2 && y >= b.y0 - 2 && y < b.y1 + 2);
                }
                if (!in && outside++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        EXPECT_EQ(outside, 0) << "page " << page << ": ink outside every box, first at " << firstX << "," << firstY;
    }
}

TEST_F(TextRender, LabelsSitWhereTheirAnchorAndReadingDirectionSay) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->backgroundColor = Color::black();
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>()->Stretch();
    auto label = [&](const char* text, float y, bool byDirection) {
        GameObject* g = GameObject::Create(text, &root->transform);
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->anchoredPosition = {40, -y};
        rt->sizeDelta = {640, 80};
        auto* t = g->AddComponent<Text>();
        t->text = text;
        t->fontSize = 40;
        t->alignment = TextAnchor::MiddleLeft;
        t->alignByDirection = byDirection;
        return rt;
    };
    RectTransform* english = label("Play", 100, true);
    RectTransform* hebrew = label("שחק", 250, true);
    RectTransform* fixed = label("שחק", 400, false);
    Frame();
    EXPECT_LT(InkCentre(BoxOf(english)), 0.2f);
    EXPECT_GT(InkCentre(BoxOf(hebrew)), 0.8f) << "a right-to-left label anchored left starts at the right";
    EXPECT_LT(InkCentre(BoxOf(fixed)), 0.2f) << "without aligning by direction, left stays left";
    for (RectTransform* rt : {english, hebrew}) {
        EXPECT_NEAR(InkCentre(BoxOf(rt), true), 0.5f, 0.12f) << "a middle-anchored label sits in the middle";
    }
}

TEST_F(TextRender, ASteadyScreenLaysNothingOutAgain) {
    const TextScene scene = BuildTextScene({.plain = true, .page = 1});
    Frame();
    const int first = renderer_.Texts().LayoutCount();
    EXPECT_GE(first, static_cast<int>(scene.labels.size()));
    Frame();
    Frame();
    EXPECT_EQ(renderer_.Texts().LayoutCount(), first) << "unchanged labels come from the cache";
    scene.labels[0].text->text = "Changed";
    Frame();
    EXPECT_EQ(renderer_.Texts().LayoutCount(), first + 1) << "only the changed label is laid out";
    // A rect that grows by a fraction of a pixel (a tween) keeps its texture.
    scene.labels[1].text->GetComponent<RectTransform>()->sizeDelta.x += 0.3f;
    Frame();
    EXPECT_EQ(renderer_.Texts().LayoutCount(), first + 1);
}

} // namespace
} // namespace pj::desktop::testing
