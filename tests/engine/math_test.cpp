// Vector, quaternion, colour and random helpers where a slip would move things wrongly.
#include <gtest/gtest.h>

#include "engine/color.h"
#include "engine/mathf.h"
#include "engine/quaternion.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "platform/headless/headless_backend.h"

using namespace pj;

namespace {
// Checks rotations, transforms, blending and random draws against small cases worked out by hand.
// Vectors are compared component by component through one helper with a tolerance of 0.0001,
// because rotations leave rounding errors, while results that must match exactly use plain
// equality. The random test reseeds shared generator state, so its outcome depends on making the
// same draws in the same order after each seeding.
void ExpectVec(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
} // namespace

TEST(Quaternion, EulerRotatesAxesAndRoundTrips) {
    ExpectVec(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    ExpectVec(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
    ExpectVec(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
    // Different angle triples can describe the same rotation, so the loop compares the rebuilt
    // quaternion with the first one and not the angles themselves.
    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{80, 200, 300}, Vector3{0, 0, 0}, Vector3{350, 5, 185}}) {
        Quaternion q = Quaternion::Euler(e);
        Quaternion back = Quaternion::Euler(q.EulerAngles());
        EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 45, 0)), 45, 1e-3);
    Quaternion half = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(half.EulerAngles().y, 45, 1e-3);
}

TEST(Transform, WorldPointsThroughRotatedScaledParents) {
    HeadlessBackend hb;
    GameObject* p = GameObject::Create("P");
    p->transform.localPosition = {1, 0, 0};
    p->transform.localRotation = Quaternion::Euler(0, 90, 0);
    p->transform.localScale = {2, 2, 2};
    GameObject* c = GameObject::Create("C", &p->transform);
    c->transform.localPosition = {0, 0, 1};
    // The offset is scaled, turned, then moved: (0, 0, 1) doubles to (0, 0, 2), the yaw of 90
    // makes it (2, 0, 0), and the parent's position gives (3, 0, 0).
    ExpectVec(c->transform.Position(), {3, 0, 0});
    ExpectVec(p->transform.InverseTransformPoint({3, 0, 0}), {0, 0, 1});
    c->transform.SetPosition({1, 4, 0});
    // Going back undoes the parent in reverse: (1, 4, 0) less (1, 0, 0) is (0, 4, 0), which the
    // yaw leaves alone and the scale halves.
    ExpectVec(c->transform.localPosition, {0, 2, 0});
    c->transform.Translate({0, 0, 1}, Space::World);
    ExpectVec(c->transform.Position(), {1, 4, 1});
    c->transform.Rotate({0, 90, 0}, Space::World);
    // The parent's yaw of 90 plus the added world yaw of 90.
    EXPECT_NEAR(c->transform.EulerAngles().y, 180, 1e-3);
}

TEST(ColorAndMathf, LerpsClampAndApproximately) {
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 2), Color::white());
    EXPECT_EQ(Color::Lerp(Color(1, 0, 0), Color::white(), 0.6f), (Color{1, 0.6f, 0.6f, 1}));
    EXPECT_FLOAT_EQ(Mathf::Lerp(30, 50, 0.5f), 40);
    EXPECT_FLOAT_EQ(Mathf::Lerp(30, 50, -1), 30);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    // Equal ends leave no span to divide by, and the result must still be 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 5), 0);
}

TEST(Random, RangesStayInBoundsAndSeedRepeats) {
    Random::InitState(7);
    int a0 = Random::Range(0, 1000);
    float f0 = Random::Range(-1.0f, 1.0f);
    Random::InitState(7);
    // The integer is drawn before the float, as after the first seeding; swapping the two would
    // compare different draws.
    EXPECT_EQ(Random::Range(0, 1000), a0);
    EXPECT_EQ(Random::Range(-1.0f, 1.0f), f0);
    bool sawMax = false, sawMin = false;
    for (int i = 0; i < 5000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "integer max is exclusive";
        sawMin |= v == 0;
        sawMax |= v == 2;
        float f = Random::value();
        ASSERT_GE(f, 0);
        ASSERT_LE(f, 1);
    }
    EXPECT_TRUE(sawMin && sawMax);
    EXPECT_EQ(Random::Range(5, 5), 5) << "empty range gives its minimum";
    EXPECT_EQ(Random::Range(5, 2), 5);
}
