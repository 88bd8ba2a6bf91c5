// The contact step. Sphere bodies move on exact constant-acceleration paths; the earliest
// instant one starts or stops overlapping a collider is found by conservative advancement
// (the signed distance can shrink no faster than the body's top speed over the step) refined
// by bisection, so landings are timed to the instant, not to the frame. Handlers run at that
// instant and may rewrite gravity, velocity and position before the step continues.
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/time.h"

namespace pj {

namespace {

// A pair in contact leaves only once the gap exceeds this, so float rounding of positions
// between frames cannot make a resting contact flicker.
constexpr double kExitSlack = 1e-5;

struct DVec {
    double x, y, z;
};
DVec D(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 F(DVec v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// World box data: centre, inverse rotation, half extents.
struct BoxShape {
    Vector3 c;
    Quaternion inv;
    Quaternion rot;
    Vector3 he;
};
BoxShape BoxOf(const BoxCollider& b) {
    Transform& t = b.transform();
    Vector3 s = t.LossyScale();
    BoxShape out;
    out.he = {std::fabs(b.size.x * s.x) * 0.5f, std::fabs(b.size.y * s.y) * 0.5f, std::fabs(b.size.z * s.z) * 0.5f};
    out.c = t.TransformPoint(b.center);
    out.rot = t.Rotation();
    out.inv = Quaternion::Inverse(out.rot);
    return out;
}

// Signed distance from a point to a box surface (negative inside), in double precision on
// the box-local offsets.
double BoxSdf(const BoxShape& b, DVec p) {
    Vector3 lf =
        b.inv * Vector3{static_cast<float>(p.x - b.c.x), static_cast<float>(p.y - b.c.y), static_cast<float>(p.z - b.c.z)};
    // Rotation in float is fine; for axis-aligned boxes the offsets stay exact enough, but
    // keep the axis-aligned case fully double so contact instants resolve to microseconds.
    double lx, ly, lz;
    if (b.inv == Quaternion::identity()) {
        lx = p.x - b.c.x;
        ly = p.y - b.c.y;
        lz = p.z - b.c.z;
    } else {
        lx = lf.x;
        ly = lf.y;
        lz = lf.z;
    }
    double qx = std::fabs(lx) - b.he.x, qy = std::fabs(ly) - b.he.y, qz = std::fabs(lz) - b.he.z;
    double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0), oz = std::max(qz, 0.0);
    double outside = std::sqrt(ox * ox + oy * oy + oz * oz);
    double inside = std::min(std::max({qx, qy, qz}), 0.0);
    return outside + inside;
}

// Signed gap between a sphere (centre p, radius r) and a collider: <= 0 means overlap.
double SphereGap(DVec p, double r, const Collider& other) {
    if (other.shape() == ColliderShape::Sphere) {
        auto& s = static_cast<const SphereCollider&>(other);
        DVec c = D(s.WorldCenter());
        double dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz) - r - s.WorldRadius();
    }
    return BoxSdf(BoxOf(static_cast<const BoxCollider&>(other)), p) - r;
}

bool BoxBoxOverlap(const BoxShape& a, const BoxShape& b) {
    Vector3 A[3] = {a.rot * Vector3::right(), a.rot * Vector3::up(), a.rot * Vector3::forward()};
    Vector3 B[3] = {b.rot * Vector3::right(), b.rot * Vector3::up(), b.rot * Vector3::forward()};
    float ea[3] = {a.he.x, a.he.y, a.he.z}, eb[3] = {b.he.x, b.he.y, b.he.z};
    Vector3 d = b.c - a.c;
    auto separated = [&](Vector3 axis) {
        if (axis.SqrMagnitude() < 1e-10f) return false;
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += ea[i] * std::fabs(Vector3::Dot(A[i], axis));
            rb += eb[i] * std::fabs(Vector3::Dot(B[i], axis));
        }
        return std::fabs(Vector3::Dot(d, axis)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(A[i]) || separated(B[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(Vector3::Cross(A[i], B[j]))) return false;
    return true;
}

struct Motion {
    DVec p0, v0, g;
    DVec At(double t) const {
        return {p0.x + v0.x * t + 0.5 * g.x * t * t, p0.y + v0.y * t + 0.5 * g.y * t * t, p0.z + v0.z * t + 0.5 * g.z * t * t};
    }
    DVec VelAt(double t) const { return {v0.x + g.x * t, v0.y + g.y * t, v0.z + g.z * t}; }
    double MaxSpeed(double t1) const {
        auto len = [](DVec v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
        return std::max(len(v0), len(VelAt(t1))); // |v(t)| is convex on a line
    }
    // Axis-aligned bounds of the path over [0, t1].
    void Bounds(double t1, DVec& mn, DVec& mx) const {
        DVec a = At(0), b = At(t1);
        mn = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
        mx = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
        double v[3] = {v0.x, v0.y, v0.z}, g3[3] = {g.x, g.y, g.z};
        for (int i = 0; i < 3; ++i) {
            if (g3[i] == 0) continue;
            double te = -v[i] / g3[i];
            if (te > 0 && te < t1) {
                DVec e = At(te);
                double ev = i == 0 ? e.x : (i == 1 ? e.y : e.z);
                double* lo = i == 0 ? &mn.x : (i == 1 ? &mn.y : &mn.z);
                double* hi = i == 0 ? &mx.x : (i == 1 ? &mx.y : &mx.z);
                *lo = std::min(*lo, ev);
                *hi = std::max(*hi, ev);
            }
        }
    }
};

// First t in [0, t1] where the gap changes side: to <= 0 when `seekOverlap`, to > 0 otherwise.
// Returns a negative value when none is found.
double FirstCrossing(const Motion& m, double r, const Collider& other, double t1, bool seekOverlap, double tol) {
    auto gap = [&](double t) { return SphereGap(m.At(t), r, other); };
    auto crossed = [&](double g) { return seekOverlap ? g <= 0 : g > kExitSlack; };
    double vmax = m.MaxSpeed(t1);
    double g0 = gap(0);
    if (crossed(g0)) return 0;
    if (vmax <= 0) return -1;
    double t = 0, g = g0;
    for (int iter = 0; iter < 256; ++iter) {
        // Safe advance: the gap cannot change side sooner than |gap| / vmax.
        double step = std::max(std::fabs(g) / vmax, tol * 0.5);
        double tn = t + step;
        if (tn > t1) {
            if (t >= t1) return -1;
            tn = t1;
        }
        double gn = gap(tn);
        if (crossed(gn)) {
            double lo = t, hi = tn;
            while (hi - lo > tol) {
                double mid = 0.5 * (lo + hi);
                if (crossed(gap(mid))) hi = mid;
                else lo = mid;
            }
            return hi;
        }
        t = tn;
        g = gn;
        if (t >= t1) return -1;
    }
    return -1;
}

bool PairOverlaps(const Collider& a, const Collider& b, double slack = 0) {
    if (a.shape() == ColliderShape::Sphere) {
        auto& sa = static_cast<const SphereCollider&>(a);
        return SphereGap(D(sa.WorldCenter()), sa.WorldRadius(), b) <= slack;
    }
    if (b.shape() == ColliderShape::Sphere) {
        auto& sb = static_cast<const SphereCollider&>(b);
        return SphereGap(D(sb.WorldCenter()), sb.WorldRadius(), a) <= slack;
    }
    return BoxBoxOverlap(BoxOf(static_cast<const BoxCollider&>(a)), BoxOf(static_cast<const BoxCollider&>(b)));
}

bool Live(const Collider* c) { return c && !c->IsDestroying() && c->IsActiveAndEnabled(); }

} // namespace

bool Physics::Overlaps(const Collider& a, const Collider& b) { return PairOverlaps(a, b); }

void EngineState::ForgetCollider(Collider* c) {
    std::erase_if(contacts, [c](const ContactPair& p) { return p.body == c || p.other == c; });
}

namespace {

// Raises one event on every enabled component of the objects involved: the collider's own
// object, and the object of its rigidbody when that is a different (ancestor) object.
void Dispatch(Collider& self, Collider& other, bool enter, bool trigger, Vector3 relVel) {
    auto send = [&](GameObject* obj) {
        auto& comps = obj->Components();
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (c->IsDestroying() || !c->IsActiveAndEnabled()) continue;
            try {
                if (trigger) {
                    if (enter) c->OnTriggerEnter(other);
                    else c->OnTriggerExit(other);
                } else {
                    Collision col{&other, other.gameObject(), relVel};
                    if (enter) c->OnCollisionEnter(col);
                    else c->OnCollisionExit(col);
                }
            } catch (const std::exception& e) {
                Log::Error(std::string("Unhandled exception in a contact handler of '") + obj->name + "': " + e.what());
            }
        }
    };
    GameObject* own = self.gameObject();
    send(own);
    if (Rigidbody* rb = self.attachedRigidbody(); rb && rb->gameObject() != own && !rb->IsDestroying()) send(rb->gameObject());
}

// One physics step of h scaled seconds (uh unscaled): each body in creation order moves from
// one contact instant to the next (find the next contact, advance to it, raise its events),
// then every pair is checked once at the step's end.
class ContactStep {
public:
    ContactStep(EngineState& s, double h, double uh)
        : s_(s), h_(h), endScaled_(Time::timeAsDouble), endUnscaled_(Time::unscaledTimeAsDouble), startScaled_(endScaled_ - h),
          startUnscaled_(endUnscaled_ - uh), scale_(h / uh), uh_(uh) {}

    // Live colliders and their bodies, once per step (new ones join next step), by instance id.
    void GatherColliders() {
        s_.colliderScratch.clear();
        const auto& spheres = Engine::Current().ComponentsOfType<SphereCollider>();
        const auto& boxes = Engine::Current().ComponentsOfType<BoxCollider>();
        // Room for every collider, shown or hidden: showing a hidden one in play must not grow it.
        s_.colliderScratch.reserve(spheres.size() + boxes.size());
        Gather(spheres, true);
        Gather(boxes, false);
        std::sort(s_.colliderScratch.begin(), s_.colliderScratch.end(),
                  [](const EngineState::ColliderInfo& a, const EngineState::ColliderInfo& b) {
                      return a.collider->InstanceId() < b.collider->InstanceId();
                  });
    }

    // Moves the body of collider `bi` through the step, split at each contact instant.
    void MoveBody(size_t bi) {
        EngineState::ColliderInfo self = s_.colliderScratch[bi];
        if (!self.body) return;
        Rigidbody* rb = self.body;
        // A body with several colliders is integrated once, with its first collider.
        bool first = true;
        for (size_t k = 0; k < bi; ++k)
            if (s_.colliderScratch[k].body == rb) first = false;
        bool integrate = first && !rb->isKinematic;

        double t = 0;
        int splits = 0;
        Transform& tr = rb->transform();
        // Position and velocity are carried in double between splits; a handler that writes
        // new values is noticed by comparing with what was last written.
        DVec pos = D(tr.Position()), vel = D(rb->velocity);
        Vector3 wrotePos = tr.Position(), wroteVel = rb->velocity;
        while (t < h_ && Live(self.collider) && rb->IsActiveAndEnabled()) {
            if (!(tr.Position() == wrotePos)) pos = D(tr.Position());
            if (!(rb->velocity == wroteVel)) vel = D(rb->velocity);
            double rest = h_ - t;
            Motion m{pos, vel, rb->useGravity ? D(Physics::gravity) : DVec{0, 0, 0}};
            if (!integrate) m.v0 = {0, 0, 0}, m.g = {0, 0, 0};

            double best = self.sphere && splits < Physics::maxSplitsPerStep ? NextContact(self, tr, m, rest) : -1;
            double advance = best >= 0 ? best : rest;
            if (integrate) {
                pos = m.At(advance);
                vel = m.VelAt(advance);
                wrotePos = F(pos);
                wroteVel = F(vel);
                tr.SetPosition(wrotePos);
                wrotePos = tr.Position(); // as stored (through any parent)
                rb->velocity = wroteVel;
            }
            t += advance;
            if (best < 0) break;
            ++splits;
            SetInstant(t);
            RaiseContactEvents(self, best);
        }
    }

    // Step end: discrete check of every pair (box bodies, bodies past the split limit,
    // colliders moved by game code), then the frame's end time back.
    void CheckAtEnd() {
        SetInstant(h_);
        for (const EngineState::ColliderInfo& self : s_.colliderScratch)
            if (self.body) RaiseChanges(self);
        EngineState::SetTimeInstant(endScaled_, endUnscaled_, uh_);
    }

private:
    void Gather(const std::vector<Component*>& list, bool sphere) {
        for (Component* c : list) {
            auto* col = static_cast<Collider*>(c);
            if (!Live(col)) continue;
            Rigidbody* rb = col->attachedRigidbody();
            if (rb && !rb->IsActiveAndEnabled()) rb = nullptr;
            s_.colliderScratch.push_back({col, rb, sphere});
        }
    }

    bool InContact(Collider* a, Collider* b) const {
        for (auto& p : s_.contacts)
            if (p.body == a && p.other == b) return true;
        return false;
    }

    static bool PairAllowed(const EngineState::ColliderInfo& self, const EngineState::ColliderInfo& o) {
        if (o.collider == self.collider || o.body == self.body) return false;
        // Two bodies: the pair is handled once, by the body made first.
        if (o.body && o.body->InstanceId() < self.body->InstanceId()) return false;
        return true;
    }

    // Time reads the instant `t` into the step while its events are raised.
    void SetInstant(double t) { EngineState::SetTimeInstant(startScaled_ + t, startUnscaled_ + t / scale_, t / scale_); }

    // The next contact of a sphere body within `rest`: the earliest instant its swept sphere
    // meets or leaves another collider (-1 when none), with every crossing near it kept in
    // crossScratch.
    double NextContact(const EngineState::ColliderInfo& self, Transform& tr, const Motion& m, double rest) {
        double best = -1;
        s_.crossScratch.clear();
        auto* sc = static_cast<SphereCollider*>(self.collider);
        DVec centre = D(sc->WorldCenter());
        DVec fpos = D(tr.Position());
        Motion cm{{m.p0.x + centre.x - fpos.x, m.p0.y + centre.y - fpos.y, m.p0.z + centre.z - fpos.z}, m.v0, m.g};
        double r = sc->WorldRadius();
        DVec mn, mx;
        cm.Bounds(rest, mn, mx);
        for (size_t oi = 0; oi < s_.colliderScratch.size(); ++oi) {
            const EngineState::ColliderInfo& o = s_.colliderScratch[oi];
            if (!PairAllowed(self, o) || !Live(o.collider)) continue;
            bool was = InContact(self.collider, o.collider);
            if (!was) {
                // Broad phase: the swept sphere must reach the collider's bounds.
                Vector3 bmin, bmax;
                o.collider->WorldBounds(bmin, bmax);
                if (mx.x + r < bmin.x || mn.x - r > bmax.x || mx.y + r < bmin.y || mn.y - r > bmax.y || mx.z + r < bmin.z ||
                    mn.z - r > bmax.z)
                    continue;
            }
            double limit = best >= 0 ? std::min(rest, best + 2 * Physics::timeTolerance) : rest;
            double tc = FirstCrossing(cm, r, *o.collider, limit, !was, Physics::timeTolerance);
            if (tc < 0) continue;
            s_.crossScratch.push_back({tc, oi, !was});
            if (best < 0 || tc < best) best = tc;
        }
        return best;
    }

    // Records every pair that crosses at the instant `best` (within the tolerance), in collider
    // order, and raises their events.
    void RaiseContactEvents(const EngineState::ColliderInfo& self, double best) {
        s_.eventScratch.clear();
        for (const EngineState::Crossing& c : s_.crossScratch) {
            if (c.t > best + 2 * Physics::timeTolerance) continue;
            Collider* oc = s_.colliderScratch[c.other].collider;
            bool trigger = self.collider->isTrigger || oc->isTrigger;
            if (c.enter) s_.contacts.push_back({self.collider, oc, trigger});
            else std::erase_if(s_.contacts, [&](const ContactPair& p) { return p.body == self.collider && p.other == oc; });
            s_.eventScratch.push_back({self.collider, oc, c.enter, trigger});
        }
        DispatchEvents(self);
    }

    // Compares the real overlap of every pair of `self` with the recorded state and raises the
    // differences, in collider order.
    bool RaiseChanges(const EngineState::ColliderInfo& self) {
        s_.eventScratch.clear();
        if (!Live(self.collider)) return false;
        Vector3 smin, smax;
        self.collider->WorldBounds(smin, smax);
        for (const EngineState::ColliderInfo& o : s_.colliderScratch) {
            if (!PairAllowed(self, o) || !Live(o.collider)) continue;
            bool was = InContact(self.collider, o.collider);
            if (!was) {
                Vector3 omin, omax;
                o.collider->WorldBounds(omin, omax);
                if (smax.x < omin.x || smin.x > omax.x || smax.y < omin.y || smin.y > omax.y || smax.z < omin.z ||
                    smin.z > omax.z)
                    continue; // bounds apart: no overlap can begin
            }
            bool now = PairOverlaps(*self.collider, *o.collider, was ? kExitSlack : 0);
            if (now == was) continue;
            bool trigger = self.collider->isTrigger || o.collider->isTrigger;
            if (now) s_.contacts.push_back({self.collider, o.collider, trigger});
            else
                std::erase_if(s_.contacts,
                              [&](const ContactPair& p) { return p.body == self.collider && p.other == o.collider; });
            s_.eventScratch.push_back({self.collider, o.collider, now, trigger});
        }
        return DispatchEvents(self);
    }

    // Handlers run after the state is recorded, so they see a consistent world.
    bool DispatchEvents(const EngineState::ColliderInfo& self) {
        for (size_t i = 0; i < s_.eventScratch.size(); ++i) {
            EngineState::ContactEvent ev = s_.eventScratch[i];
            if (!Live(ev.body) || !Live(ev.other)) continue;
            Vector3 rel = self.body ? self.body->velocity : Vector3{};
            if (Rigidbody* orb = ev.other->attachedRigidbody()) rel -= orb->velocity;
            Dispatch(*ev.body, *ev.other, ev.enter, ev.trigger, rel);
            if (Live(ev.other) && Live(ev.body)) Dispatch(*ev.other, *ev.body, ev.enter, ev.trigger, rel * -1.0f);
        }
        return !s_.eventScratch.empty();
    }

    EngineState& s_;
    const double h_;
    const double endScaled_, endUnscaled_;
    const double startScaled_, startUnscaled_;
    const double scale_;
    const double uh_;
};

} // namespace

void EngineState::SetTimeInstant(double scaled, double unscaled, double subframeOffset) {
    Time::timeAsDouble = scaled;
    Time::unscaledTimeAsDouble = unscaled;
    Time::time = static_cast<float>(scaled);
    Time::unscaledTime = static_cast<float>(unscaled);
    Time::subframeOffset_ = subframeOffset;
}

void EngineState::PhysicsStep(double h, double uh) {
    ContactStep step(*this, h, uh);
    step.GatherColliders();
    // Bodies in creation order (of their first collider).
    for (size_t bi = 0; bi < colliderScratch.size(); ++bi) step.MoveBody(bi);
    step.CheckAtEnd();
}

} // namespace pj
