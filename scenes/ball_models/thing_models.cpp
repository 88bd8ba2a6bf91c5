// Ball models of things with a face: the plain ball, planet, gem, rocket, donut, cupcake,
// robot, UFO, pumpkin, snowman and lantern. Lamps, flames and the video sparkle are parts that
// glow; everything else is the body's one mesh.
#include <cmath>

#include "scenes/ball_models/model_kit.h"

namespace pj::models {

namespace {

// A little sequence of pseudo-random numbers, the same every build (sprinkles stay put).
struct Dice {
    // Starts as the seed and is replaced on each throw, so equal seeds give equal sequences.
    unsigned state;
    // A linear congruential step that relies on unsigned wrap-around. Bits 8 to 23 are used
    // because the lowest bits of such a generator repeat after very few steps. The result lies in
    // 0 to 1, both ends included.
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
    }
};

// Scatters capsules over the part of an ellipsoid above minPitch, all the way round in yaw. Pitch
// stops at 88 degrees, just short of the pole: with minPitch 10, a throw of 0.5 gives 10 + 78 *
// 0.5 = 49.
void Sprinkles(ModelKit& k, Vector3 centre, Vector3 radii, float minPitch, int count, unsigned seed) {
    static constexpr Color colours[] = {{1, 1, 1}, {0.4f, 0.8f, 1}, {1, 0.9f, 0.3f}, {0.5f, 0.9f, 0.4f}, {1, 0.45f, 0.7f}};
    Dice d{seed};
    for (int i = 0; i < count; ++i) {
        const SurfacePoint p = OnEllipsoid(centre, radii, -180 + 360 * d.Next(), minPitch + (88 - minPitch) * d.Next());
        const Quaternion along = Facing(p.out) * Quaternion::Euler(0, 0, 180 * d.Next()); // lying on the surface
        // The 5 is the length of colours and has to change with it.
        k.body.Capsule(0.014f, 0.04f, colours[i % 5], Pose{p.at, along}, 6);
    }
}

} // namespace

void Bubble(ModelKit& k) {
    const Color skin = k.C("body", Color(0.42f, 0.78f, 1.0f));
    // The centre and radii repeat the sphere drawn below, because the face is placed from them and
    // not from the mesh; change one without the other and the features float or sink. With the
    // centre at 0.5 and radius 0.5 the ball rests on y = 0.
    const Vector3 c{0, 0.5f, 0}, r{0.5f, 0.5f, 0.5f};
    k.body.Sphere(0.5f, skin, Pose{c}, 18, 30);
    k.Eyes(c, r, 20, 14, 0.08f);
    k.Smile(c, r, -4, 16, 6, 0.016f);
    k.Cheeks(c, r, 36, 2, 0.06f);
}

void Planet(ModelKit& k) {
    const Color land = k.C("body", Color(0.6f, 0.42f, 0.92f)), band = k.C("band", Color(0.78f, 0.64f, 1.0f));
    const Vector3 c{0, 0.5f, 0}, r{0.38f, 0.38f, 0.38f};
    // The stripes depend on height alone. The sine repeats every 2 * pi / 26, about 0.24, and is
    // above 0.55 for a little under a third of that, so each band is about 0.08 high on a globe
    // 0.76 tall.
    k.body.Sphere(0.38f, Paint([=](Vector3 p, Vector3) { return std::sin(p.y * 26 + 0.6f) > 0.55f ? band : land; }), Pose{c}, 18,
                  30);
    // A flat golden ring, tipped towards the viewer: the mark of a video ball.
    k.body.Torus(0.56f, 0.06f, Paint([](Vector3 p, Vector3) {
                     // Distance from the ring's own axis, before the pose tips it. The tube spans
                     // 0.50 to 0.62, so the outer edge beyond 0.58 takes the deeper gold.
                     const float d = std::hypot(p.x, p.z);
                     return d > 0.58f ? kGold : Color(1.0f, 0.9f, 0.55f);
                 }),
                 Pose{c, Quaternion::Euler(-22, 0, 14), {1, 0.3f, 1}}, 48, 10);
    k.body.Sphere(0.07f, Color(0.85f, 0.86f, 0.92f), Pose{{-0.48f, 0.92f, -0.05f}}, 8, 12);
    k.Eyes(c, r, 20, 18, 0.065f);
    k.Smile(c, r, 4, 16, 6, 0.013f);
    k.Sparkle({0.46f, 0.92f, -0.2f}, 0.1f);
}

void Gem(ModelKit& k) {
    const Color stone = k.C("body", Color(0.3f, 0.86f, 0.95f)), light = k.C("light", Color(0.75f, 0.98f, 1.0f));
    // A cut stone: pointed below the girdle, a flat table on top, every facet flat.
    const Vector2 profile[] = {{0, 0.02f}, {0.47f, 0.5f}, {0.47f, 0.56f}, {0.3f, 0.8f}};
    // Ten sides stand 36 degrees apart, and the shade below swings five times round the stone. As
    // 5 * 36 = 180, matching points on neighbouring facets get opposite shades. The n.y term
    // shifts the pattern with the facet's slope, and 0.7 caps how far the stone's colour moves
    // towards light.
    k.body.Lathe(profile, 10, Paint([=](Vector3 p, Vector3 n) {
                     const float a = std::atan2(p.z, p.x);
                     const float t = 0.5f + 0.5f * std::sin(a * 5 + n.y * 3);
                     return Color::Lerp(stone, light, t * 0.7f);
                 }),
                 {}, true);
    k.body.Torus(0.475f, 0.03f, kGold, Pose{{0, 0.53f, 0}}, 40, 8);
    // Height 0.69 falls on the sloping segment between 0.56 and 0.8, so the eyes lean back with
    // the stone.
    for (float s : {-1.0f, 1.0f}) k.Eye(OnLathe(profile, 0.69f, s * 11), 0.06f);
    std::vector<Vector3> smile;
    std::vector<float> sr;
    for (int i = -4; i <= 4; ++i) {
        const float t = static_cast<float>(i) / 4;
        // ModelKit::Smile follows an ellipsoid, so this curve is laid on the lathe by hand. The
        // middle sits at height 0.61 and the ends, at 9 degrees either side, at 0.635, still on
        // the same sloping segment as the eyes.
        smile.push_back(OnLathe(profile, 0.61f + 0.025f * t * t, 9 * t).at);
        sr.push_back(0.012f);
    }
    k.body.Tube(smile, sr, kInk, {}, 6);
    k.Sparkle({0.44f, 0.9f, -0.2f}, 0.11f);
}

void Rocket(ModelKit& k) {
    const Color hull = k.C("body", Color(0.95f, 0.95f, 0.97f)), paint = k.C("trim", Color(0.92f, 0.22f, 0.24f));
    const Color glass = k.C("window", Color(0.4f, 0.75f, 1.0f));
    // Hull, nose cone and tail ring are lathes of their own, so the paint has clean edges.
    const Vector2 outline[] = {{0.12f, 0.12f}, {0.22f, 0.14f}, {0.28f, 0.32f}, {0.28f, 0.62f},
                               {0.22f, 0.86f}, {0.1f, 1.04f},  {0, 1.1f}};
    // Smoothing comes before the split, so the three pieces are cut from one curve and keep a
    // common outline.
    const std::vector<Vector2> shape = MeshBuilder::Smooth(outline, 6);
    std::vector<Vector2> tailRing, middle, nose;
    for (const Vector2& p : shape) {
        // The ranges overlap on purpose: a point at height 0.195 goes into both tail ring and
        // middle, and one at 0.865 into both middle and nose. The tests are separate ifs, since an
        // else would give such a point to one piece only.
        if (p.y <= 0.2f) tailRing.push_back(p);
        if (p.y >= 0.19f && p.y <= 0.87f) middle.push_back(p);
        if (p.y >= 0.86f) nose.push_back(p);
    }
    k.body.Lathe(tailRing, 28, paint);
    k.body.Lathe(middle, 28, hull);
    k.body.Lathe(nose, 28, paint);
    k.body.Torus(0.28f, 0.025f, kGold, Pose{{0, 0.34f, 0}}, 32, 8);
    // Three fins round the base.
    const Vector2 fin[] = {{0, 0}, {0.2f, -0.12f}, {0.22f, 0.06f}, {0, 0.3f}};
    for (int i = 0; i < 3; ++i) {
        // The fins stand at 90, 210 and 330 degrees. The 0.24 offset applies within the turned
        // frame, so each fin moves outwards along its own direction.
        const float a = 90.0f + 120.0f * static_cast<float>(i);
        k.body.Extrude(fin, 0.05f, paint, Pose{{0, 0.16f, 0}, Quaternion::Euler(0, a, 0)}.Then(Pose{{0.24f, 0, 0}}));
    }
    // The window is the face.
    const Vector3 win{0, 0.6f, -0.255f};
    k.body.Ellipsoid({0.15f, 0.15f, 0.05f}, glass, Pose{win}, 12, 20);
    // A torus lies flat round the y axis, so a quarter turn about x stands it upright as a frame.
    k.body.Torus(0.15f, 0.025f, kGold, Pose{win, Quaternion::Euler(90, 0, 0)}, 24, 8);
    // The window is nearly flat, so the surface point is written by hand with its normal straight
    // to the front instead of coming from OnEllipsoid.
    k.Eye({win + Vector3{-0.055f, 0.02f, -0.045f}, {0, 0, -1}}, 0.045f);
    k.Eye({win + Vector3{0.055f, 0.02f, -0.045f}, {0, 0, -1}}, 0.045f);
    const Vector3 smile[] = {win + Vector3{-0.05f, -0.06f, -0.045f}, win + Vector3{0, -0.085f, -0.05f},
                             win + Vector3{0.05f, -0.06f, -0.045f}};
    const float sr[] = {0.01f, 0.01f, 0.01f};
    k.body.Tube(smile, sr, kInk, {}, 6);
    MeshBuilder flame;
    // The half turn points the cones down. The outer tip reaches 0.13 - 0.13 = 0 and the inner one
    // 0.12 - 0.09 = 0.03, with the inner cone moved 0.02 forward.
    flame.Cone(0.14f, 0.0f, 0.13f, Color(1.0f, 0.6f, 0.15f), Pose{{0, 0.13f, 0}, Quaternion::Euler(180, 0, 0)}, 16);
    flame.Cone(0.085f, 0.0f, 0.09f, Color(1.0f, 0.95f, 0.5f), Pose{{0, 0.12f, -0.02f}, Quaternion::Euler(180, 0, 0)}, 12);
    // White as the part's colour, because the two cones carry colours of their own.
    k.Glow("Flame", flame, Color(1, 1, 1), Color(0.55f, 0.3f, 0.05f));
    k.Sparkle({0.4f, 1.0f, -0.1f}, 0.1f);
}

void Donut(ModelKit& k) {
    const Color dough = k.C("body", Color(0.88f, 0.62f, 0.34f)), icing = k.C("icing", Color(1.0f, 0.55f, 0.72f));
    // Stood on its edge facing the viewer, so the hole shows. Its local -y is the front.
    const Pose stand{{0, 0.5f, 0}, Quaternion::Euler(90, 0, 0)};
    // The edge of the icing waves nine times round the ring, between local heights -0.015 and
    // 0.055; what lies below it, towards the front, is icing.
    k.body.Torus(0.3f, 0.18f, Paint([=](Vector3 p, Vector3) {
                     const float wave = 0.035f * std::sin(std::atan2(p.z, p.x) * 9);
                     return p.y > 0.02f + wave ? dough : icing;
                 }),
                 stand, 36, 18);
    // Sprinkles on the icing (the front half of the ring).
    static constexpr Color colours[] = {{1, 1, 1}, {0.4f, 0.8f, 1}, {1, 0.9f, 0.3f}, {0.5f, 0.9f, 0.4f}, {0.6f, 0.4f, 1}};
    Dice d{7};
    for (int i = 0; i < 30; ++i) {
        // th goes round the ring and ph round its tube. ph stays between 0.12 and 0.88 of pi,
        // where its sine is at least about 0.37, so sprinkles keep to the front and off the wavy
        // edge: their local y is at most about -0.07.
        const float th = 2 * kPi * d.Next(), ph = kPi * (0.12f + 0.76f * d.Next());
        const Vector3 ring{0.3f * std::cos(th), 0, 0.3f * std::sin(th)};
        const Vector3 out{std::cos(ph) * std::cos(th), -std::sin(ph), std::cos(ph) * std::sin(th)};
        // The tube's radius is 0.18, so 0.185 puts the sprinkle's centre just above the icing.
        const Vector3 at = stand.Point(ring + out * 0.185f);
        // Tested after stand.Point because the limits are in the model's upright space. A skipped
        // sprinkle has used two throws rather than three, so changing these limits also moves the
        // sprinkles that follow.
        if (std::abs(at.x) < 0.2f && at.y > 0.6f && at.y < 0.94f) continue; // keep the face clear
        // out is a direction, so it takes the stand's rotation without its offset.
        k.body.Capsule(0.013f, 0.045f, colours[i % 5],
                       Pose{at, Facing(stand.rotation * out) * Quaternion::Euler(0, 0, 360 * d.Next())}, 6);
    }
    // The face sits on the top of the ring: 0.5 + 0.3 = 0.8 is the middle of the tube there, and
    // the radii below roughly match its 0.18.
    const Vector3 face{0, 0.8f, 0};
    k.Eyes(face, {0.2f, 0.18f, 0.18f}, 30, 10, 0.05f);
    k.Smile(face, {0.2f, 0.18f, 0.18f}, -22, 20, 8, 0.011f);
}

void Cupcake(ModelKit& k) {
    const Color paper = k.C("body", Color(0.45f, 0.78f, 0.95f)), pleat = k.C("pleat", Color(0.32f, 0.64f, 0.86f));
    const Color cream = k.C("cream", Color(1.0f, 0.9f, 0.94f)), cherry = k.C("cherry", Color(0.9f, 0.12f, 0.2f));
    const Vector2 cup[] = {{0.28f, 0.0f}, {0.28f, 0.0f}, {0.4f, 0.44f}, {0.4f, 0.44f}};
    // The sine changes sign 24 times round the cup, giving twelve stripes of each colour, 15
    // degrees wide.
    k.body.Lathe(cup, 32, Paint([=](Vector3 p, Vector3) { return std::sin(std::atan2(p.z, p.x) * 12) > 0 ? paper : pleat; }));
    // The frosting: three coils getting smaller, and a cherry on top.
    k.body.Torus(0.34f, 0.12f, cream, Pose{{0, 0.52f, 0}}, 32, 12);
    k.body.Torus(0.23f, 0.11f, cream, Pose{{0, 0.68f, 0}}, 28, 12);
    // Fills the hole of the upper coil, whose inner radius is 0.23 - 0.11 = 0.12, and gives the
    // cherry something to sit in.
    k.body.Ellipsoid({0.2f, 0.14f, 0.2f}, cream, Pose{{0, 0.78f, 0}}, 12, 20);
    k.body.Sphere(0.085f, cherry, Pose{{0.02f, 0.97f, 0}}, 10, 16);
    const Vector3 stem[] = {{0.02f, 1.03f, 0}, {0.05f, 1.1f, 0}, {0.1f, 1.14f, 0.02f}};
    const float sr[] = {0.012f, 0.011f, 0.01f};
    k.body.Tube(stem, sr, Color(0.35f, 0.55f, 0.2f), {}, 6);
    // One ellipsoid stands in for the outline of the stacked coils, so sprinkles follow it and not
    // the exact frosting.
    Sprinkles(k, {0, 0.66f, 0}, {0.36f, 0.22f, 0.36f}, 10, 24, 11);
    // The cup is a cone, so the face uses an ellipsoid near its wall: at height 0.22 the wall's
    // radius is 0.34 and the ellipsoid's 0.36.
    const Vector3 c{0, 0.22f, 0}, r{0.36f, 0.3f, 0.36f};
    k.Eyes(c, r, 22, 6, 0.055f);
    k.Smile(c, r, -14, 16, 8, 0.012f);
    k.Cheeks(c, r, 40, -6, 0.045f);
}

void Robot(ModelKit& k) {
    const Color metal = k.C("body", Color(0.62f, 0.72f, 0.8f)), screen = k.C("screen", Color(0.14f, 0.2f, 0.3f));
    const Color lamp = k.C("eye", Color(0.35f, 1.0f, 0.9f)), bolt = k.C("bolt", Color(0.95f, 0.4f, 0.3f));
    // A rounded cube: the radius of a superellipsoid in each direction.
    auto cube = [](Vector3 d) {
        // A power of 2 would give a sphere, and higher powers come closer to a cube. With 5, the
        // radius is 1 along an axis and about 1.39 towards a corner, where a sharp cube has 1.73.
        // The direction must not be zero.
        const float p = 5;
        return 1.0f / std::pow(std::pow(std::abs(d.x), p) + std::pow(std::abs(d.y), p) + std::pow(std::abs(d.z), p), 1.0f / p);
    };
    // The shape is built at unit size and the pose stretches it to its half-extents, so the head
    // and the screen can share one function.
    k.body.DeformedSphere(1, cube, metal, Pose{{0, 0.42f, 0}, {}, {0.46f, 0.4f, 0.4f}}, 28, 40);
    // The screen is a flat rounded box of its own on the front, so its edge stays straight.
    k.body.DeformedSphere(1, cube, screen, Pose{{0, 0.42f, -0.375f}, {}, {0.34f, 0.26f, 0.03f}}, 16, 28);
    for (float s : {-1.0f, 1.0f}) {
        // Equal radii make a short cylinder. The turn of -s * 90 lays it pointing away from the
        // head on either side, ending at 0.44 + 0.08 = 0.52, where the bolt covers its end.
        k.body.Cone(0.11f, 0.11f, 0.08f, Color::Lerp(metal, kInk, 0.3f),
                    Pose{{s * 0.44f, 0.42f, 0}, Quaternion::Euler(0, 0, -s * 90)}, 16);
        k.body.Sphere(0.05f, bolt, Pose{{s * 0.54f, 0.42f, 0}}, 8, 12);
    }
    const Vector3 stick[] = {{0, 0.8f, 0}, {0, 0.95f, 0}, {0.03f, 1.04f, 0}};
    const float sr[] = {0.022f, 0.02f, 0.018f};
    k.body.Tube(stick, sr, Color::Lerp(metal, kInk, 0.3f), {}, 8);
    for (int i = -2; i <= 2; ++i) // a grille for a mouth
        k.body.Capsule(0.014f, 0.035f, lamp, Pose{{0.05f * static_cast<float>(i), 0.3f, -0.405f}}, 6);
    MeshBuilder lamps;
    for (float s : {-1.0f, 1.0f})
        lamps.Ellipsoid({0.075f, 0.09f, 0.03f}, Color(1, 1, 1), Pose{{s * 0.15f, 0.5f, -0.405f}}, 8, 14);
    lamps.Sphere(0.06f, Color(1, 0.5f, 0.45f), Pose{{0.03f, 1.08f, 0}}, 8, 12);
    // The eyes are built white so that their colour comes from the part; the aerial's tip has a
    // tint of its own but shares this colour and emission.
    k.Glow("Lamps", lamps, lamp, lamp * 0.6f);
}

void Ufo(ModelKit& k) {
    const Color hull = k.C("body", Color(0.72f, 0.78f, 0.86f)), rim = k.C("rim", Color(0.5f, 0.56f, 0.7f));
    const Color alien = k.C("alien", Color(0.55f, 0.92f, 0.45f)), lamp = k.C("lamp", Color(1.0f, 0.85f, 0.3f));
    const Vector2 saucer[] = {{0, 0.18f},     {0.26f, 0.2f}, {0.56f, 0.34f}, {0.64f, 0.4f},
                              {0.56f, 0.46f}, {0.3f, 0.52f}, {0, 0.54f}};
    k.body.Lathe(saucer, 36, Paint([=](Vector3 p, Vector3) { return p.y < 0.36f ? rim : hull; }));
    // The pilot fills the dome: a round green head with big eyes and two feelers.
    const Vector3 c{0, 0.62f, 0}, r{0.27f, 0.26f, 0.27f};
    // The head reaches down to 0.36 while the saucer's top is at 0.54, so its lower part is hidden
    // in the hull.
    k.body.Ellipsoid(r, alien, Pose{c}, 14, 24);
    k.Eyes(c, r, 26, 8, 0.075f);
    k.Smile(c, r, -22, 16, 6, 0.01f);
    for (float s : {-1.0f, 1.0f}) {
        // The feelers start slightly inside the head so no gap shows, and taper to nothing inside
        // the ball at their last point.
        const Vector3 feeler[] = {{s * 0.1f, 0.84f, 0}, {s * 0.16f, 0.98f, -0.02f}, {s * 0.2f, 1.04f, -0.02f}};
        const float fr[] = {0.014f, 0.012f, 0.0f};
        k.body.Tube(feeler, fr, alien, {}, 6);
        k.body.Sphere(0.035f, alien, Pose{feeler[2]}, 6, 10);
    }
    MeshBuilder lamps;
    for (int i = 0; i < 10; ++i) {
        // Ten lamps, 36 degrees apart, with centres at 0.6, inside the saucer's widest radius of
        // 0.64, so they sit in the rim.
        const float a = 2 * kPi * static_cast<float>(i) / 10;
        lamps.Sphere(0.04f, Color(1, 1, 1), Pose{{0.6f * std::cos(a), 0.4f, 0.6f * std::sin(a)}}, 6, 10);
    }
    k.Glow("Lamps", lamps, lamp, lamp * 0.5f);
}

void Pumpkin(ModelKit& k) {
    const Color skin = k.C("body", Color(1.0f, 0.55f, 0.12f)), groove = k.C("groove", Color(0.86f, 0.4f, 0.08f));
    const Color stem = k.C("stem", Color(0.4f, 0.55f, 0.2f)), glow = k.C("glow", Color(1.0f, 0.86f, 0.3f));
    // Wide and low, with a tall curled stem: its outline is no ball's.
    const Vector3 c{0, 0.35f, 0}, r{0.58f, 0.35f, 0.52f};
    // Eight ribs swell and shrink the radius by up to 7 percent. The factor 1 - d.y * d.y fades
    // them out at the poles, where all angles meet and the radius has to be the same for each.
    auto ribs = [](Vector3 d) { return 1 + 0.07f * std::cos(8 * std::atan2(d.z, d.x)) * (1 - d.y * d.y); };
    // The paint uses the same eightfold cosine as ribs, so the groove colour falls in the valleys,
    // about a quarter of the way round in total.
    k.body.DeformedSphere(1, ribs,
                          Paint([=](Vector3 p, Vector3) { return std::cos(8 * std::atan2(p.z, p.x)) < -0.7f ? groove : skin; }),
                          Pose{c, {}, r}, 20, 48);
    const Vector3 s[] = {{0, 0.62f, 0}, {0.01f, 0.78f, 0}, {0.06f, 0.92f, 0.02f}, {0.16f, 0.98f, 0.02f}, {0.22f, 0.92f, 0.02f}};
    const float sr[] = {0.065f, 0.055f, 0.045f, 0.035f, 0.03f};
    k.body.Tube(s, sr, stem, {}, 8);
    std::vector<Vector2> leaf;
    for (int i = 0; i < 12; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / 12;
        // An ellipse that starts at x = 0 and reaches 0.36, so the pose turns the leaf about its
        // end and not its middle.
        leaf.push_back({0.18f * (1 - std::cos(t)), 0.08f * std::sin(t)});
    }
    k.body.Extrude(leaf, 0.02f, Color(0.45f, 0.75f, 0.3f), Pose{{-0.02f, 0.7f, 0.02f}, Quaternion::Euler(-20, 0, 160)});
    // A carved face that glows from inside.
    MeshBuilder face;
    const Vector2 tri[] = {{-0.06f, -0.04f}, {0.06f, -0.04f}, {0, 0.06f}};
    for (float side : {-1.0f, 1.0f}) {
        const SurfacePoint p = OnEllipsoid(c, r, side * 24, 16);
        face.Extrude(tri, 0.04f, Color(1, 1, 1), Pose{p.at, Facing(p.out)});
    }
    std::vector<Vector2> grin;
    for (int i = 0; i <= 8; ++i) {
        const float x = -0.2f + 0.05f * static_cast<float>(i);
        // The lower edge, left to right: every second point drops by 0.035, which makes the jagged
        // teeth.
        grin.push_back({x, -0.02f + 0.12f * x * x + (i % 2 == 1 ? -0.035f : 0.0f)});
    }
    // The upper edge runs back from right to left so that both edges form one closed outline; in
    // the other direction it would cross itself. At x = 0 the mouth is 0.035 + 0.02 = 0.055 high.
    for (int i = 8; i >= 0; --i) {
        const float x = -0.2f + 0.05f * static_cast<float>(i);
        grin.push_back({x, 0.035f + 0.2f * x * x});
    }
    // OnEllipsoid knows nothing of the ribs. The front centre is on a crest, where the skin stands
    // about 0.035 outside this point, so the grin's depth has to allow for that.
    const SurfacePoint m = OnEllipsoid(c, r, 0, -10);
    face.Extrude(grin, 0.16f, Color(1, 1, 1), Pose{m.at - m.out * 0.04f, Facing(m.out)}); // deep enough to meet the curve
    k.Glow("Face", face, glow, glow * 0.75f);
}

void Snowman(ModelKit& k) {
    const Color snow = k.C("body", Color(0.96f, 0.97f, 1.0f)), hat = k.C("hat", Color(0.2f, 0.2f, 0.26f));
    const Color scarf = k.C("scarf", Color(0.9f, 0.2f, 0.25f)), carrot = k.C("nose", Color(1.0f, 0.5f, 0.12f));
    k.body.Sphere(0.34f, snow, Pose{{0, 0.33f, 0}}, 14, 24);
    const Vector3 head{0, 0.8f, 0}, hr{0.25f, 0.25f, 0.25f};
    k.body.Sphere(0.25f, snow, Pose{head}, 14, 24);
    k.body.Cone(0.26f, 0.26f, 0.03f, hat, Pose{{0, 0.98f, 0}}, 24);
    k.body.Cone(0.15f, 0.14f, 0.22f, hat, Pose{{0, 1.0f, 0}}, 20);
    // Slightly wider than the hat's 0.15, so the band shows outside it.
    k.body.Cone(0.152f, 0.152f, 0.05f, scarf, Pose{{0, 1.02f, 0}}, 20);
    // Wraps the neck, where the head, whose lowest point is 0.55, overlaps the lower ball, which
    // reaches 0.67.
    k.body.Torus(0.21f, 0.065f, scarf, Pose{{0, 0.6f, 0}}, 28, 10);
    k.body.Ellipsoid({0.07f, 0.16f, 0.03f}, scarf, Pose{{0.13f, 0.46f, -0.28f}, Quaternion::Euler(10, -20, 8)}, 8, 12);
    k.Eyes(head, hr, 22, 16, 0.045f);
    // The turn lays the cone along -z. Its base at 0.22 is inside the head's radius of 0.25, and
    // the tip ends at 0.40.
    k.body.Cone(0.05f, 0, 0.18f, carrot, Pose{{0, 0.78f, -0.22f}, Quaternion::Euler(-90, 0, 0)}, 10);
    for (int i = -2; i <= 2; ++i) {
        // Five beads make the mouth: pitch -26 in the middle, rising to -26 + 2 * 4 = -18 at the
        // ends.
        const SurfacePoint p = OnEllipsoid(head, hr, 12.0f * static_cast<float>(i), -26 + 2.0f * static_cast<float>(i * i));
        k.body.Sphere(0.018f, kInk, Pose{p.at}, 5, 8);
    }
    // Three buttons down the front of the lower ball, at pitch 40, 18 and -4.
    for (int i = 0; i < 3; ++i)
        k.body.Sphere(0.03f, kInk,
                      Pose{OnEllipsoid({0, 0.33f, 0}, {0.34f, 0.34f, 0.34f}, 0, 40.0f - 22.0f * static_cast<float>(i)).at});
    for (float s : {-1.0f, 1.0f}) {
        const Vector3 arm[] = {{s * 0.3f, 0.5f, 0}, {s * 0.45f, 0.6f, 0}, {s * 0.58f, 0.72f, -0.02f}};
        const float ar[] = {0.022f, 0.02f, 0.016f};
        k.body.Tube(arm, ar, Color(0.45f, 0.3f, 0.18f), {}, 6);
        const Vector3 twig[] = {{s * 0.5f, 0.64f, 0}, {s * 0.56f, 0.6f, -0.01f}};
        const float tr[] = {0.014f, 0.012f};
        k.body.Tube(twig, tr, Color(0.45f, 0.3f, 0.18f), {}, 5);
    }
}

void Lantern(ModelKit& k) {
    const Color paper = k.C("body", Color(0.95f, 0.22f, 0.2f)), light = k.C("glow", Color(1.0f, 0.6f, 0.3f));
    // The paper glows from its lamp; caps, handle, ribs and tassel are gold (a video ball).
    auto ribs = [](Vector3 d) { return 1 - 0.05f * std::pow(std::abs(std::cos(4 * std::atan2(d.z, d.x))), 16.0f); };
    const Vector3 c{0, 0.64f, 0}, r{0.42f, 0.4f, 0.42f};
    // The shade is a glowing part, so it needs its own builder; the face, caps and cord go into
    // the body and do not take its emission.
    MeshBuilder shade;
    // The cosine peaks in size eight times round, and its 16th power in ribs keeps the pinches
    // narrow. The gold stripes sit on those peaks, each about 7 degrees wide.
    shade.DeformedSphere(
        1, ribs, Paint([=](Vector3 p, Vector3) { return std::abs(std::cos(4 * std::atan2(p.z, p.x))) > 0.97f ? kGold : paper; }),
        Pose{c, {}, r}, 18, 48);
    k.Glow("Shade", shade, Color(1, 1, 1), light * 0.22f);
    // At yaw 20 the eyes are between two ribs, where the pinch is practically nil, so the plain
    // ellipsoid matches the shade.
    k.Eyes(c, r, 20, 10, 0.06f);
    k.Smile(c, r, -10, 16, 6, 0.013f);
    k.body.Cone(0.2f, 0.16f, 0.08f, kGold, Pose{{0, 0.98f, 0}}, 24);
    k.body.Cone(0.16f, 0.2f, 0.08f, kGold, Pose{{0, 0.23f, 0}}, 24);
    k.body.Torus(0.12f, 0.02f, kGold, Pose{{0, 1.1f, 0}, Quaternion::Euler(90, 0, 0)}, 24, 8);
    // Joins the bottom cap at 0.23 to the top of the tassel at 0.12.
    const Vector3 cord[] = {{0, 0.23f, 0}, {0, 0.12f, 0}};
    const float cr[] = {0.02f, 0.02f};
    k.body.Tube(cord, cr, kGold, {}, 6);
    k.body.Cone(0.012f, 0.05f, 0.12f, kGold, Pose{{0, 0.0f, 0}}, 10);
    k.Sparkle({0.44f, 1.06f, -0.2f}, 0.1f);
}

} // namespace pj::models
