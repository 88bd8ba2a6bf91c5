// Ball models of creatures: frog, penguin, cat, chick, fish, snail, ladybird, owl and bee.
// Each is shaped so its outline alone tells it apart at the run's size (a few dozen pixels).
#include <algorithm>
#include <cmath>

#include "scenes/ball_models/model_kit.h"

namespace pj::models {

namespace {

// Shapes nine creature balls, one function each, by adding coloured solids to the ModelKit it is
// given. A function first asks the kit for its named colours, each with a fallback, then builds
// the body and sets the features on it. Where a centre and radii (or an outline) are kept in
// variables, the same values place the eyes, mouth or cheeks, so the face follows when the body is
// resized. Left and right come from loops over s = -1 and 1, and the front is -z.
Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

} // namespace

void Frog(ModelKit& k) {
    const Color skin = k.C("body", Color(0.36f, 0.78f, 0.32f)), belly = k.C("belly", Color(0.78f, 0.93f, 0.55f));
    // Centre height and vertical radius are both 0.34, so the body just touches y = 0; change them
    // together.
    const Vector3 c{0, 0.34f, 0}, r{0.54f, 0.34f, 0.46f};
    k.body.Ellipsoid(r, Paint([=](Vector3 p, Vector3) {
                         // p is measured from the ellipsoid's centre. The two ramps are
                         // multiplied, so the belly colour needs a point both in front and low: at
                         // y -0.1, z -0.2 they give 0.6 and 1, a 60% blend. It is full from about
                         // z -0.27 forwards and y -0.075 down.
                         const float front =
                             std::clamp((-p.z - 0.1f) * 6, 0.0f, 1.0f) * std::clamp((0.05f - p.y) * 8, 0.0f, 1.0f);
                         return Mix(skin, belly, front);
                     }),
                     Pose{c}, 18, 30);
    // Eyes on bumps on top: the frog's outline.
    for (float s : {-1.0f, 1.0f}) {
        const Vector3 bump{s * 0.24f, 0.62f, -0.1f};
        k.body.Sphere(0.17f, skin, Pose{bump}, 12, 20);
        // Smaller than the bump but moved forward: it reaches 0.06 + 0.13 = 0.19 in front of the
        // bump's centre, past the bump's 0.17. The white therefore shows in front while skin stays
        // round it like a lid.
        k.body.Sphere(0.13f, Color(1, 1, 1), Pose{bump + Vector3{0, 0.03f, -0.06f}}, 10, 16);
        // Uses the white ball's own centre and radius, so the pupil lies on its surface, turned 6
        // degrees outwards and 8 up.
        k.Eye(OnEllipsoid(bump + Vector3{0, 0.03f, -0.06f}, {0.13f, 0.13f, 0.13f}, s * 6, 8), 0.075f);
    }
    k.Smile(c, r, -8, 42, 6, 0.018f);
    k.Cheeks(c, r, 40, 2, 0.06f);
    for (float s : {-1.0f, 1.0f}) {
        k.body.Ellipsoid({0.1f, 0.045f, 0.12f}, Color::Lerp(skin, belly, 0.5f),
                         Pose{{s * 0.26f, 0.04f, -0.32f}, Quaternion::Euler(0, s * 20, 0)}, 8, 14);
        k.body.Ellipsoid({0.16f, 0.09f, 0.2f}, skin, Pose{{s * 0.4f, 0.1f, 0.12f}}, 8, 14);
    }
}

void Penguin(ModelKit& k) {
    const Color coat = k.C("body", Color(0.17f, 0.22f, 0.36f)), belly = k.C("belly", Color(0.97f, 0.97f, 0.94f));
    const Color beak = k.C("beak", Color(1.0f, 0.62f, 0.16f));
    // Tall and slim, flippers held out: not the owl's round outline.
    const Vector2 outline[] = {{0, 0.02f},    {0.28f, 0.04f}, {0.38f, 0.2f},  {0.4f, 0.38f},
                               {0.36f, 0.6f}, {0.29f, 0.8f},  {0.18f, 0.96f}, {0, 1.02f}};
    // The outline's pairs are radius and height, from the bottom up. Both ends have radius 0, so
    // the turned shape closes on its axis.
    k.body.Lathe(MeshBuilder::Smooth(outline, 4), 32, coat);
    // The white front is shapes of its own, so its edge stays crisp.
    k.body.Ellipsoid({0.28f, 0.33f, 0.2f}, belly, Pose{{0, 0.34f, -0.24f}}, 14, 24);
    // Eyes and cheeks are placed on this white patch and not on the coat, so all three must use
    // the same centre and radii.
    const Vector3 face{0, 0.66f, -0.22f}, fr{0.23f, 0.19f, 0.15f};
    k.body.Ellipsoid(fr, belly, Pose{face}, 12, 22);
    k.Eyes(face, fr, 34, 18, 0.058f);
    // A cone points along its own y. Turning it -95 degrees about x sends the tip to the front and
    // 5 degrees below level; the 0.7 shortens it along that axis, from 0.16 to 0.112.
    k.body.Cone(0.07f, 0, 0.16f, beak, Pose{{0, 0.61f, -0.35f}, Quaternion::Euler(-95, 0, 0), {1, 0.7f, 1}}, 14);
    k.Cheeks(face, fr, 56, -10, 0.042f);
    for (float s : {-1.0f, 1.0f}) {
        // The lean of 26 degrees brings the upper end in to the body and swings the lower end out,
        // which makes the flippers stand off.
        k.body.Ellipsoid({0.055f, 0.26f, 0.12f}, coat, Pose{{s * 0.44f, 0.38f, 0.02f}, Quaternion::Euler(0, 0, s * 26)}, 10, 16);
        k.body.Ellipsoid({0.12f, 0.04f, 0.16f}, beak, Pose{{s * 0.15f, 0.03f, -0.16f}, Quaternion::Euler(0, s * 15, 0)}, 8, 14);
    }
}

void Cat(ModelKit& k) {
    const Color fur = k.C("body", Color(1.0f, 0.6f, 0.24f)), stripe = k.C("stripe", Color(0.86f, 0.42f, 0.12f));
    const Color inner = k.C("ear", Color(1.0f, 0.72f, 0.74f)), muzzle = k.C("muzzle", Color(1.0f, 0.95f, 0.88f));
    const Vector3 c{0, 0.42f, 0}, r{0.5f, 0.4f, 0.44f};
    k.body.Ellipsoid(r, Paint([=](Vector3 p, Vector3) {
                         const bool top = p.y > 0.12f && p.z > -0.32f;
                         // The sine's size passes 0.75 once every pi / 17, about 0.185 in x. The
                         // first stripe runs from x 0.05 to 0.135 on either side, leaving the
                         // middle line plain, and the z limit keeps stripes off the face.
                         return top && std::abs(std::sin(p.x * 17)) > 0.75f ? stripe : fur;
                     }),
                     Pose{c}, 18, 30);
    for (float s : {-1.0f, 1.0f}) {
        const Pose ear{{s * 0.27f, 0.68f, 0.04f}, Quaternion::Euler(0, 0, -s * 22), {1, 1, 0.55f}};
        k.body.Cone(0.17f, 0.015f, 0.3f, fur, ear, 14);
        // Placed relative to the ear through Then, so it follows when the ear is moved or tilted;
        // the offset towards -z brings it to the ear's front.
        k.body.Cone(0.1f, 0.01f, 0.2f, inner, ear.Then(Pose{{0, 0.04f, -0.09f}}), 12);
    }
    k.body.Ellipsoid({0.2f, 0.12f, 0.1f}, muzzle, Pose{{0, 0.3f, -0.36f}}, 10, 16);
    k.body.Ellipsoid({0.05f, 0.035f, 0.03f}, inner, Pose{{0, 0.38f, -0.45f}}, 6, 10);
    k.Eyes(c, r, 22, 10, 0.075f, Color(0.14f, 0.3f, 0.16f));
    for (float s : {-1.0f, 1.0f})
        for (float dy : {0.0f, -0.05f}) {
            // The factor 1.4 fans the whiskers out: the inner ends are at 0.32 and 0.27, the outer
            // ones at 0.34 and 0.27, so the gap grows from 0.05 to 0.07.
            const Vector3 path[] = {{s * 0.14f, 0.32f + dy, -0.42f}, {s * 0.34f, 0.34f + 1.4f * dy, -0.38f}};
            const float radius[] = {0.008f, 0.006f};
            k.body.Tube(path, radius, kInk, {}, 5);
        }
    // The tail curls up beside the head, so the outline is a cat's from any side.
    const Vector3 tail[] = {
        {0.3f, 0.14f, 0.3f}, {0.5f, 0.22f, 0.26f}, {0.6f, 0.42f, 0.2f}, {0.56f, 0.62f, 0.16f}, {0.46f, 0.7f, 0.14f}};
    // Radii pair with the five tail points by index, so a point added above needs a radius here.
    const float tr[] = {0.07f, 0.07f, 0.065f, 0.06f, 0.055f};
    k.body.Tube(tail, tr, fur, {}, 10);
}

void Chick(ModelKit& k) {
    const Color down = k.C("body", Color(1.0f, 0.86f, 0.26f)), beak = k.C("beak", Color(1.0f, 0.55f, 0.12f));
    // Round and plump (the penguin is the tall one), wings up as if waving.
    const Vector3 c{0, 0.41f, 0}, r{0.47f, 0.41f, 0.42f};
    k.body.Ellipsoid(r, down, Pose{c}, 16, 28);
    // A tuft of three feathers on top.
    for (int i = -1; i <= 1; ++i)
        k.body.Ellipsoid(
            {0.05f, 0.14f, 0.04f}, down,
            Pose{{0.07f * static_cast<float>(i), 0.88f, 0.02f}, Quaternion::Euler(0, 0, -28.0f * static_cast<float>(i))}, 8, 12);
    for (float s : {-1.0f, 1.0f}) {
        // For an ellipsoid, a turn of 125 degrees is the same as one of -55, so the outer end of
        // the wing points up, 35 degrees above level.
        k.body.Ellipsoid({0.07f, 0.2f, 0.12f}, Mix(down, Color(1, 0.7f, 0.1f), 0.3f),
                         Pose{{s * 0.5f, 0.5f, 0.0f}, Quaternion::Euler(0, 0, s * 125)}, 10, 16);
        k.body.Ellipsoid({0.1f, 0.035f, 0.14f}, beak, Pose{{s * 0.13f, 0.03f, -0.12f}}, 8, 12);
    }
    k.Eyes(c, r, 24, 16, 0.07f);
    // Two halves of an open beak: -78 degrees tips one 12 above level, -102 the other 12 below.
    // The 0.6 on z thins each half vertically, because the turn stands the cone's z upright.
    for (float dir : {1.0f, -1.0f})
        k.body.Cone(0.07f, 0, 0.13f, beak, Pose{{0, 0.45f, -0.4f}, Quaternion::Euler(-90 + dir * 12, 0, 0), {1, 1, 0.6f}}, 12);
    k.Cheeks(c, r, 40, 4, 0.055f);
}

void Fish(ModelKit& k) {
    const Color scale = k.C("body", Color(1.0f, 0.48f, 0.18f)), belly = k.C("belly", Color(1.0f, 0.9f, 0.68f));
    const Color fin = k.C("fin", Color(1.0f, 0.62f, 0.3f));
    // Side on to the camera: head to the left, tail to the right.
    const Vector3 c{-0.1f, 0.44f, 0}, r{0.42f, 0.34f, 0.26f};
    k.body.Ellipsoid(r, scale, Pose{c}, 20, 32);
    k.body.Ellipsoid({0.3f, 0.16f, 0.2f}, belly, Pose{c + Vector3{-0.02f, -0.14f, -0.04f}}, 12, 20);
    const Vector2 tail[] = {{0, 0.02f},     {0.12f, 0.12f},  {0.28f, 0.26f},  {0.32f, 0.1f}, {0.24f, 0},
                            {0.32f, -0.1f}, {0.28f, -0.26f}, {0.12f, -0.12f}, {0, -0.02f}};
    // The outline starts at the tail's root and runs round both lobes. The root is set at x 0.26,
    // inside the body, which ends at -0.1 + 0.42 = 0.32, so no gap opens between them.
    k.body.Extrude(tail, 0.06f, fin, Pose{{0.26f, 0.44f, 0}});
    const Vector2 dorsal[] = {{-0.22f, 0}, {-0.1f, 0.14f}, {0.08f, 0.2f}, {0.16f, 0.08f}, {0.2f, 0}};
    // The base at y 0.7 is sunk in the body, whose top is about 0.73 to 0.78 high along the fin.
    k.body.Extrude(dorsal, 0.05f, fin, Pose{{-0.08f, 0.7f, 0}});
    for (float z : {-1.0f, 1.0f})
        k.body.Ellipsoid({0.12f, 0.05f, 0.02f}, fin, Pose{{0.06f, 0.3f, z * 0.21f}, Quaternion::Euler(0, z * 25, 35)}, 6, 10);
    for (float z : {-1.0f, 1.0f}) {
        // Angles count from the front, -z. -34 and 214 degrees have the same sine, so both eyes
        // get the same x near the head and differ only in the side of the body.
        const SurfacePoint eye = OnEllipsoid(c, r, z < 0 ? -34 : 180 + 34, 18);
        k.body.Sphere(0.1f, Color(1, 1, 1), Pose{eye.at - eye.out * 0.045f}, 10, 16);
        // The white's centre is sunk by 0.045, so its radius of 0.1 leaves 0.055 showing; at 0.06
        // the pupil lies just clear of it.
        k.Eye({eye.at + eye.out * 0.06f, eye.out}, 0.06f);
    }
    // Turned 90 degrees about z, the ring faces along x, at the body's left end of x -0.52.
    k.body.Torus(0.035f, 0.014f, kInk, Pose{{-0.51f, 0.4f, -0.04f}, Quaternion::Euler(0, 0, 90)}, 12, 6);
    // There is one cheek, on the side turned to the camera.
    const SurfacePoint cheek = OnEllipsoid(c, r, -22, -6);
    k.body.Ellipsoid({0.05f, 0.03f, 0.015f}, kBlush, Pose{cheek.at, Facing(cheek.out)}, 8, 12);
}

void Snail(ModelKit& k) {
    const Color skin = k.C("body", Color(0.72f, 0.9f, 0.58f)), shell = k.C("shell", Color(0.82f, 0.46f, 0.24f));
    const Color swirl = k.C("swirl", Color(1.0f, 0.78f, 0.5f));
    // Its foot along x, the head up at the left.
    k.body.Capsule(0.13f, 0.78f, skin, Pose{{0.02f, 0.13f, 0}, Quaternion::Euler(0, 0, 90), {1, 1, 1.15f}}, 18);
    const Vector3 head{-0.38f, 0.32f, -0.02f};
    k.body.Sphere(0.18f, skin, Pose{head}, 14, 22);
    for (float s : {-1.0f, 1.0f}) {
        // The terms with s spread the two stalks; the -0.03 and -0.06 have no s, so both also lean
        // to the left, the way the snail faces.
        const Vector3 stalk[] = {head + Vector3{s * 0.06f, 0.1f, -0.02f}, head + Vector3{s * 0.09f - 0.03f, 0.26f, -0.05f},
                                 head + Vector3{s * 0.13f - 0.06f, 0.38f, -0.06f}};
        // The last radius is 0: the stalk runs to a point at stalk[2], hidden inside the eyeball
        // centred there.
        const float sr[] = {0.03f, 0.025f, 0.0f};
        k.body.Tube(stalk, sr, skin, {}, 8);
        k.body.Sphere(0.065f, Color(1, 1, 1), Pose{stalk[2]}, 8, 14);
        k.Eye({stalk[2] + Vector3{0, 0, -0.058f}, {0, 0.15f, -1}}, 0.042f);
    }
    k.Smile(head, {0.18f, 0.18f, 0.18f}, -18, 30, 8, 0.012f);
    // The shell: a tube coiled in the face's plane, growing outwards.
    std::vector<Vector3> coil;
    std::vector<float> cr;
    const int n = 40;
    for (int i = 0; i <= n; ++i) {
        // The cast makes this a float division; with whole numbers t would stay 0 until the last
        // step. The angle covers 2.6 pi, or 1.3 turns.
        const float t = static_cast<float>(i) / n, a = 0.6f + 2.6f * kPi * t;
        // The distance from the middle grows from 0.03 to 0.27 while the tube's radius grows from
        // 0.03 to 0.15.
        const float rad = 0.03f + 0.24f * t;
        coil.push_back({0.1f + rad * std::cos(a), 0.55f + rad * std::sin(a), 0.02f});
        cr.push_back(0.03f + 0.12f * t);
    }
    // Points and radii are reversed together, or the thick end of the tube would land in the
    // middle of the coil.
    std::reverse(coil.begin(), coil.end());
    std::reverse(cr.begin(), cr.end());
    k.body.Tube(coil, cr, Paint([=](Vector3 p, Vector3) {
                    // The middle (0.1, 0.55) is the one the coil was built round and must change
                    // with it. The bands are rings about 0.165 apart, the first from d 0.011 to
                    // 0.072.
                    const float d = std::hypot(p.x - 0.1f, p.y - 0.55f);
                    return std::sin(d * 38) > 0.4f ? swirl : shell;
                }),
                Pose{{0, 0, 0.02f}, {}, {1, 1, 1.5f}}, 14);
}

void Ladybird(ModelKit& k) {
    const Color shell = k.C("body", Color(0.92f, 0.16f, 0.18f)), spot = k.C("spot", kInk);
    const Vector2 dome[] = {{0, 0.06f},     {0.42f, 0.07f}, {0.5f, 0.18f}, {0.48f, 0.36f},
                            {0.36f, 0.56f}, {0.18f, 0.66f}, {0, 0.69f}};
    const Pose at{{0, 0, 0.05f}};
    k.body.Lathe(MeshBuilder::Smooth(dome, 4), 36, shell, at);
    // Spots and the parting of the wings sit on the shell as shapes of their own.
    const std::vector<Vector2> shape = MeshBuilder::Smooth(dome, 4);
    // Each pair is a height on the shell and an angle in degrees from the front; every spot has a
    // twin at the negative angle.
    const float spots[][2] = {{0.5f, 34},    {0.5f, -34},  {0.3f, 62},    {0.3f, -62}, {0.34f, 118},
                              {0.34f, -118}, {0.56f, 150}, {0.56f, -150}, {0.22f, 20}, {0.22f, -20}};
    for (const auto& sp : spots) {
        // Passing the lathe's own offset puts the spots on the shell where it was moved to, 0.05
        // back.
        const SurfacePoint p = OnLathe(shape, sp[0], sp[1], at.position);
        k.body.Ellipsoid({0.08f, 0.08f, 0.025f}, spot, Pose{p.at, Facing(p.out)}, 8, 14);
    }
    std::vector<Vector3> parting;
    std::vector<float> pr;
    for (int i = 0; i <= 12; ++i) {
        // Twelve steps of 0.045 run from 0.14 to 0.68, ending short of the dome's top at 0.69,
        // where the radius shrinks to 0. The angle of 180 below lays the line up the back.
        const float y = 0.14f + 0.54f * static_cast<float>(i) / 12;
        parting.push_back(OnLathe(shape, std::min(y, 0.685f), 180, at.position).at);
        pr.push_back(0.014f);
    }
    k.body.Tube(parting, pr, spot, {}, 6);
    const Vector3 head{0, 0.24f, -0.4f}, hr{0.2f, 0.17f, 0.15f};
    k.body.Ellipsoid(hr, spot, Pose{head}, 12, 20);
    for (float s : {-1.0f, 1.0f}) {
        const SurfacePoint p = OnEllipsoid(head, hr, s * 30, 14);
        k.body.Sphere(0.065f, Color(1, 1, 1), Pose{p.at}, 10, 14);
        k.Eye({p.at + p.out * 0.038f, p.out}, 0.042f);
        const Vector3 feeler[] = {head + Vector3{s * 0.07f, 0.14f, 0}, head + Vector3{s * 0.14f, 0.27f, -0.04f},
                                  head + Vector3{s * 0.2f, 0.33f, -0.08f}};
        const float fr[] = {0.014f, 0.012f, 0.0f};
        k.body.Tube(feeler, fr, spot, {}, 6);
        k.body.Sphere(0.032f, spot, Pose{feeler[2]}, 6, 10);
    }
    // The head has the spot colour, by default kInk, so the mouth needs a light colour to be seen.
    k.Smile(head, hr, -26, 24, 8, 0.01f, Color(1, 0.6f, 0.6f));
}

void Owl(ModelKit& k) {
    const Color feather = k.C("body", Color(0.55f, 0.36f, 0.24f)), chest = k.C("belly", Color(0.93f, 0.8f, 0.6f));
    const Color disc = k.C("face", Color(0.98f, 0.9f, 0.76f)), iris = k.C("eye", Color(1.0f, 0.72f, 0.12f));
    // Wide and low with tall ear tufts: a round owl, not a penguin.
    const Vector2 outline[] = {{0, 0.02f},     {0.38f, 0.05f}, {0.5f, 0.24f}, {0.49f, 0.46f},
                               {0.41f, 0.66f}, {0.24f, 0.8f},  {0, 0.84f}};
    // Kept in a variable because the face discs, eyes and beak are later placed on this same
    // smoothed outline.
    const std::vector<Vector2> shape = MeshBuilder::Smooth(outline, 4);
    k.body.Lathe(shape, 32, feather);
    k.body.Ellipsoid({0.32f, 0.26f, 0.18f}, chest, Pose{{0, 0.27f, -0.35f}}, 14, 22);
    // Three rows of little chevrons on the chest.
    for (int row = 0; row < 3; ++row)
        for (int i = -1; i <= 1; ++i) {
            // Leaves only the middle chevron in the lowest row, so the rows hold 3, 3 and 1.
            if (row == 2 && i != 0) continue;
            // Gives x of -0.12, 0, 0.12 in the first row and -0.18, 0, 0.18 in the second. Times
            // 160 these become angles of 19.2 and 28.8 degrees to each side, while the rows sit at
            // 26, 8 and -10 degrees.
            const float x =
                0.12f * static_cast<float>(i) + (row == 1 ? 0.06f : 0.0f) * (i < 0 ? -1.0f : 1.0f) * (i != 0 ? 1.0f : 0.0f);
            const SurfacePoint p =
                OnEllipsoid({0, 0.27f, -0.35f}, {0.32f, 0.26f, 0.18f}, x * 160, 26 - 18.0f * static_cast<float>(row));
            const Vector3 v[] = {p.at + Vector3{-0.035f, 0.02f, 0}, p.at + Vector3{0, -0.01f, -0.005f},
                                 p.at + Vector3{0.035f, 0.02f, 0}};
            const float vr[] = {0.01f, 0.01f, 0.01f};
            k.body.Tube(v, vr, Color::Lerp(feather, chest, 0.3f), {}, 5);
        }
    for (float s : {-1.0f, 1.0f}) {
        const SurfacePoint face = OnLathe(shape, 0.56f, s * 24);
        k.body.Ellipsoid({0.16f, 0.16f, 0.05f}, disc, Pose{face.at, Facing(face.out)}, 10, 18);
        // Centred on the disc, the ball stands out by 0.095 against the disc's 0.05, so the iris
        // bulges from it.
        k.body.Sphere(0.095f, iris, Pose{face.at + face.out * 0.0f}, 10, 16);
        k.Eye({face.at + face.out * 0.085f, face.out}, 0.058f);
        const Pose tuft{{s * 0.27f, 0.7f, 0}, Quaternion::Euler(0, 0, -s * 34), {1, 1, 0.5f}};
        k.body.Cone(0.12f, 0.0f, 0.34f, feather, tuft, 10);
        k.body.Ellipsoid({0.08f, 0.26f, 0.16f}, Color::Lerp(feather, kInk, 0.15f),
                         Pose{{s * 0.52f, 0.34f, 0.03f}, Quaternion::Euler(0, 0, s * 40)}, 10, 16);
        k.body.Ellipsoid({0.09f, 0.035f, 0.1f}, iris, Pose{{s * 0.14f, 0.03f, -0.24f}}, 6, 10);
    }
    const SurfacePoint beak = OnLathe(shape, 0.48f, 0);
    // At -150 degrees the tip points down and forwards, 30 degrees off straight down.
    k.body.Cone(0.045f, 0, 0.11f, iris, Pose{beak.at, Quaternion::Euler(-150, 0, 0)}, 10);
    // A little golden crown: this owl is one of the video balls.
    k.body.Torus(0.13f, 0.025f, kGold, Pose{{0, 0.84f, 0}}, 20, 8);
    for (int i = 0; i < 5; ++i) {
        // Spikes stand 72 degrees apart. The added quarter turn puts the first at z -0.13, so one
        // faces exactly forwards.
        const float a = 2 * kPi * static_cast<float>(i) / 5 + kPi / 2;
        k.body.Cone(0.035f, 0.0f, 0.1f, kGold, Pose{{0.13f * std::cos(a), 0.85f, -0.13f * std::sin(a)}}, 8);
        k.body.Sphere(0.022f, kGold, Pose{{0.13f * std::cos(a), 0.96f, -0.13f * std::sin(a)}}, 6, 8);
    }
    k.Sparkle({0.52f, 0.92f, -0.2f}, 0.11f);
}

void Bee(ModelKit& k) {
    const Color fuzz = k.C("body", Color(1.0f, 0.8f, 0.16f)), stripe = k.C("stripe", Color(0.16f, 0.12f, 0.1f));
    const Color wing = k.C("wing", Color(0.86f, 0.95f, 1.0f));
    const Vector3 c{0, 0.42f, 0}, r{0.42f, 0.4f, 0.44f};
    // Two stripes round the lower half, along the sphere's own rings so their edges stay clean.
    k.body.Ellipsoid(r, Paint([=](Vector3 p, Vector3) {
                         // Heights are measured from the body's centre at 0.42, so the bands lie
                         // at 0.25 to 0.37 and 0.08 to 0.17 above the ground. Colour belongs to
                         // the mesh's points, so bands this narrow need the finer mesh asked for
                         // below.
                         const bool band = (p.y < -0.05f && p.y > -0.17f) || (p.y < -0.25f && p.y > -0.34f);
                         return band ? stripe : fuzz;
                     }),
                     Pose{c}, 40, 30);
    for (float s : {-1.0f, 1.0f}) {
        // The minus sign makes the wing tips lean outwards, 38 degrees for the large wing and 70
        // for the small one behind it.
        const Pose w{{s * 0.28f, 0.86f, 0.14f}, Quaternion::Euler(10, s * 10, -s * 38)};
        k.body.Ellipsoid({0.14f, 0.24f, 0.03f}, wing, w, 10, 16);
        k.body.Ellipsoid({0.09f, 0.15f, 0.025f}, wing, Pose{{s * 0.4f, 0.7f, 0.22f}, Quaternion::Euler(10, s * 10, -s * 70)}, 8,
                         14);
        const Vector3 feeler[] = {{s * 0.1f, 0.78f, -0.2f}, {s * 0.14f, 0.92f, -0.28f}, {s * 0.2f, 1.0f, -0.3f}};
        const float fr[] = {0.014f, 0.012f, 0.0f};
        k.body.Tube(feeler, fr, stripe, {}, 6);
        k.body.Sphere(0.04f, stripe, Pose{feeler[2]}, 6, 10);
    }
    // The +90 turn points the sting backwards, and its place at z 0.42 is just inside the body's
    // rear at 0.44.
    k.body.Cone(0.07f, 0, 0.14f, stripe, Pose{{0, 0.42f, 0.42f}, Quaternion::Euler(90, 0, 0)}, 10);
    k.Eyes(c, r, 22, 18, 0.07f);
    k.Smile(c, r, 2, 18, 6, 0.014f);
    k.Cheeks(c, r, 40, 6, 0.055f);
}

} // namespace pj::models
