/*
 * Works out the arcs and straights that take a car from one pose to another when it can turn no
 * tighter than a given radius and may reverse. curve_paths moves the goal into the start's frame
 * in units of the radius, and all_words collects candidates by offering that goal, and its
 * reflections, to a set of closed-form shape solvers. Each candidate is then scaled back to metres
 * and replayed through drive, which decides whether it is kept. No state is held between calls.
 */
#include "planner/reeds_shepp.h"

#include <algorithm>
#include <cmath>

namespace kb::plan {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2.0;

// A path in units of the turning radius, as the families below find it.
using Word = std::vector<Segment>;

// Two zero coordinates give r = 0 and theta = 0, so a goal whose turning circle coincides with the
// start's still gets a defined first angle.
void polar(double x, double y, double& r, double& theta) {
    r = std::sqrt(x * x + y * y);
    theta = std::atan2(y, x);
}

// The two middle arcs' partners of the four-arc families.
void tau_omega(double u, double v, double xi, double eta, double phi, double& tau, double& omega) {
    // u and v here are the signed middle arcs: lrlr_same passes (u, -u) and lrlr_opposite (u, u).
    // The results are the first and last arcs.
    const double delta = wrap_angle(u - v);
    const double a = std::sin(u) - std::sin(delta);
    const double b = std::cos(u) - std::cos(delta) - 1.0;
    const double t1 = std::atan2(eta * a - xi * b, xi * a + eta * b);
    const double t2 = 2.0 * (std::cos(delta) - std::cos(v) - std::cos(u)) + 3.0;
    // atan2 leaves the first arc ambiguous by half a turn; the sign of t2 picks which of the two
    // it is.
    tau = t2 < 0.0 ? wrap_angle(t1 + kPi) : wrap_angle(t1);
    omega = wrap_angle(tau - u + v - phi);
}

// Each family: the goal (x, y, phi) relative to the start, in radius units, gives the
// lengths t, u, v of its segments when a path of that shape reaches it.
bool lsl(double x, double y, double phi, double& t, double& u, double& v) {
    // The start's left turning circle is centred at (0, 1) and the goal's at (x - sin phi, y + cos
    // phi). The straight is as long and points the same way as the line between them: goal (5, 0,
    // 0) gives u = 5 and t = v = 0.
    polar(x - std::sin(phi), y - 1.0 + std::cos(phi), u, t);
    if (t >= 0.0) {
        v = wrap_angle(phi - t);
        return v >= 0.0;
    }
    return false;
}

bool lsr(double x, double y, double phi, double& t, double& u, double& v) {
    double u1 = 0.0, t1 = 0.0;
    polar(x + std::sin(phi), y - 1.0 - std::cos(phi), u1, t1);
    u1 *= u1;
    // The straight crosses between a left and a right circle, so their centres must be at least 2
    // apart; u1 is squared by now, hence 4. Goal (4, 2, 0) has centres 4 apart, so u = sqrt(12) =
    // 3.46 and t = v = 30 degrees.
    if (u1 >= 4.0) {
        u = std::sqrt(u1 - 4.0);
        const double theta = std::atan2(2.0, u);
        t = wrap_angle(t1 + theta);
        v = wrap_angle(t - phi);
        return t >= 0.0 && v >= 0.0;
    }
    return false;
}

bool lrl(double x, double y, double phi, double& t, double& u, double& v) {
    const double xi = x - std::sin(phi);
    const double eta = y - 1.0 + std::cos(phi);
    double u1 = 0.0, theta = 0.0;
    polar(xi, eta, u1, theta);
    // The middle circle touches both outer ones, with its centre 2 from each of theirs, so those
    // lie at most 4 apart; this also keeps asin in range. Goal (2, 0, 0) gives u = -60 degrees,
    // driven in reverse, and t = v = 150 degrees.
    if (u1 <= 4.0) {
        u = -2.0 * std::asin(0.25 * u1);
        t = wrap_angle(theta + 0.5 * u + kPi);
        v = wrap_angle(phi - t + u);
        return t >= 0.0 && u <= 0.0;
    }
    return false;
}

bool lrlr_same(double x, double y, double phi, double& t, double& u, double& v) {
    const double xi = x + std::sin(phi);
    const double eta = y - 1.0 - std::cos(phi);
    const double rho = 0.25 * (2.0 + std::sqrt(xi * xi + eta * eta));
    // Holds while the centres are at most 2 apart. The middle arc u runs from 60 degrees at
    // distance 0 down to 0 at distance 2.
    if (rho <= 1.0) {
        u = std::acos(rho);
        tau_omega(u, -u, xi, eta, phi, t, v);
        return t >= 0.0 && v <= 0.0;
    }
    return false;
}

bool lrlr_opposite(double x, double y, double phi, double& t, double& u, double& v) {
    const double xi = x + std::sin(phi);
    const double eta = y - 1.0 - std::cos(phi);
    const double rho = (20.0 - xi * xi - eta * eta) / 16.0;
    // The squared distance between centres must lie between 4 and 20, which takes u from 0 to -90
    // degrees. Both middle arcs are driven in reverse.
    if (rho >= 0.0 && rho <= 1.0) {
        u = -std::acos(rho);
        if (u >= -kHalfPi) {
            tau_omega(u, u, xi, eta, phi, t, v);
            return t >= 0.0 && v >= 0.0;
        }
    }
    return false;
}

bool lrsl(double x, double y, double phi, double& t, double& u, double& v) {
    const double xi = x - std::sin(phi);
    const double eta = y - 1.0 + std::cos(phi);
    double rho = 0.0, theta = 0.0;
    polar(xi, eta, rho, theta);
    if (rho >= 2.0) {
        const double r = std::sqrt(rho * rho - 4.0);
        // The straight must be reversed like the quarter arc before it, so r has to reach 2, that
        // is rho at least sqrt(8); a shorter one fails the sign test below.
        u = 2.0 - r;
        t = wrap_angle(theta + std::atan2(r, -2.0));
        v = wrap_angle(phi - kHalfPi - t);
        return t >= 0.0 && u <= 0.0 && v <= 0.0;
    }
    return false;
}

bool lrsr(double x, double y, double phi, double& t, double& u, double& v) {
    const double xi = x + std::sin(phi);
    const double eta = y - 1.0 - std::cos(phi);
    double rho = 0.0, theta = 0.0;
    // Passing (-eta, xi) turns the vector a quarter turn to the left, so theta is already the
    // first arc.
    polar(-eta, xi, rho, theta);
    if (rho >= 2.0) {
        t = theta;
        u = 2.0 - rho;
        v = wrap_angle(t + kHalfPi - phi);
        return t >= 0.0 && u <= 0.0 && v <= 0.0;
    }
    return false;
}

bool lrslr(double x, double y, double phi, double& t, double& u, double& v) {
    const double xi = x + std::sin(phi);
    const double eta = y - 1.0 - std::cos(phi);
    double rho = 0.0, theta = 0.0;
    polar(xi, eta, rho, theta);
    if (rho >= 2.0) {
        // A reversed quarter arc at each end of the straight takes up 4 of its length, so u is
        // zero or negative only once rho squared reaches 20.
        u = 4.0 - std::sqrt(rho * rho - 4.0);
        if (u <= 0.0) {
            t = wrap_angle(std::atan2((4.0 - u) * xi - 2.0 * eta, -2.0 * xi + (u - 4.0) * eta));
            v = wrap_angle(t - phi);
            return t >= 0.0 && v >= 0.0;
        }
    }
    return false;
}

Turn mirror(Turn turn) {
    return turn == Turn::Left ? Turn::Right : turn == Turn::Right ? Turn::Left : Turn::Straight;
}

using Family = bool (*)(double, double, double, double&, double&, double&);
using Shape = Word (*)(double, double, double);

// A family tried four ways: as it is, driven the other way (time flipped), mirrored, and
// both; `shape` lays out its segments from t, u, v.
void four_ways(std::vector<Word>& out, Family family, Shape shape, double x, double y, double phi) {
    // A solver may write these before returning false, so they are read only after it returns
    // true.
    double t = 0.0, u = 0.0, v = 0.0;
    if (family(x, y, phi, t, u, v)) {
        out.push_back(shape(t, u, v));
    }
    // Flipping every gear reflects a path in the y axis, which negates x and the heading. Solving
    // for the reflected goal and negating the lengths therefore reaches the real one.
    if (family(-x, y, -phi, t, u, v)) {
        Word w = shape(t, u, v);
        for (Segment& s : w) {
            s.length = -s.length;
        }
        out.push_back(w);
    }
    // Swapping left and right reflects the path in the x axis, so y and the heading change sign
    // while the gears stay.
    if (family(x, -y, -phi, t, u, v)) {
        Word w = shape(t, u, v);
        for (Segment& s : w) {
            s.turn = mirror(s.turn);
        }
        out.push_back(w);
    }
    if (family(-x, -y, phi, t, u, v)) {
        Word w = shape(t, u, v);
        for (Segment& s : w) {
            s.length = -s.length;
            s.turn = mirror(s.turn);
        }
        out.push_back(w);
    }
}

Word reversed(Word w) {
    std::reverse(w.begin(), w.end());
    return w;
}

std::vector<Word> all_words(double x, double y, double phi) {
    std::vector<Word> out;
    const auto L = Turn::Left;
    const auto R = Turn::Right;
    const auto S = Turn::Straight;
    four_ways(
        out, lsl,
        [](double t, double u, double v) {
            return Word{{L, t}, {S, u}, {L, v}};
        },
        x, y, phi);
    four_ways(
        out, lsr,
        [](double t, double u, double v) {
            return Word{{L, t}, {S, u}, {R, v}};
        },
        x, y, phi);
    four_ways(
        out, lrl,
        [](double t, double u, double v) {
            return Word{{L, t}, {R, u}, {L, v}};
        },
        x, y, phi);
    four_ways(
        out, lrlr_same,
        [](double t, double u, double v) {
            return Word{{L, t}, {R, u}, {L, -u}, {R, v}};
        },
        x, y, phi);
    four_ways(
        out, lrlr_opposite,
        [](double t, double u, double v) {
            return Word{{L, t}, {R, u}, {L, u}, {R, v}};
        },
        x, y, phi);
    four_ways(
        out, lrsl,
        [](double t, double u, double v) {
            return Word{{L, t}, {R, -kHalfPi}, {S, u}, {L, v}};
        },
        x, y, phi);
    four_ways(
        out, lrsr,
        [](double t, double u, double v) {
            return Word{{L, t}, {R, -kHalfPi}, {S, u}, {R, v}};
        },
        x, y, phi);
    four_ways(
        out, lrslr,
        [](double t, double u, double v) {
            return Word{{L, t}, {R, -kHalfPi}, {S, u}, {L, -kHalfPi}, {R, v}};
        },
        x, y, phi);
    // The same shapes driven from the goal back to the start: the goal seen from the start
    // with the roles of the two ends swapped, and the segments taken in the other order.
    const double xb = x * std::cos(phi) + y * std::sin(phi);
    // With (xb, yb, phi) as goal, a word laid out in the opposite order reaches (x, y, phi). A
    // lone left quarter turn, goal (1, 1, 90 degrees), maps to itself.
    const double yb = x * std::sin(phi) - y * std::cos(phi);
    // Only these three families need it: the others, taken backwards, are shapes that four_ways
    // already produces by mirroring or flipping gears.
    std::vector<Word> back;
    four_ways(
        back, lrl,
        [](double t, double u, double v) {
            return Word{{L, t}, {R, u}, {L, v}};
        },
        xb, yb, phi);
    four_ways(
        back, lrsl,
        [](double t, double u, double v) {
            return Word{{L, t}, {R, -kHalfPi}, {S, u}, {L, v}};
        },
        xb, yb, phi);
    four_ways(
        back, lrsr,
        [](double t, double u, double v) {
            return Word{{L, t}, {R, -kHalfPi}, {S, u}, {R, v}};
        },
        xb, yb, phi);
    // Only the order is swapped; each segment keeps its turn and its signed length.
    for (Word& w : back) {
        out.push_back(reversed(std::move(w)));
    }
    return out;
}

}  // namespace

// fmod keeps the sign and leaves a value within one full turn of zero, so a single correction is
// enough: 4.0 becomes -2.28. Exactly -pi becomes pi, so each direction has one value.
double wrap_angle(double a) {
    a = std::fmod(a, 2.0 * kPi);
    if (a <= -kPi) {
        a += 2.0 * kPi;
    } else if (a > kPi) {
        a -= 2.0 * kPi;
    }
    return a;
}

// The radius must be non-zero for an arc; a straight ignores it. A left arc of 7.854 m at radius 5
// from the origin, heading 0, ends at (5, 5) heading pi/2.
Pose drive(const Pose& pose, Turn turn, double distance, double radius) {
    Pose p = pose;
    if (turn == Turn::Straight) {
        p.x += distance * std::cos(pose.heading);
        p.y += distance * std::sin(pose.heading);
        return p;
    }
    const double side = turn == Turn::Left ? 1.0 : -1.0;
    p.heading = pose.heading + side * distance / radius;
    // Needs both the old and the new heading, so the old one is read from the untouched pose.
    p.x += side * radius * (std::sin(p.heading) - std::sin(pose.heading));
    p.y -= side * radius * (std::cos(p.heading) - std::cos(pose.heading));
    p.heading = wrap_angle(p.heading);
    return p;
}

std::vector<CurvePath> curve_paths(const Pose& from, const Pose& to, double radius) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double c = std::cos(from.heading);
    const double s = std::sin(from.heading);
    // Rotates the offset into the start's heading and divides by the radius, which must be
    // positive. From (10, 5) facing +y to (10, 15) at radius 5 this gives x = 2, y = 0.
    const double x = (c * dx + s * dy) / radius;
    const double y = (-s * dx + c * dy) / radius;
    const double phi = wrap_angle(to.heading - from.heading);

    std::vector<CurvePath> paths;
    for (const Word& word : all_words(x, y, phi)) {
        CurvePath path;
        Pose at = from;
        for (const Segment& unit : word) {
            // Zero-length pieces would add empty segments with a meaningless gear. When both poses
            // are equal every piece of one candidate is dropped, leaving an empty path of length
            // 0.
            if (std::fabs(unit.length) < 1e-9) {
                continue;
            }
            const Segment seg{unit.turn, unit.length * radius};
            at = drive(at, seg.turn, seg.length, radius);
            path.segments.push_back(seg);
            path.length += std::fabs(seg.length);
        }
        // Only a path that truly ends at the goal is kept: driving it is the proof.
        const double miss = std::hypot(at.x - to.x, at.y - to.y);
        // The allowed miss is 1 mm up to a radius of 1 m and grows with it, to 5 mm at 5 m. The
        // heading difference is wrapped so that headings either side of pi compare as close.
        if (miss < 1e-3 * std::max(1.0, radius) &&
            std::fabs(wrap_angle(at.heading - to.heading)) < 1e-3) {
            paths.push_back(std::move(path));
        }
    }
    // Stable, so paths of equal length keep the order of all_words; the route planner tries just
    // the first four, and ties must not change which those are.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const CurvePath& a, const CurvePath& b) { return a.length < b.length; });
    return paths;
}

// When no candidate is kept the result is also an empty path of length 0; callers that must tell
// this from equal poses can use curve_paths.
CurvePath shortest_curve_path(const Pose& from, const Pose& to, double radius) {
    std::vector<CurvePath> paths = curve_paths(from, to, radius);
    return paths.empty() ? CurvePath{} : paths.front();
}

}  // namespace kb::plan
