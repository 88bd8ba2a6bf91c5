// Text scene: labels in boxes on a 720x1280 canvas.
#include "text_scene.h"

#include "engine/engine_all.h"
#include "engine/ui/icons.h"

namespace pj::desktop::testing {

namespace {

// Fills the active scene with a camera, a canvas and one page of boxed texts, and returns pointers
// to them so that tests can measure each one. The layout is data: rows of two tables give
// position, size, fitting and language, and BuildTextScene turns each row into an outer box with a
// Text child of the same size. Page 1 adds a grid of icons below its labels. Rows are filled in by
// position, so a new or moved field means changing every row of both tables.
struct TextBox {
    const char* what;
    const char* text;
    float x, y, w, h; // reference pixels, from the top-left
    int size;
    TextOverflow overflow;
    TextAnchor anchor;
    bool wrap;
    const char* language;
};

// Anchors and pivot all sit at the parent's top-left corner, so sizeDelta is the plain size and y
// only needs its sign flipped: y = 40 becomes -40, 40 below the top edge.
RectTransform* Box(Transform* parent, const std::string& name, float x, float y, float w, float h) {
    GameObject* g = GameObject::Create(name, parent);
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {x, -y};
    rt->sizeDelta = {w, h};
    return rt;
}

constexpr TextOverflow O = TextOverflow::Overflow, S = TextOverflow::ShrinkToFit, E = TextOverflow::Ellipsis;
constexpr TextAnchor L = TextAnchor::UpperLeft, C = TextAnchor::MiddleCenter;

// Two columns, 30..350 and 370..690, leave 20 between boxes and 30 at each side of the 720 canvas.
// Keep rows from overlapping: the ink check accepts a pixel inside any box, so text running into a
// neighbour would go unnoticed.
const TextBox kLanguages[] = {
    {"English", "Hold and drag to steer the ball onto every tile on the beat.", 30, 40, 320, 150, 30, S, L, true, "en"},
    {"Arabic", "اضغط مع الاستمرار واسحب لتوجيه الكرة إلى كل بلاطة مع الإيقاع.", 370, 40, 320, 150, 30, S, L, true, "ar"},
    {"Japanese", "長押ししてドラッグし、リズムに合わせてボールをタイルに乗せよう。", 30, 220, 320, 150, 30, S, L, true, "ja"},
    {"Thai", "แตะค้างแล้วลากเพื่อบังคับลูกบอลให้ตกลงบนแผ่นกระเบื้องตามจังหวะ", 370, 220, 320, 150, 30, S, L, true, "th"},
    {"Hebrew", "החזיקו וגררו כדי להוביל את הכדור אל כל אריח בקצב.", 30, 400, 320, 150, 30, S, L, true, "he"},
    {"Russian", "Удерживайте и ведите пальцем, чтобы мяч попадал на каждую плитку в такт.", 370, 400, 320, 150, 30, S, L, true,
     "ru"},
    {"Korean", "길게 누른 채 드래그해서 박자에 맞춰 공을 타일 위로 움직이세요.", 30, 580, 320, 150, 30, S, L, true, "ko"},
    {"Chinese", "按住並拖動，讓小球踩著節拍落在每一塊磚上。", 370, 580, 320, 150, 30, S, L, true, "zh-Hant"},
    {"Vietnamese", "Nhấn giữ và kéo để dẫn quả bóng lên từng ô theo nhịp nhạc.", 30, 760, 320, 150, 30, S, L, true, "vi"},
    {"Turkish", "Topu her karoya ritimle yönlendirmek için basılı tutup sürükleyin.", 370, 760, 320, 150, 30, S, L, true, "tr"},
    {"Shrunk German", "Einstellungen zurücksetzen", 30, 940, 320, 70, 44, S, C, true, "de"},
    {"Shrunk Arabic", "إعادة ضبط الإعدادات", 370, 940, 320, 70, 44, S, C, true, "ar"},
    {"Button", "<icon=play> Spielen", 30, 1040, 320, 90, 48, S, C, true, "de"},
    {"Button RTL", "<icon=play> العب", 370, 1040, 320, 90, 48, S, C, true, "ar"},
};

// Order matters for the first two rows: the steady-screen test changes the text of label 0 and
// widens label 1. The last row ends at 660 + 110 = 770, clear of the icons that start at 800.
const TextBox kSongs[] = {
    {"Mixed names", "Лебединое озеро — 白鳥の湖 — بحيرة البجع — ทะเลสาบหงส์", 30, 40, 660, 60, 34, E, L, false, "en"},
    {"Hebrew name", "שיר ערש (Lullaby) 2024 — גרסה מורחבת ללילה", 30, 120, 660, 60, 34, E, L, false, "en"},
    {"File name", "für_elise — エリーゼのために — เพื่อเอลีส (remix).mp3", 30, 200, 660, 60, 34, E, L, false, "en"},
    {"Korean name", "반짝반짝 작은 별 변주곡 (피아노 버전)", 30, 280, 660, 60, 34, E, L, false, "en"},
    {"Two-line ellipsis", "Twinkle Variations — an extended arrangement in eight parts with a long title that goes on", 30, 360,
     320, 100, 30, E, L, true, "en"},
    {"Two-line Arabic", "تنويعات على لحن النجمة الصغيرة، ترتيب موسع من ثمانية أجزاء بعنوان طويل جدا", 370, 360, 320, 100, 30, E,
     L, true, "ar"},
    {"Inline icons", "<icon=diamond> 250   <icon=star> 3   <icon=trophy> 12040", 30, 500, 660, 60, 36, S, C, false, "en"},
    {"Inline RTL", "<icon=gift> هدية يومية: <icon=diamond> 50", 30, 580, 660, 60, 36, S, C, false, "ar"},
    {"Score", "128", 30, 660, 200, 110, 96, S, C, false, "en"},
    {"Thai title", "ความท้าทายรายวัน", 250, 660, 220, 110, 48, S, C, true, "th"},
    {"Japanese title", "デイリーチャレンジ", 490, 660, 200, 110, 48, S, C, true, "ja"},
};

} // namespace

// Nothing already in the scene is removed, so a caller that wants another page starts a fresh
// engine first. The returned pointers refer to objects of that scene and are of no use after it is
// gone.
TextScene BuildTextScene(const TextSceneOptions& o) {
    TextScene scene;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->backgroundColor = o.plain ? Color::black() : Color(0.12f, 0.13f, 0.2f);
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>()->Stretch();
    const TextBox* boxes = o.page == 0 ? kLanguages : kSongs;
    // Any page other than 0 shows the songs, but the icons need exactly 1.
    const std::size_t count = o.page == 0 ? std::size(kLanguages) : std::size(kSongs);
    for (std::size_t i = 0; i < count; ++i) {
        const TextBox& s = boxes[i];
        RectTransform* box = Box(&root->transform, s.what, s.x, s.y, s.w, s.h);
        if (!o.plain) {
            box->gameObject()->AddComponent<Image>()->color = Color(1, 1, 1, 0.08f);
        }
        RectTransform* inner = Box(&box->gameObject()->transform, "Text", 0, 0, s.w, s.h);
        auto* t = inner->gameObject()->AddComponent<Text>();
        t->text = s.text;
        t->fontSize = s.size;
        t->overflow = s.overflow;
        t->alignment = s.anchor;
        t->alignByDirection = true;
        t->wrap = s.wrap;
        t->language = s.language;
        t->minFontSize = 16;
        t->lineSpacing = 1.05f;
        t->color = Color(1, 1, 1);
        // The outer box is recorded, not the Text's own rect, so resizing the text later leaves
        // the measured bounds alone.
        scene.labels.push_back({t, box, s.what});
    }
    if (o.page == 1) {
        // Every icon, in a row of squares.
        float x = 30, y = 800;
        for (std::string_view name : kIconNames) {
            RectTransform* box = Box(&root->transform, std::string(name), x, y, 64, 64);
            if (!o.plain) {
                box->gameObject()->AddComponent<Image>()->color = Color(1, 1, 1, 0.08f);
            }
            // An inset of 8 on each side centres the icon: 8 + 48 + 8 = 64.
            RectTransform* inner = Box(&box->gameObject()->transform, "Icon", 8, 8, 48, 48);
            auto* img = inner->gameObject()->AddComponent<Image>();
            img->icon = std::string(name);
            img->color = Color(1, 0.85f, 0.3f);
            scene.icons.push_back(img);
            // Pushed together with the image, because the render test uses one index for both
            // lists.
            scene.iconBoxes.push_back(box);
            x += 84;
            // Tests whether the next square would pass x = 700. The eighth starts at 618 and ends
            // at 682; a ninth at 702 would end at 766, so it goes to the next row, giving eight a
            // row.
            if (x + 64 > 700) {
                x = 30;
                y += 84;
            }
        }
    }
    return scene;
}

} // namespace pj::desktop::testing
