#include "planner/route_planner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <utility>

namespace kb::plan {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kHeadings = 72;         // 5 degree bins of the search grid
constexpr double kSearchCell = 0.5;   // m, the search grid's positions
constexpr double kCheckEvery = 0.25;  // m between collision checks along a move
constexpr double kSampleEvery = 0.1;  // m between the points of a finished path
constexpr double kGearChangeCost = 7.0;
constexpr double kReverseFactor = 1.4;
constexpr double kHeuristicWeight = 1.4;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr float kStopShort = 0.25f;  // m: the autopilot halts about this far before a stop
constexpr double kSteers[] = {-1.0, -0.5, 0.0, 0.5, 1.0};
// How much of a node's joins to the bay one piece of work takes: the curve paths to this many
// ways in, or the checks of this many of them along the ground.
constexpr int kJoinTargetsAPiece = 4;
constexpr int kJoinChecksAPiece = 4;
// Cells of the search grid filled a piece of work (1 MB).
constexpr std::size_t kClearAPiece = std::size_t{1} << 18;
// Points of a found path measured against every obstacle a piece of work.
constexpr int kGapPointsAPiece = 40;

// A move of the search: `distance` metres (negative in reverse) with the wheel at `steer`
// (-1 full one way, 1 full the other, 0 straight).
struct Move {
    double steer = 0.0;
    double distance = 0.0;
};

Pose move_by(const Pose& from, const Move& move, double distance, double radius) {
    if (move.steer == 0.0) {
        return drive(from, Turn::Straight, distance, radius);
    }
    return drive(from, move.steer > 0.0 ? Turn::Left : Turn::Right, distance,
                 radius / std::fabs(move.steer));
}

struct Node {
    Pose pose;
    double g = 0.0;
    int parent = -1;
    Move move;  // the move that reached it from the parent
};

// Distance to the nearest goal over the obstacle map's grid, round the obstacles, for a disc
// the car's body always covers: where that disc does not fit, no pose of the car does. It is
// worked out a piece at a time by advance(): first which cells the disc fits in, a few rows at
// a time, then the distances outward from the goals, a batch of cells at a time.
class GroundDistance {
  public:
    using Clearance = std::function<double(double x, double y)>;

    GroundDistance(const ObstacleMap& map, std::vector<Pose> goals, Clearance clearance)
        : map_(map),
          goals_(std::move(goals)),
          clearance_(std::move(clearance)),
          cost_(static_cast<std::size_t>(map.columns()) * map.rows(), kInfinity),
          passable_(cost_.size(), 0) {}

    // One piece of the work; true once every distance is known.
    bool advance() {
        if (row_ < map_.rows()) {
            const double half_diagonal = 0.5 * std::sqrt(2.0) * map_.cell();
            for (const int last = std::min(map_.rows(), row_ + kRowsPerAdvance); row_ < last;
                 ++row_) {
                const double y = map_.min_y() + (row_ + 0.5) * map_.cell();
                for (int c = 0; c < map_.columns(); ++c) {
                    const double x = map_.min_x() + (c + 0.5) * map_.cell();
                    passable_[index(c, row_)] =
                        map_.distance_at(x, y) + half_diagonal >= clearance_(x, y);
                }
            }
            return false;
        }
        if (!seeded_) {
            seeded_ = true;
            for (const Pose& goal : goals_) {
                int c = 0, r = 0;
                if (map_.cell_of(goal.x, goal.y, c, r)) {
                    cost_[index(c, r)] = 0.0;
                    open_.push({0.0, index(c, r)});
                }
            }
        }
        const int dc[8] = {1, -1, 0, 0, 1, 1, -1, -1};
        const int dr[8] = {0, 0, 1, -1, 1, -1, 1, -1};
        for (int done = 0; done < kCellsPerAdvance && !open_.empty(); ++done) {
            const auto [d, at] = open_.top();
            open_.pop();
            if (d > cost_[at]) {
                continue;
            }
            const int c = at % map_.columns();
            const int r = at / map_.columns();
            for (int k = 0; k < 8; ++k) {
                const int nc = c + dc[k];
                const int nr = r + dr[k];
                if (nc < 0 || nr < 0 || nc >= map_.columns() || nr >= map_.rows()) {
                    continue;
                }
                const int next = index(nc, nr);
                if (!passable_[next]) {
                    continue;
                }
                const double nd = d + map_.cell() * (k < 4 ? 1.0 : std::sqrt(2.0));
                if (nd < cost_[next]) {
                    cost_[next] = nd;
                    open_.push({nd, next});
                }
            }
        }
        return open_.empty();
    }

    double at(double x, double y) const {
        int c = 0, r = 0;
        if (!map_.cell_of(x, y, c, r)) {
            return kInfinity;
        }
        return cost_[index(c, r)];
    }

  private:
    static constexpr int kRowsPerAdvance = 16;
    static constexpr int kCellsPerAdvance = 2048;
    using Item = std::pair<double, int>;
    int index(int c, int r) const { return r * map_.columns() + c; }
    const ObstacleMap& map_;
    std::vector<Pose> goals_;
    Clearance clearance_;
    std::vector<double> cost_;
    std::vector<std::uint8_t> passable_;
    int row_ = 0;
    bool seeded_ = false;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open_;
};

class Search {
  public:
    Search(const ObstacleMap& map, const PlanSettings& settings,
           const PlanSettings::Attempt& attempt, const Pose& bay_center)
        : map_(map),
          settings_(settings),
          radius_(attempt.turn_radius),
          margin_(attempt.margin),
          far_margin_(attempt.wider_away ? settings.far_margin : 0.0),
          bay_(bay_center) {
        columns_ = static_cast<int>(std::ceil(map.columns() * map.cell() / kSearchCell)) + 1;
        rows_ = static_cast<int>(std::ceil(map.rows() * map.cell() / kSearchCell)) + 1;
        cells_ = static_cast<std::size_t>(columns_) * rows_ * kHeadings;
        // Left unfilled here: a lot of the largest size has megabytes of cells, and they are
        // filled a piece at a time by clear_some() before the search reads any.
        best_.reset(new float[cells_]);
    }

    // Fills the next piece of the grid of least costs with "none found yet"; true once the
    // whole grid is.
    bool clear_some() {
        const std::size_t end = std::min(cells_, cleared_ + kClearAPiece);
        std::fill(best_.get() + cleared_, best_.get() + end,
                  std::numeric_limits<float>::infinity());
        cleared_ = end;
        return cleared_ == cells_;
    }

    // How costly it is to drive a stretch near obstacles, per metre: nothing with room to
    // spare, more the closer the body's sides come. It keeps the route in the middle of lanes.
    double crowding(const Pose& pose) const {
        const CarShape& car = map_.car();
        double least = kInfinity;
        for (double along :
             {-(car.half_length - 0.5 * car.wheelbase), 0.5 * car.wheelbase, car.wheelbase}) {
            least = std::min(least, map_.distance_at(pose.x + along * std::cos(pose.heading),
                                                     pose.y + along * std::sin(pose.heading)));
        }
        const double room = least - car.half_width;
        return 1.6 * std::max(0.0, 1.0 - room);
    }

    // Drives a move from `from`, checking every few centimetres; false when it touches.
    bool try_move(const Pose& from, const Move& move, Pose& to, double& crowd) const {
        const double length = std::fabs(move.distance);
        const int checks = std::max(1, static_cast<int>(std::ceil(length / kCheckEvery)));
        crowd = 0.0;
        for (int i = 1; i <= checks; ++i) {
            const double d = move.distance * i / checks;
            const Pose p = move_by(from, move, d, radius_);
            if (!map_.free(p, margin_at(p))) {
                return false;
            }
            crowd += crowding(p) * length / checks;
            to = p;
        }
        return true;
    }

    bool straight_free(const Pose& from, double distance) const {
        const int checks =
            std::max(1, static_cast<int>(std::ceil(std::fabs(distance) / kCheckEvery)));
        for (int i = 1; i <= checks; ++i) {
            const Pose p = drive(from, Turn::Straight, distance * i / checks, 1.0);
            if (!map_.free(p, margin_at(p))) {
                return false;
            }
        }
        return true;
    }

    bool path_free(const Pose& from, const CurvePath& path) const {
        Pose at = from;
        for (const Segment& s : path.segments) {
            const Turn turn = s.turn;
            const int checks =
                std::max(1, static_cast<int>(std::ceil(std::fabs(s.length) / kCheckEvery)));
            for (int i = 1; i <= checks; ++i) {
                const Pose p = drive(at, turn, s.length * i / checks, radius_);
                if (!map_.free(p, margin_at(p))) {
                    return false;
                }
            }
            at = drive(at, turn, s.length, radius_);
        }
        return true;
    }

    // The margin kept at a pose: the try's own near the bay, where the pieces round it leave
    // no more, and wider away from it, where the autopilot swings wider of its path.
    double margin_at(const Pose& rear) const {
        const double ahead = 0.5 * map_.car().wheelbase;
        const double d = std::hypot(rear.x + ahead * std::cos(rear.heading) - bay_.x,
                                    rear.y + ahead * std::sin(rear.heading) - bay_.y);
        return margin_ + far_margin(d);
    }
    double far_margin(double from_bay) const {
        return std::clamp(0.1 * (from_bay - 5.0), 0.0, far_margin_);
    }

    int key(const Pose& p) const {
        const int c = static_cast<int>(std::floor((p.x - map_.min_x()) / kSearchCell));
        const int r = static_cast<int>(std::floor((p.y - map_.min_y()) / kSearchCell));
        if (c < 0 || r < 0 || c >= columns_ || r >= rows_) {
            return -1;
        }
        double h = std::fmod(p.heading + 2.0 * kPi, 2.0 * kPi);
        const int k = std::min(kHeadings - 1, static_cast<int>(h / (2.0 * kPi) * kHeadings));
        return (r * columns_ + c) * kHeadings + k;
    }

    const ObstacleMap& map_;
    const PlanSettings& settings_;
    double radius_;
    double margin_;
    double far_margin_;
    Pose bay_;
    int columns_ = 0;
    int rows_ = 0;
    std::size_t cells_ = 0;
    std::size_t cleared_ = 0;
    std::unique_ptr<float[]> best_;  // the least cost found to each cell of the search
};

// The cost of joining the bay by a curve path, after `last` (the move before it).
double tail_cost(const CurvePath& path, const Move& last) {
    double cost = 0.0;
    double dir = last.distance;
    for (const Segment& s : path.segments) {
        cost += std::fabs(s.length) * (s.length < 0.0 ? kReverseFactor : 1.0);
        if (dir != 0.0 && (dir < 0.0) != (s.length < 0.0)) {
            cost += kGearChangeCost;
        }
        dir = s.length;
    }
    return cost;
}

void append_move(std::vector<PathPoint>& path, const Pose& from, const Move& move, double radius) {
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(move.distance) / kSampleEvery)));
    for (int i = 1; i <= n; ++i) {
        path.push_back({move_by(from, move, move.distance * i / n, radius), move.distance < 0.0});
    }
}

Pose body_center(const CarShape& car, const Pose& rear) {
    return drive(rear, Turn::Straight, 0.5 * car.wheelbase, 1.0);
}

Vec2 center_of(const CarShape& car, const Pose& p) {
    const double ahead = 0.5 * car.wheelbase;
    return Vec2(static_cast<float>(p.x + ahead * std::cos(p.heading)),
                static_cast<float>(p.y + ahead * std::sin(p.heading)));
}

// The route the autopilot follows along a path: its stretches of one gear, each cut into
// points about `spacing` apart, with the speed of each piece by how sharply it turns.
std::vector<RoutePoint> route_of(const std::vector<PathPoint>& path, const ObstacleMap& map,
                                 const PlanSettings& settings) {
    std::vector<RoutePoint> route;
    const CarShape& car = map.car();
    std::size_t i = 1;
    while (i < path.size()) {
        const bool reverse = path[i].reverse;
        std::size_t end = i;
        while (end + 1 < path.size() && path[end + 1].reverse == reverse) {
            ++end;
        }
        // Points along the stretch [i - 1, end].
        std::size_t from = i - 1;
        double run = 0.0;
        for (std::size_t j = i; j <= end; ++j) {
            run += glm::length(center_of(car, path[j].pose) - center_of(car, path[j - 1].pose));
            const bool last = j == end;
            if (run + 1e-6 < settings.route_spacing && !last) {
                continue;
            }
            if (last && run < 0.3 && !route.empty() && route.back().reverse == reverse) {
                route.pop_back();  // a sliver before the stop: fold it into the stretch's end
            }
            const double turned =
                std::fabs(wrap_angle(path[j].pose.heading - path[from].pose.heading));
            const bool turning = turned > 0.06 * std::max(run, 0.1);
            RoutePoint point;
            const Vec2 c = center_of(car, path[j].pose);
            point.position = Vec3(c.x, 0.0f, c.y);
            point.reverse = reverse;
            point.speed_kmh = reverse   ? settings.reverse_speed
                              : turning ? settings.turning_speed
                                        : settings.forward_speed;
            route.push_back(point);
            from = j;
            run = 0.0;
        }
        i = end + 1;
    }
    // The autopilot halts a little short of the end of its route: the last point lies that
    // much beyond the pose in the bay, along the way the car is going.
    if (!route.empty() && path.size() >= 2) {
        const Pose& end = path.back().pose;
        const double sign = path.back().reverse ? -1.0 : 1.0;
        RoutePoint& last = route.back();
        last.position.x += static_cast<float>(sign * kStopShort * std::cos(end.heading));
        last.position.z += static_cast<float>(sign * kStopShort * std::sin(end.heading));
        last.speed_kmh = std::min(last.speed_kmh, settings.reverse_speed);
    }
    return route;
}

std::string margin_text(double m) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f m", m);
    return text;
}

// Ways to end: a straight along the bay into the final pose, as long as there is room for
// (the autopilot comes out of a turn crooked and needs it to straighten), driven forward or
// in reverse; or no straight at all, which is dearer.
struct Target {
    Pose goal;
    Pose before;            // where the straight begins
    double straight = 0.0;  // m, negative in reverse
    double extra = 0.0;     // cost of ending this way
};

}  // namespace

// Everything a plan keeps between slices of work: the layout's map, the try being searched
// and that try's grids, open set and nodes. Each unit() is one bounded piece of the work.
struct PlanJob::State {
    enum class Phase {
        Start,         // the map is built and the start and the bay checked
        AttemptSetup,  // the next try's search grid and ways into the bay
        Distances,     // the try's distances to the bay round the obstacles
        Search,        // the try's search, one node at a time
        Result,        // the way found, made into a path and a route
        Done,
    };

    State(const LevelLayout& l, const PlanSettings& s) : layout(l), settings(s) {}

    void unit();
    void begin();
    void set_up_attempt();
    void start_search();
    void expand();
    void next_attempt();
    void assemble(int found_node, const CurvePath& tail);
    void measure_gaps();
    void give_up();
    void finish();
    double to_bay(const Pose& p) const {
        const Pose c = body_center(settings.car, p);
        return ground->at(c.x, c.y);
    }

    LevelLayout layout;
    PlanSettings settings;
    Phase phase = Phase::Start;
    PlanResult result;

    std::unique_ptr<ObstacleMap> map;
    Pose start;
    Pose bay_center;
    std::vector<Pose> goals;
    std::vector<Target> targets;
    double tightest = 0.0;
    std::size_t attempt = 0;
    bool reachable_somewhere = false;

    // The try being searched.
    std::unique_ptr<Search> search;
    std::vector<Target> open_targets;
    std::unique_ptr<GroundDistance> ground;
    std::vector<Node> nodes;
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    int steps = 0;

    // The node being expanded, over as many pieces of work as its joins to the bay take: the
    // curve paths to each way into the bay, a few ways a piece, then their checks along the
    // ground, a few a piece, cheapest first, then the moves on from it.
    enum class Expansion { Pick, Joins, Checks, Moves };
    struct Tail {
        double cost;
        CurvePath path;
        const Target* target;
    };
    void pick();
    void find_joins();
    void check_joins();
    void grow();
    Expansion sub = Expansion::Pick;
    int node_at = -1;
    Node node;
    std::vector<Tail> tails;
    std::size_t next = 0;
};

void PlanJob::State::unit() {
    switch (phase) {
        case Phase::Start:
            begin();
            return;
        case Phase::AttemptSetup:
            set_up_attempt();
            return;
        case Phase::Distances:
            // The search grid is filled first, then the distances worked out, a piece a time.
            if (search->clear_some() && ground->advance()) {
                start_search();
            }
            return;
        case Phase::Search:
            expand();
            return;
        case Phase::Result:
            measure_gaps();
            return;
        case Phase::Done:
            return;
    }
}

void PlanJob::State::begin() {
    if (!(layout.lot.size.x <= ObstacleMap::kMaxLotSide &&
          layout.lot.size.z <= ObstacleMap::kMaxLotSide)) {
        result.reason = "the lot is too large to plan: at most 120 m a side";
        finish();
        return;
    }
    map = std::make_unique<ObstacleMap>(layout, settings.car);
    const CarShape& car = settings.car;

    const Pose start_center =
        to_plan(Vec2(layout.start_position.x, layout.start_position.z), layout.start_rotation.y);
    start = drive(start_center, Turn::Straight, -0.5 * car.wheelbase, 1.0);

    // The car parked at the bay's centre, along the bay, facing either way.
    const LevelZone& bay = layout.finish.zone;
    bay_center = to_plan(Vec2(bay.position.x, bay.position.z), bay.yaw);
    for (double turn : {0.0, kPi}) {
        Pose facing = bay_center;
        facing.heading = wrap_angle(bay_center.heading + turn);
        goals.push_back(drive(facing, Turn::Straight, -0.5 * car.wheelbase, 1.0));
    }
    for (const Pose& goal : goals) {
        for (const double straight : {3.0, -3.0, 2.0, -2.0, 1.2, -1.2}) {
            targets.push_back({goal, drive(goal, Turn::Straight, -straight, 1.0), straight,
                               2.0 * (3.0 - std::fabs(straight))});
        }
        targets.push_back({goal, goal, 0.0, 8.0});
    }

    tightest = settings.attempts.empty() ? 0.0 : settings.attempts.back().margin;
    if (!map->free(start, 0.0)) {
        result.reason = "the car's start touches a barrier";
        finish();
        return;
    }
    if (!map->free(start, tightest)) {
        result.reason = "the car starts less than " + margin_text(tightest) + " from a barrier";
        finish();
        return;
    }
    bool bay_fits = false;
    for (const Pose& goal : goals) {
        bay_fits = bay_fits || map->free(goal, tightest);
    }
    if (!bay_fits) {
        result.reason =
            "the car does not fit in the bay " + margin_text(tightest) + " clear of every barrier";
        finish();
        return;
    }
    attempt = settings.first_attempt;
    phase = Phase::AttemptSetup;
}

void PlanJob::State::set_up_attempt() {
    if (attempt >= settings.attempts.size()) {
        give_up();
        return;
    }
    const PlanSettings::Attempt& a = settings.attempts[attempt];
    const double margin = a.margin;
    search = std::make_unique<Search>(*map, settings, a, bay_center);
    std::vector<Pose> open_goals;
    for (const Pose& goal : goals) {
        if (map->free(goal, margin)) {
            open_goals.push_back(goal);
        }
    }
    open_targets.clear();
    for (const Target& t : targets) {
        if (map->free(t.goal, margin) && map->free(t.before, margin) &&
            search->straight_free(t.before, t.straight)) {
            open_targets.push_back(t);
        }
    }
    if (open_goals.empty() || !map->free(start, margin)) {
        next_attempt();
        return;
    }
    // Distances are of the body's centre: a disc of the car's half width round it lies
    // inside the body, so where that disc (with the margin) does not fit, no pose does.
    std::vector<Pose> goal_centers;
    for (const Pose& goal : open_goals) {
        goal_centers.push_back(body_center(settings.car, goal));
    }
    const Search* s = search.get();
    const double half_width = settings.car.half_width;
    const Pose bay = bay_center;
    ground = std::make_unique<GroundDistance>(
        *map, std::move(goal_centers), [s, half_width, margin, bay](double x, double y) {
            return half_width + margin + s->far_margin(std::hypot(x - bay.x, y - bay.y));
        });
    phase = Phase::Distances;
}

void PlanJob::State::start_search() {
    if (!std::isfinite(to_bay(start))) {
        next_attempt();  // no disc the car covers gets from the start to the bay: no pose does
        return;
    }
    reachable_somewhere = true;
    // Room for every node the search can make (up to ten from each it expands), set aside
    // now so that no piece of work copies them all to grow; pages are only taken as used.
    const std::size_t most = 1 + 10 * static_cast<std::size_t>(std::max(0, settings.max_steps));
    nodes.clear();
    nodes.reserve(most);
    std::vector<Item> room;
    room.reserve(most);
    open = decltype(open)(std::greater<>{}, std::move(room));
    nodes.push_back({start, 0.0, -1, Move{}});
    open.push({kHeuristicWeight * to_bay(start), 0});
    if (const int k = search->key(start); k >= 0) {
        search->best_[k] = 0.0f;
    }
    steps = 0;
    phase = Phase::Search;
}

void PlanJob::State::next_attempt() {
    search.reset();
    ground.reset();
    nodes = {};
    open = {};
    open_targets.clear();
    tails.clear();
    sub = Expansion::Pick;
    steps = 0;
    ++attempt;
    phase = Phase::AttemptSetup;
    if (attempt >= settings.attempts.size()) {
        give_up();  // in the same piece of work, so a job in progress is always on a try
    }
}

void PlanJob::State::expand() {
    switch (sub) {
        case Expansion::Pick:
            pick();
            return;
        case Expansion::Joins:
            find_joins();
            return;
        case Expansion::Checks:
            check_joins();
            return;
        case Expansion::Moves:
            grow();
            return;
    }
}

void PlanJob::State::pick() {
    // Entries that a cheaper way to the same cell has overtaken are passed over: they are no
    // node of the search.
    while (!open.empty()) {
        const Node& top = nodes[open.top().second];
        const int top_key = search->key(top.pose);
        if (top_key >= 0 && static_cast<float>(top.g) > search->best_[top_key]) {
            open.pop();
            continue;
        }
        break;
    }
    if (open.empty() || steps >= settings.max_steps) {
        result.steps += steps;
        next_attempt();
        return;
    }
    node_at = open.top().second;
    open.pop();
    node = nodes[node_at];
    ++steps;
    const double to_go = to_bay(node.pose);
    // Near the bay, try to join it with a curve path.
    if (to_go < 8.0 || (to_go < 20.0 && steps % 4 == 0)) {
        tails.clear();
        next = 0;
        sub = Expansion::Joins;
        return;
    }
    grow();  // a node with no joins to try is one piece of work
}

void PlanJob::State::find_joins() {
    const double radius = settings.attempts[attempt].turn_radius;
    for (int n = 0; n < kJoinTargetsAPiece && next < open_targets.size(); ++n, ++next) {
        const Target& t = open_targets[next];
        std::vector<CurvePath> paths = curve_paths(node.pose, t.before, radius);
        for (std::size_t p = 0; p < paths.size() && p < 4; ++p) {
            double cost = tail_cost(paths[p], node.move) + t.extra +
                          std::fabs(t.straight) * (t.straight < 0.0 ? kReverseFactor : 1.0);
            const double last =
                paths[p].segments.empty() ? node.move.distance : paths[p].segments.back().length;
            if (t.straight != 0.0 && last != 0.0 && (last < 0.0) != (t.straight < 0.0)) {
                cost += kGearChangeCost;
            }
            tails.push_back({cost, std::move(paths[p]), &t});
        }
    }
    if (next == open_targets.size()) {
        std::stable_sort(tails.begin(), tails.end(),
                         [](const Tail& a, const Tail& b) { return a.cost < b.cost; });
        next = 0;
        sub = Expansion::Checks;
    }
}

void PlanJob::State::check_joins() {
    for (int n = 0; n < kJoinChecksAPiece && next < tails.size(); ++n, ++next) {
        Tail& t = tails[next];
        if (search->path_free(node.pose, t.path)) {
            CurvePath tail = std::move(t.path);
            if (t.target->straight != 0.0) {
                tail.segments.push_back({Turn::Straight, t.target->straight});
            }
            result.steps += steps;
            assemble(node_at, tail);
            return;
        }
    }
    if (next == tails.size()) {
        tails.clear();
        sub = Expansion::Moves;
    }
}

void PlanJob::State::grow() {
    for (const double direction : {1.0, -1.0}) {
        for (const double steer : kSteers) {
            const Move move{steer, direction * settings.step};
            Pose to;
            double crowd = 0.0;
            if (!search->try_move(node.pose, move, to, crowd)) {
                continue;
            }
            double g = node.g + settings.step * (direction < 0.0 ? kReverseFactor : 1.0) + crowd +
                       0.15 * std::fabs(steer);
            const bool first = node.parent < 0;
            if ((first && direction < 0.0) ||
                (!first && (node.move.distance < 0.0) != (direction < 0.0))) {
                g += kGearChangeCost;
            }
            if (!first) {
                g += 0.3 * std::fabs(steer - node.move.steer);
            }
            const int k = search->key(to);
            if (k < 0 || static_cast<float>(g) >= search->best_[k]) {
                continue;
            }
            const double h = to_bay(to);
            if (!std::isfinite(h)) {
                continue;
            }
            search->best_[k] = static_cast<float>(g);
            nodes.push_back({to, g, node_at, move});
            open.push({g + kHeuristicWeight * h, static_cast<int>(nodes.size()) - 1});
        }
    }
    sub = Expansion::Pick;
}

void PlanJob::State::assemble(int found_node, const CurvePath& tail) {
    const CarShape& car = settings.car;
    const double radius = settings.attempts[attempt].turn_radius;
    // The path: the search's moves from the start, then the curve path into the bay.
    std::vector<int> chain;
    for (int n = found_node; n >= 0; n = nodes[n].parent) {
        chain.push_back(n);
    }
    std::reverse(chain.begin(), chain.end());
    result.path.push_back({start, false});
    for (std::size_t c = 1; c < chain.size(); ++c) {
        const Node& n = nodes[chain[c]];
        append_move(result.path, nodes[n.parent].pose, n.move, radius);
    }
    Pose at = nodes[found_node].pose;
    for (const Segment& s : tail.segments) {
        const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(s.length) / kSampleEvery)));
        for (int i = 1; i <= n; ++i) {
            result.path.push_back({drive(at, s.turn, s.length * i / n, radius), s.length < 0.0});
        }
        at = drive(at, s.turn, s.length, radius);
    }
    // The first pose carries the gear of the first move, so a start in reverse counts.
    if (result.path.size() > 1) {
        result.path.front().reverse = result.path[1].reverse;
    }
    result.found = true;
    result.attempt = attempt;
    result.turn_radius = radius;
    result.margin = settings.attempts[attempt].margin;
    result.closest = kInfinity;
    for (std::size_t i = 1; i < result.path.size(); ++i) {
        const PathPoint& p = result.path[i];
        result.length +=
            glm::length(center_of(car, p.pose) - center_of(car, result.path[i - 1].pose));
        if (p.reverse != result.path[i - 1].reverse) {
            ++result.gear_changes;
        }
    }
    if (result.path.front().reverse) {
        ++result.gear_changes;  // the car starts in forward gear
    }
    // The search's grids are done with; the gaps along the path are measured next.
    search.reset();
    ground.reset();
    nodes = {};
    open = {};
    tails = {};
    next = 0;
    phase = Phase::Result;
}

// The least gap along the path, a stretch of it a piece of work (each point is measured to
// every obstacle), then the route the autopilot follows.
void PlanJob::State::measure_gaps() {
    for (int n = 0; n < kGapPointsAPiece && next < result.path.size(); ++n, ++next) {
        result.closest = std::min(result.closest, map->gap(result.path[next].pose));
    }
    if (next == result.path.size()) {
        result.route = route_of(result.path, *map, settings);
        finish();
    }
}

void PlanJob::State::give_up() {
    if (!reachable_somewhere) {
        result.reason = "no way from the start to the bay is wide enough for the car to keep " +
                        margin_text(tightest) + " from every barrier";
    } else {
        result.reason =
            "no route found within " + std::to_string(result.steps) + " steps of search";
    }
    finish();
}

// Lets go of every grid: a finished job holds only its result.
void PlanJob::State::finish() {
    phase = Phase::Done;
    search.reset();
    ground.reset();
    nodes = {};
    open = {};
    open_targets = {};
    tails = {};
    targets = {};
    goals = {};
    map.reset();
}

PlanJob::PlanJob(const LevelLayout& layout, const PlanSettings& settings)
    : state_(std::make_unique<State>(layout, settings)) {}

PlanJob::~PlanJob() = default;

bool PlanJob::step(int units) {
    for (int i = 0; i < units && !done(); ++i) {
        state_->unit();
    }
    return done();
}

bool PlanJob::work_for(std::chrono::microseconds budget) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + budget;
    do {
        state_->unit();
    } while (!done() && Clock::now() < until);
    return done();
}

void PlanJob::cancel() {
    if (done()) {
        return;
    }
    const int steps = state_->result.steps + state_->steps;
    state_->result = PlanResult{};
    state_->result.steps = steps;
    state_->result.reason = "the planning was stopped";
    state_->finish();
}

bool PlanJob::done() const {
    return state_->phase == State::Phase::Done;
}

const PlanResult& PlanJob::result() const {
    return state_->result;
}

std::size_t PlanJob::attempt() const {
    return state_->attempt;
}

std::size_t PlanJob::attempts() const {
    return state_->settings.attempts.size();
}

int PlanJob::attempt_steps() const {
    return state_->phase == State::Phase::Search ? state_->steps : 0;
}

int PlanJob::max_steps() const {
    return state_->settings.max_steps;
}

PlanResult plan_route(const LevelLayout& layout, const PlanSettings& settings) {
    PlanJob job(layout, settings);
    while (!job.step(1 << 20)) {
    }
    return job.result();
}

}  // namespace kb::plan
