// Meshes of our own in real frames: lit like the primitives in their material's colour, vertex
// colours multiplying it and emission adding to it, uploaded once however often they are drawn
// and freed when gone; mesh pictures shown by UI Images, drawn once; the balls' own pictures.
#include "engine/engine_all.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_picture.h"
#include "gl_fixture.h"
#include "data/core_data.h"
#include "scenes/ball_characters.h"

#include <cmath>
#include <set>

namespace pj::desktop::testing {
namespace {

class MeshRender : public GlFixture {
protected:
    void TearDown() override {
        MeshPictures::ClearRegistry();
        GlFixture::TearDown();
    }
    std::pair<int, int> ScreenOf(Vector3 world) const {
        const Vector3 s = Camera::Main()->WorldToScreenPoint(world);
        return {static_cast<int>(std::lround(s.x)), H() - 1 - static_cast<int>(std::lround(s.y))};
    }
    Rgb AtWorld(Vector3 world) const {
        auto [x, y] = ScreenOf(world);
        return At(x, y);
    }
    static GameObject* Camera0() {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->AddComponent<Camera>()->backgroundColor = Color(0.1f, 0.1f, 0.1f);
        cam->transform.SetPosition({0, 0, -5});
        return cam;
    }
};

std::shared_ptr<const Mesh> Ball(Color vertexColour) {
    MeshBuilder b;
    b.Sphere(0.5f, vertexColour, {}, 16, 24); // the primitive sphere's size and tessellation
    return b.Build("ball");
}

TEST_F(MeshRender, OurMeshIsLitLikeThePrimitiveInTheMaterialsColour) {
    Camera0();
    const Color colour(0.8f, 0.3f, 0.2f);
    GameObject* prim = GameObject::Create("Primitive");
    prim->transform.SetPosition({-0.8f, 0, 0});
    prim->AddComponent<MeshRenderer>(PrimitiveMesh::Sphere, Material::Make("p", colour));
    GameObject* ours = GameObject::Create("Ours");
    ours->transform.SetPosition({0.8f, 0, 0});
    ours->AddComponent<MeshRenderer>(Ball(Color::white()), Material::Make("o", colour));
    Frame();
    for (Vector3 probe : {Vector3{0, 0, -0.45f}, Vector3{-0.2f, 0.25f, -0.35f}, Vector3{0.25f, -0.2f, -0.35f}}) {
        const Rgb a = AtWorld(prim->transform.Position() + probe), b = AtWorld(ours->transform.Position() + probe);
        EXPECT_NEAR(a.r, b.r, 8) << probe.x << "," << probe.y;
        EXPECT_NEAR(a.g, b.g, 8) << probe.x << "," << probe.y;
        EXPECT_NEAR(a.b, b.b, 8) << probe.x << "," << probe.y;
        EXPECT_GT(b.r, 2 * b.g) << "the material's red shows";
    }
    // Lit, not flat: the side facing the sun is brighter than the side away from it.
    const Rgb lit = AtWorld(ours->transform.Position() + Vector3{-0.25f, 0.3f, -0.3f});
    const Rgb shade = AtWorld(ours->transform.Position() + Vector3{0.3f, -0.3f, -0.3f});
    EXPECT_GT(lit.r, shade.r + 20);
}

TEST_F(MeshRender, VertexColoursMultiplyTheMaterialAndEmissionAndAlphaAdd) {
    Camera0();
    GameObject* o = GameObject::Create("Green");
    auto* mr = o->AddComponent<MeshRenderer>(Ball(Color(0.1f, 0.9f, 0.2f)), Material::Make("m", Color::white()));
    const Vector3 front{0, 0, -0.48f};
    Frame();
    const Rgb green = AtWorld(front);
    EXPECT_GT(green.g, green.r + 80) << "the vertex colour shows under a white material";
    mr->GetMaterial()->color = Color(1, 0.5f, 1);
    Frame();
    EXPECT_NEAR(AtWorld(front).g, green.g / 2, 6) << "the material multiplies the vertex colour";
    mr->GetMaterial()->emissionColor = Color(0, 0, 0.6f);
    Frame();
    EXPECT_GT(AtWorld(front).b, green.b + 120) << "emission adds, as the run's glow does";
    mr->GetMaterial()->emissionColor = Color::black();
    mr->GetMaterial()->color = Color(1, 1, 1, 0.5f);
    Frame();
    // See-through: between the dark background and the opaque ball (both of its sides blend).
    const Rgb half = AtWorld(front);
    EXPECT_LT(half.g, green.g - 30);
    EXPECT_GT(half.g, 26 + 30);
}

TEST_F(MeshRender, AMeshIsUploadedOnceAndFreedWhenNobodyHoldsIt) {
    Camera0();
    auto mesh = Ball(Color::white());
    GameObject* a = GameObject::Create("A");
    a->AddComponent<MeshRenderer>(mesh, Material::Make("a"));
    GameObject* b = GameObject::Create("B");
    b->transform.SetPosition({1, 0, 0});
    b->AddComponent<MeshRenderer>(mesh, Material::Make("b"));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(renderer_.Meshes().Uploads(), 1);
    EXPECT_EQ(renderer_.Meshes().Size(), 1);
    Destroy(a);
    Destroy(b);
    mesh.reset();
    Frame(); // the objects go at the end of this frame
    Frame();
    EXPECT_EQ(renderer_.Meshes().Size(), 0) << "the GPU copy goes with the last holder";
}

TEST_F(MeshRender, AnImageShowsAPictureOfMeshesDrawnOnce) {
    Camera0();
    MeshPictures::Register("Pictures/Red", [] {
        MeshPicture pic;
        pic.parts.push_back({"Body", Ball(Color(0.9f, 0.1f, 0.1f)), {}, Color::white(), Color::black()});
        return pic;
    });
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->Stretch();
    GameObject* icon = GameObject::Create("Icon", &canvas->transform);
    auto* rt = icon->AddComponent<RectTransform>();
    rt->sizeDelta = {400, 300}; // wider than tall: the picture stays square, centred
    icon->AddComponent<Image>()->sprite = "Pictures/Red";
    Frame();
    Frame();
    EXPECT_EQ(renderer_.Pictures().Drawn(), 1) << "drawn once, then kept";
    const Rgb centre = At(W() / 2, H() / 2);
    EXPECT_GT(centre.r, 150);
    EXPECT_LT(centre.g, 60);
    // Inside the rect but outside the picture's square: the world behind shows, not a box.
    const float k = static_cast<float>(H()) / 1280.0f;
    const Rgb side = At(W() / 2 - static_cast<int>(180 * k), H() / 2);
    EXPECT_NEAR(side.r, 26, 4);
    // The ball's round edge: a square picture, round content, clear corners.
    const Rgb corner = At(W() / 2 - static_cast<int>(140 * k), H() / 2 - static_cast<int>(140 * k));
    EXPECT_NEAR(corner.r, 26, 4);
    // A name that is no picture keeps the sprite's own look; nothing is drawn for it.
    icon->GetComponent<Image>()->sprite = "Pictures/Missing";
    Frame();
    EXPECT_EQ(renderer_.Pictures().Drawn(), 1);
}

TEST_F(MeshRender, EveryBallsPictureIsItsOwnAndFillsItsSquare) {
    CoreData core;
    RegisterBallCharacters(BallCatalogue::Get(std::string(PONDJUMP_SOURCE_DIR) + "/assets"), core);
    std::set<std::vector<std::uint8_t>> seen;
    std::vector<std::uint8_t> rgba;
    const int side = 64;
    for (std::size_t id = 0; id < core.ballCharacterPrefabs.size(); ++id) {
        const MeshPicture* pic = MeshPictures::Find(BallPictureName(static_cast<int>(id)));
        ASSERT_TRUE(pic) << id;
        ASSERT_TRUE(renderer_.Pictures().Draw(*pic, side, rgba)) << id;
        int covered = 0;
        std::vector<std::uint8_t> mask;
        for (int i = 0; i < side * side; ++i) {
            covered += rgba[static_cast<std::size_t>(i) * 4 + 3] > 128 ? 1 : 0;
            mask.push_back(rgba[static_cast<std::size_t>(i) * 4 + 3] > 128 ? 1 : 0);
        }
        const float share = static_cast<float>(covered) / (side * side);
        EXPECT_GT(share, 0.2f) << "ball " << id << " is lost in its square";
        EXPECT_LT(share, 0.9f) << "ball " << id << " fills its square edge to edge";
        EXPECT_TRUE(seen.insert(mask).second) << "ball " << id << " has another ball's outline";
    }
}

} // namespace
} // namespace pj::desktop::testing
