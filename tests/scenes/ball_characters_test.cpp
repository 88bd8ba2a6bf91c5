// The balls: the shipped list (ids, names in every language, the video balls), what a broken
// list does, every character's mesh measured as a solid the size of the ball, their outlines
// told apart pairwise, and the prefabs, materials and pictures the boot registers per ball.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "data/core_data.h"
#include "data/csv_reader.h"
#include "engine/engine_all.h"
#include "engine/file_system.h"
#include "engine/prefs.h"
#include "engine/render/mesh_picture.h"
#include "platform/headless/headless_backend.h"
#include "scenes/ball_characters.h"

namespace pj {
namespace {

const std::string kAssets = std::string(PONDJUMP_SOURCE_DIR) + "/assets";

// Parsed once per process and then shared by the tests, which only read it. The check inside the
// initialiser also runs just that once, so a list that does not parse is reported by whichever
// test calls this first; later callers get the stored catalogue without a second report.
const BallCatalogue& Shipped() {
    static const BallCatalogue cat = [] {
        std::string error;
        auto text = FileSystem::ReadAllText(kAssets + "/scenes/balls.json");
        // An unreadable file reaches Parse as empty text, so the missing result is never
        // dereferenced.
        BallCatalogue c = BallCatalogue::Parse(text ? *text : "", &error);
        EXPECT_EQ(error, "") << "the shipped ball list must parse";
        return c;
    }();
    return cat;
}

TEST(BallList, TwentyBallsInOrderEachItsOwnModelWithTheFiveVideoBalls) {
    const BallCatalogue& cat = Shipped();
    // A minimum, so the list may grow. It is an ASSERT because balls[0] is read below and an empty
    // list must stop the test first.
    ASSERT_GE(cat.balls.size(), 20u);
    std::set<std::string> models, names;
    for (const BallInfo& b : cat.balls) {
        // insert().second is false when the value was already in the set, so the message names the
        // later of two balls sharing a model.
        EXPECT_TRUE(models.insert(b.model).second) << "ball " << b.id << " reuses model " << b.model << ": a colour swap";
        EXPECT_TRUE(names.insert(b.nameKey).second) << "ball " << b.id;
        EXPECT_FALSE(b.trail.colorKeys.empty()) << b.id;
    }
    EXPECT_EQ(cat.VideoBalls(), (std::vector<int>{6, 7, 10, 15, 19}));
    EXPECT_EQ(cat.balls[0].model, "ball") << "ball 0 stays the plain, friendly one";
}

TEST(BallList, EveryNameIsInTheTableInEveryLanguage) {
    const auto text = FileSystem::ReadAllText(kAssets + "/package/localization.csv");
    ASSERT_TRUE(text);
    const CsvGrid grid = CSVReader::SplitCsvGrid(*text);
    // The header row sets the width, and its first column holds the keys: 18 columns are one key
    // column and 17 languages, which is why the check below starts at x = 1.
    const std::size_t languages = grid.Fields(0).size();
    ASSERT_EQ(languages, 18u);
    for (const BallInfo& b : Shipped().balls) {
        // Row 0 is the header and can never be a match, so 0 doubles as "not found yet" and ends
        // the search loop at the first hit.
        std::size_t line = 0;
        for (std::size_t y = 1; y + 1 < grid.Height() && line == 0; ++y)
            if (grid.Cell(0, y) == b.nameKey) line = y;
        ASSERT_NE(line, 0u) << b.nameKey << " is not in the table";
        for (std::size_t x = 1; x < languages; ++x)
            EXPECT_FALSE(grid.Cell(x, line).empty()) << b.nameKey << " " << grid.Cell(x, 0);
    }
}

TEST(BallList, ABrokenListSaysWhyAndFallsBackToOneBall) {
    // `says` is a fragment looked for anywhere in the message, so the wording around it may
    // change. The rows with 1e27 and 1e300 matter because converting a double to an integer type
    // that cannot hold it is undefined behaviour in C++; such values have to be refused by name,
    // not converted.
    const struct {
        const char* what;
        const char* json;
        const char* says;
    } cases[] = {
        {"not JSON", "{balls", "parse"},
        {"no list", "{}", "balls"},
        {"empty list", R"({"balls": []})", "no balls"},
        {"ids out of order",
         R"({"balls": [{"id": 1, "name": "A", "model": "ball", "material": "#ffffff", "trail": [["#ffffff", 0]]}]})",
         "where ball 0 belongs"},
        {"unknown model",
         R"({"balls": [{"id": 0, "name": "A", "model": "dragon", "material": "#ffffff", "trail": [["#ffffff", 0]]}]})",
         "no model called 'dragon'"},
        {"bad colour", R"({"balls": [{"id": 0, "name": "A", "model": "ball", "material": "red", "trail": [["#ffffff", 0]]}]})",
         "bad colour"},
        {"bad palette colour",
         R"({"balls": [{"id": 0, "name": "A", "model": "ball", "material": "#ffffff", "colors": {"body": "#12"}, "trail": [["#ffffff", 0]]}]})",
         "ball 0 body: bad colour"},
        {"empty trail", R"({"balls": [{"id": 0, "name": "A", "model": "ball", "material": "#ffffff", "trail": []}]})",
         "empty trail"},
        {"trail time",
         R"({"balls": [{"id": 0, "name": "A", "model": "ball", "material": "#ffffff", "trail": [["#ffffff", 2]]}]})",
         "outside 0..1"},
        {"no name", R"({"balls": [{"id": 0, "name": "", "model": "ball", "material": "#ffffff", "trail": [["#ffffff", 0]]}]})",
         "no name key"},
        {"a huge id",
         R"({"balls": [{"id": 1e27, "name": "A", "model": "ball", "material": "#ffffff", "trail": [["#ffffff", 0]]}]})",
         "not a whole number"},
        {"a negative id",
         R"({"balls": [{"id": -1, "name": "A", "model": "ball", "material": "#ffffff", "trail": [["#ffffff", 0]]}]})",
         "out of range"},
        {"a huge trail time",
         R"({"balls": [{"id": 0, "name": "A", "model": "ball", "material": "#ffffff", "trail": [["#ffffff", 1e300]]}]})",
         "outside 0..1"},
    };
    for (const auto& c : cases) {
        std::string error;
        const BallCatalogue cat = BallCatalogue::Parse(c.json, &error);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        // The fallback is exactly one ball, whatever was wrong. ASSERT keeps balls[0] on the next
        // line from reading an empty vector.
        ASSERT_EQ(cat.balls.size(), 1u) << c.what;
        EXPECT_EQ(cat.balls[0].model, "ball") << c.what;
    }
    // The counter-case: a valid one-ball list. Its model is "frog" because the fallback is "ball",
    // so a parser that always fell back would be caught here.
    std::string error;
    EXPECT_EQ(
        BallCatalogue::Parse(
            R"({"balls": [{"id": 0, "name": "A", "model": "frog", "material": "#ffffff", "trail": [["#ff0000", 0]]}]})", &error)
            .balls[0]
            .model,
        "frog");
    EXPECT_EQ(error, "");
}

// Share of vertices whose normal disagrees with the faces around them.
float Disagreeing(const Mesh& m) {
    // One summed face normal per vertex, filled from the winding of the triangles and then
    // compared with the normals the mesh stores.
    std::vector<Vector3> faces(m.Positions().size());
    const auto& p = m.Positions();
    const auto& i = m.Indices();
    for (std::size_t k = 0; k + 2 < i.size(); k += 3) {
        // The cross product points to the side given by the winding, and its length is twice the
        // triangle's area, so large faces weigh more in the sum than slivers do.
        const Vector3 n = Vector3::Cross(p[i[k + 1]] - p[i[k]], p[i[k + 2]] - p[i[k]]);
        for (int j = 0; j < 3; ++j) faces[i[k + j]] += n;
    }
    int bad = 0;
    // A dot product of exactly 0 counts as bad too. That covers a stored normal at right angles to
    // its faces and one of zero length.
    for (std::size_t v = 0; v < faces.size(); ++v) bad += Vector3::Dot(faces[v], m.Normals()[v]) <= 0 ? 1 : 0;
    // A mesh without vertices gives 0/0, which is NaN and equals nothing, so the caller's
    // comparison with 0 fails for it.
    return static_cast<float>(bad) / static_cast<float>(faces.size());
}

TEST(BallModels, EveryBallIsASolidOfItsOwnColoursTheSizeOfTheBall) {
    for (const BallInfo& b : Shipped().balls) {
        const BallModel model = BuildBallModel(b);
        ASSERT_FALSE(model.empty()) << b.model;
        ASSERT_TRUE(model[0].mesh) << b.model << ": no body";
        EXPECT_EQ(model[0].name, "Body");
        int triangles = 0;
        Bounds all;
        std::set<std::uint32_t> colours;
        for (const MeshPart& part : model) {
            ASSERT_TRUE(part.mesh) << b.model << " " << part.name;
            const Mesh& m = *part.mesh;
            triangles += m.TriangleCount();
            EXPECT_EQ(Disagreeing(m), 0.0f) << b.model << " " << part.name << ": faces wound against their normals";
            for (int v = 0; v < m.VertexCount(); ++v) {
                // The part's pose is applied first, so the box is measured over the assembled ball
                // and not in each part's own space.
                all.Encapsulate(part.pose.Point(m.Positions()[v]));
                const Color c = m.HasColors() ? m.Colors()[v] : Color::white();
                // Packs the colour into 4 bits a channel, so slight shading does not count as
                // another colour: 0.50 and 0.53 both become 7. For example (1, 0.5, 0) gives 15,
                // 7, 0, packed as 0xF70.
                colours.insert(static_cast<std::uint32_t>(c.r * 15) << 8 | static_cast<std::uint32_t>(c.g * 15) << 4 |
                               static_cast<std::uint32_t>(c.b * 15));
            }
        }
        // Enough to be round at 300 pixels, few enough to cost nothing at 40.
        EXPECT_GT(triangles, 500) << b.model;
        EXPECT_LT(triangles, 20000) << b.model;
        // It stands on its foot point, within the ball's own square and a little above it.
        EXPECT_GE(all.min.y, -0.01f) << b.model;
        EXPECT_LE(all.max.y, 1.5f) << b.model;
        EXPECT_GT(all.max.y, 0.6f) << b.model;
        // One limit on the absolute value covers both sides, so the ball may be at most 1.44 wide
        // and deep, centred or not.
        for (float v : {all.min.x, all.max.x, all.min.z, all.max.z}) EXPECT_LE(std::abs(v), 0.72f) << b.model;
        EXPECT_GT(all.Size().x, 0.7f) << b.model << ": narrower than the ball";
        EXPECT_GE(colours.size(), 3u) << b.model << ": a character has colours of its own, not one tint";
    }
}

// The outline seen from the front and from above, as 48 x 48 masks over the ball's box.
constexpr int kSide = 48;
using Mask = std::vector<bool>;

// Marks each cell whose centre lies inside the triangle and never clears one, so calling it for
// triangle after triangle builds up their union.
void Fill(Mask& mask, const Vector2 (&t)[3]) {
    // Maps a coordinate to cells: 1.5 units over 48 cells is 0.03125 a cell. x = 0 lands at 24,
    // the middle, and y = 0 at 8, which leaves room below the foot point.
    auto cell = [](float v, float lo, float hi) { return (v - lo) / (hi - lo) * kSide; };
    float x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = cell(t[i].x, -0.75f, 0.75f);
        y[i] = cell(t[i].y, -0.25f, 1.25f);
    }
    // Twice the signed area; the sign depends on which way the triangle winds in this view.
    const float area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    // A triangle seen edge-on has no area in the view and covers nothing; it would also make the
    // weights below divide by zero.
    if (std::abs(area) < 1e-9f) return;
    // Clamping keeps writes inside the mask. A triangle wholly outside ends up with its start
    // above its end, so the loops do not run.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({x[0], x[1], x[2]})))),
              x1 = std::min(kSide - 1, static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]})))),
              y0 = std::max(0, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]})))),
              y1 = std::min(kSide - 1, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))));
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            const float cx = static_cast<float>(px) + 0.5f, cy = static_cast<float>(py) + 0.5f;
            float w[3];
            for (int i = 0; i < 3; ++i) {
                const int a = (i + 1) % 3, b = (i + 2) % 3;
                // The weight of corner i, from the edge opposite it. Dividing by the signed area
                // makes inside weights positive for either winding, so back faces fill as well.
                // For corners (0,0), (4,0), (0,4) the area is 16, and the centre (0.5, 0.5) gets
                // 0.75, 0.125 and 0.125, which add up to 1.
                w[i] = ((x[b] - x[a]) * (cy - y[a]) - (y[b] - y[a]) * (cx - x[a])) / area;
            }
            // Zero counts as inside, so a centre on the edge shared by two triangles leaves no
            // gap.
            if (w[0] >= 0 && w[1] >= 0 && w[2] >= 0) mask[static_cast<std::size_t>(py * kSide + px)] = true;
        }
}

// Both views go into one mask, the front in the first 2304 cells and the top in the next 2304, so
// a single overlap figure weighs them together.
Mask Outline(const BallModel& model) {
    Mask mask(2 * kSide * kSide, false);
    Mask front(kSide * kSide, false), top(kSide * kSide, false);
    for (const MeshPart& part : model) {
        const auto& p = part.mesh->Positions();
        const auto& idx = part.mesh->Indices();
        for (std::size_t k = 0; k + 2 < idx.size(); k += 3) {
            Vector2 f[3], t[3];
            for (int j = 0; j < 3; ++j) {
                const Vector3 q = part.pose.Point(p[idx[k + j]]);
                f[j] = {q.x, q.y};
                // Fill's second axis runs from -0.25 to 1.25, centred on 0.5. Adding 0.5 puts z =
                // 0 in the middle, so -0.75 to 0.75 fills the mask.
                t[j] = {q.x, q.z + 0.5f};
            }
            Fill(front, f);
            Fill(top, t);
        }
    }
    std::copy(front.begin(), front.end(), mask.begin());
    std::copy(top.begin(), top.end(), mask.begin() + kSide * kSide);
    return mask;
}

// Shared cells over cells covered by either: two outlines of 300 cells with 200 in common give 200
// / 400 = 0.5. Both masks must have the same size, since the loop runs over a's. Two empty masks
// count as identical.
float Overlap(const Mask& a, const Mask& b) {
    int both = 0, either = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? static_cast<float>(both) / static_cast<float>(either) : 1.0f;
}

TEST(BallModels, NoTwoOutlinesAreAlike) {
    const auto& balls = Shipped().balls;
    std::vector<Mask> outlines;
    // Built once per ball in list order, so outlines[i] belongs to balls[i] in the pair loops
    // below.
    for (const BallInfo& b : balls) outlines.push_back(Outline(BuildBallModel(b)));
    float closest = 0;
    std::string pair;
    for (std::size_t i = 0; i < balls.size(); ++i)
        for (std::size_t j = i + 1; j < balls.size(); ++j) {
            const float o = Overlap(outlines[i], outlines[j]);
            // Front and top outlines together: two balls that share 85% of them look alike.
            EXPECT_LT(o, 0.85f) << balls[i].model << " and " << balls[j].model;
            if (o > closest) {
                closest = o;
                pair = balls[i].model + " and " + balls[j].model;
            }
        }
    // Printed on success as well, to show how much room is left under the limit before a new model
    // is added.
    std::printf("closest outlines: %s, %.2f of the union shared\n", pair.c_str(), closest);
    // With PJ_OUTLINES set, to whatever value, the pairs above 0.7 are listed too; this only
    // prints and fails nothing.
    if (std::getenv("PJ_OUTLINES"))
        for (std::size_t i = 0; i < balls.size(); ++i)
            for (std::size_t j = i + 1; j < balls.size(); ++j)
                if (const float o = Overlap(outlines[i], outlines[j]); o > 0.7f)
                    std::printf("  %.2f %s %s\n", o, balls[i].model.c_str(), balls[j].model.c_str());
    // The measure itself tells a sphere from a sphere moved aside.
    BallModel moved = BuildBallModel(balls[0]);
    // 0.15 is 4.8 cells, and x is an axis of both views, so front and top shift together.
    moved[0].pose.position.x += 0.15f;
    EXPECT_LT(Overlap(outlines[0], Outline(moved)), 0.85f);
    // Building the same ball twice has to give the same outline, otherwise the pair figures above
    // would depend on the run.
    EXPECT_GT(Overlap(outlines[0], Outline(BuildBallModel(balls[0]))), 0.999f);
}

// The backend is a member, so it exists before SetUp asks it for the data path and is destroyed
// only after TearDown has closed the prefs.
struct Registered : ::testing::Test {
    HeadlessBackend hb;
    CoreData* core = nullptr;
    void SetUp() override {
        Prefs::Open(hb.services().dataPath + "/prefs.sqlite");
        core = GameObject::Create("CoreData")->AddComponent<CoreData>();
        RegisterBallCharacters(Shipped(), *core);
    }
    void TearDown() override { Prefs::Close(); }
};

TEST_F(Registered, EveryBallHasItsCharacterMaterialTrailAndPictureAndNoneBeyond) {
    const auto& balls = Shipped().balls;
    // The sizes must match before the loop, which uses the ball's id as an index into
    // ballGradient.
    ASSERT_EQ(core->ballCharacterPrefabs.size(), balls.size());
    ASSERT_EQ(core->ballGradient.size(), balls.size());
    for (const BallInfo& b : balls) {
        // The selection is static on CoreData, and the object and material fetched below follow
        // it, so it has to be set first on every pass. Two copies are made to see what they share.
        CoreData::SetSelectedBall(b.id);
        GameObject* one = core->CreateZibbetCurrent();
        GameObject* two = core->CreateZibbetCurrent();
        ASSERT_TRUE(one && two) << b.id;
        std::vector<MeshRenderer*> a, c;
        one->GetComponentsInChildren<MeshRenderer>(a);
        two->GetComponentsInChildren<MeshRenderer>(c);
        ASSERT_FALSE(a.empty()) << b.id;
        // Needed before the loop below, which indexes both lists with the same k.
        ASSERT_EQ(a.size(), c.size());
        EXPECT_EQ(a[0]->gameObject()->name, "Body");
        EXPECT_EQ(a[0]->sharedMesh->Name(), b.model);
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k]->sharedMesh, c[k]->sharedMesh) << b.id << ": copies share their meshes";
            EXPECT_NE(a[k]->SharedMaterial(), c[k]->SharedMaterial()) << b.id << ": but glow on their own";
        }
        // The picture is of the same meshes.
        const MeshPicture* pic = MeshPictures::Find(BallPictureName(b.id));
        ASSERT_TRUE(pic) << b.id;
        ASSERT_EQ(pic->parts.size(), a.size());
        // Compared by position, so the picture must list its parts in the same order as the
        // renderers are found.
        for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(pic->parts[k].mesh, a[k]->sharedMesh) << b.id;
        // Material and trail come from the ball's own line.
        auto mat = core->GetBallMaterial();
        ASSERT_TRUE(mat);
        EXPECT_EQ(mat->color, b.material) << b.id;
        // Ball ids start at 0 but the material names at 1: ball 0 is "BallMaterials/1".
        EXPECT_EQ(Resources::Load<Material>("BallMaterials/" + std::to_string(b.id + 1)), mat) << "counted from 1";
        EXPECT_EQ(core->ballGradient[static_cast<std::size_t>(b.id)].colorKeys.back().color, b.trail.colorKeys.back().color);
    }
    // One past the end and one below the start: with 20 balls, 20 and -1. The selection accepts
    // both, and what is fetched for them has to be null, not a neighbouring ball's.
    for (int beyond : {static_cast<int>(balls.size()), -1}) {
        CoreData::SetSelectedBall(beyond);
        EXPECT_EQ(core->CreateZibbetCurrent(), nullptr) << beyond;
        EXPECT_EQ(core->GetBallMaterial(), nullptr) << beyond;
    }
    EXPECT_FALSE(MeshPictures::Has(BallPictureName(static_cast<int>(balls.size()))));
}

} // namespace
} // namespace pj
