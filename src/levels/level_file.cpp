/*
 * Turns a level file into a LevelLayout, or throws a LevelFileError that names the source and,
 * where there is one, the field at fault. load_level_file reads the bytes under a size limit and
 * hands them to parse_level_text, which walks the JSON through Reader objects, each holding a
 * value and its path, and passes parts of it to the read functions. Unknown fields are refused,
 * while optional ones that are absent leave the struct's default or a computed one. The tables of
 * kinds and places serve both reading names and giving them back.
 */
#include "levels/level_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/paths.h"

namespace kb {

namespace {

using nlohmann::json;

// Ties a kind to its spelling in the file and to whether it counts as a barrier in the layout
// checks. A kind without a row cannot be read from a file, and piece_kind_name calls it "block".
struct KindInfo {
    PieceKind kind;
    const char* name;
    bool barrier;
};

// Keep the array's size equal to the number of rows: a spare entry would have a null name, and
// read_piece compares text with every name.
constexpr std::array<KindInfo, 9> kKinds = {{
    {PieceKind::Cone, "cone", true},
    {PieceKind::Wall, "wall", true},
    {PieceKind::Kerb, "kerb", true},
    {PieceKind::ParkedCar, "parked_car", true},
    {PieceKind::Block, "block", true},
    {PieceKind::Barrel, "barrel", true},
    {PieceKind::Tree, "tree", false},
    {PieceKind::Lamp, "lamp", false},
    {PieceKind::Ramp, "ramp", false},
}};

// The largest distance from the origin a layout may place anything, in metres: far beyond
// any sensible car park, and small enough to catch a misplaced exponent.
constexpr float kMaxCoordinate = 5000.0f;

// Walks a JSON value with the path of the field in hand, so every complaint names it.
class Reader {
  public:
    Reader(const std::string& source, const json& value, std::string path)
        : source_(source), value_(value), path_(std::move(path)) {}

    // Every complaint leaves through here, in the form "source: finish.size: what". For the root
    // the path is empty and its part is dropped.
    [[noreturn]] void fail(const std::string& what) const {
        throw LevelFileError(source_ + ": " + (path_.empty() ? "" : path_ + ": ") + what);
    }

    // An object whose keys must all be among `allowed`.
    void expect_object(std::initializer_list<const char*> allowed) const {
        // The readers below call this before they ask for fields. Refusing unknown keys means a
        // misspelt optional one, such as "yav" for "yaw", is reported instead of quietly leaving
        // the default in place.
        if (!value_.is_object()) {
            fail("must be an object");
        }
        std::set<std::string> known(allowed.begin(), allowed.end());
        for (const auto& [key, unused] : value_.items()) {
            if (known.count(key) == 0) {
                Reader(source_, value_[key], join(key)).fail("unknown field");
            }
        }
    }

    bool has(const char* key) const { return value_.contains(key); }

    Reader field(const char* key) const {
        if (!value_.contains(key)) {
            // The Reader made here carries the absent field's path but its parent's value; it
            // exists only to word the complaint, as in "finish.size: missing".
            Reader(source_, value_, join(key)).fail("missing");
        }
        return Reader(source_, value_.at(key), join(key));
    }

    std::vector<Reader> array() const {
        if (!value_.is_array()) {
            fail("must be a list");
        }
        std::vector<Reader> out;
        for (std::size_t i = 0; i < value_.size(); ++i) {
            // Elements are numbered from 0, so the fourth piece is reported as "pieces[3]".
            out.emplace_back(source_, value_[i], path_ + "[" + std::to_string(i) + "]");
        }
        return out;
    }

    float number() const {
        if (!value_.is_number()) {
            fail("must be a number");
        }
        // Range is tested as a double, before narrowing, so a huge value is refused rather than
        // turned into an infinite float. The limit holds for every number read here, angles and
        // times included, and for negative ones by their magnitude.
        const double v = value_.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) {
            fail("must be a finite number no larger than " + std::to_string(int(kMaxCoordinate)));
        }
        return static_cast<float>(v);
    }

    int integer() const {
        // A number written with a decimal point is refused even when it is whole: 7.0 is held as
        // floating point.
        if (!value_.is_number_integer()) {
            fail("must be a whole number");
        }
        // Read at full width first, so a number too large for the game is refused rather
        // than wrapped round into a small one.
        const bool fits = value_.is_number_unsigned()
                              ? value_.get<std::uint64_t>() <=
                                    static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                              : value_.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                    value_.get<std::int64_t>() <= std::numeric_limits<int>::max();
        // The parser holds non-negative whole numbers as unsigned, which is why the test above has
        // two branches. Without it 4294967303, which is 2^32 + 7, could come out as 7 and pass for
        // a level.
        if (!fits) {
            fail("is too large a number");
        }
        return static_cast<int>(value_.get<std::int64_t>());
    }

    std::string text() const {
        if (!value_.is_string()) {
            fail("must be a text");
        }
        return value_.get<std::string>();
    }

    Vec3 vec3() const {
        if (!value_.is_array() || value_.size() != 3) {
            fail("must be a list of three numbers");
        }
        // Going through array() gives each component its own path, so a bad height is reported as
        // "position[1]".
        std::vector<Reader> items = array();
        return Vec3(items[0].number(), items[1].number(), items[2].number());
    }

    Vec3 size() const {
        Vec3 s = vec3();
        // Zero is refused along with negative values, and the height is held to this as well as
        // the two ground dimensions.
        if (!(s.x > 0.0f && s.y > 0.0f && s.z > 0.0f)) {
            fail("every size must be greater than 0");
        }
        return s;
    }

    const std::string& path() const { return path_; }

  private:
    // The root's path is empty, so its fields get no leading dot: "finish" first, then
    // "finish.size" one level down.
    std::string join(const std::string& key) const {
        return path_.empty() ? key : path_ + "." + key;
    }

    // Both are references, so the source name and the JSON document must outlive every Reader.
    // parse_level_text holds them until the parse is over.
    const std::string& source_;
    const json& value_;
    std::string path_;
};

LevelZone read_zone(const Reader& r) {
    r.expect_object({"position", "size", "yaw"});
    LevelZone z;
    z.position = r.field("position").vec3();
    z.size = r.field("size").size();
    if (r.has("yaw")) {
        z.yaw = r.field("yaw").number();
    }
    return z;
}

// Reads the zone's fields itself because read_zone would refuse "entry" as unknown.
FinishBay read_finish(const Reader& r) {
    r.expect_object({"position", "size", "yaw", "entry"});
    FinishBay bay;
    bay.zone.position = r.field("position").vec3();
    bay.zone.size = r.field("size").size();
    if (r.has("yaw")) {
        bay.zone.yaw = r.field("yaw").number();
    }
    if (r.has("entry")) {
        const std::string entry = r.field("entry").text();
        if (entry == "end") {
            bay.entry = BayEntry::End;
        } else if (entry == "left") {
            bay.entry = BayEntry::Left;
        } else if (entry == "right") {
            bay.entry = BayEntry::Right;
        } else {
            r.field("entry").fail("must be \"end\", \"left\" or \"right\"");
        }
    }
    // The largest car must fit inside the bay's lines with room to spare, or no zone inside
    // them can tell a parked car from one halfway in.
    // A parked car lies along the bay's local z whichever side it came in by.
    if (bay.zone.size.x < kLargestCarWidth + 0.3f || bay.zone.size.z < kLargestCarLength + 0.5f) {
        // The text prints the same sums as the test above, so it follows any change to the car's
        // dimensions.
        char what[120];
        std::snprintf(what, sizeof what,
                      "the bay must be at least %.1f m wide and %.1f m long, to hold the "
                      "largest car with room to spare",
                      kLargestCarWidth + 0.3f, kLargestCarLength + 0.5f);
        r.field("size").fail(what);
    }
    return bay;
}

RoutePoint read_route_point(const Reader& r) {
    r.expect_object({"position", "gear", "speed"});
    RoutePoint point;
    point.position = r.field("position").vec3();
    const std::string gear = r.field("gear").text();
    // Only "reverse" sets the flag; "forward" leaves the point's default. Any other spelling,
    // capitals included, is refused.
    if (gear == "reverse") {
        point.reverse = true;
    } else if (gear != "forward") {
        r.field("gear").fail("must be \"forward\" or \"reverse\"");
    }
    point.speed_kmh = r.field("speed").number();
    if (!(point.speed_kmh > 0.0f && point.speed_kmh <= kMaxRouteSpeedKmh)) {
        r.field("speed").fail("must be more than 0 and at most " +
                              std::to_string(int(kMaxRouteSpeedKmh)) + " km/h");
    }
    return point;
}

LevelPiece read_piece(const Reader& r) {
    r.expect_object({"kind", "name", "position", "size", "yaw"});
    LevelPiece p;
    const std::string kind = r.field("kind").text();
    bool found = false;
    for (const KindInfo& k : kKinds) {
        if (kind == k.name) {
            p.kind = k.kind;
            // Whether a piece is a barrier comes from its kind alone: the file has no field for
            // it, and "barrier" as a key would be refused.
            p.barrier = k.barrier;
            found = true;
        }
    }
    if (!found) {
        // The list of kinds is built from the table, so a new row appears in the message without
        // further work.
        std::string names;
        for (const KindInfo& k : kKinds) {
            names += std::string(names.empty() ? "" : ", ") + k.name;
        }
        r.field("kind").fail("unknown kind \"" + kind + "\" (one of " + names + ")");
    }
    if (r.has("name")) {
        p.name = r.field("name").text();
        // An empty name must not get through, because parse_level_text takes it to mean that the
        // piece has no name.
        if (p.name.empty()) {
            r.field("name").fail("must not be empty");
        }
    }
    p.position = r.field("position").vec3();
    p.size = r.field("size").size();
    if (r.has("yaw")) {
        p.yaw = r.field("yaw").number();
    }
    return p;
}

}  // namespace

namespace {
// The order must follow the values of Place: place_name uses the value as an index and parse_place
// casts the index back.
constexpr const char* kPlaceNames[kPlaceCount] = {"car_park", "city_street", "garage",
                                                  "harbour",  "city_night",  "none"};
}  // namespace

const char* place_name(Place place) {
    const int i = static_cast<int>(place);
    // A value outside the table gives the first name, so the result is never null.
    return i >= 0 && i < kPlaceCount ? kPlaceNames[i] : kPlaceNames[0];
}

std::optional<Place> parse_place(const std::string& name) {
    for (int i = 0; i < kPlaceCount; ++i) {
        if (name == kPlaceNames[i]) {
            return static_cast<Place>(i);
        }
    }
    return std::nullopt;
}

Place default_place(int level) {
    if (level < 1 || level > 50) {
        return Place::CarPark;
    }
    // Ten levels share a place: 1 to 10 give value 0, 11 gives 1, and 50 gives 49 / 10 = 4, which
    // is "city_night". The last place, "none", is therefore never a default.
    return static_cast<Place>((level - 1) / 10);
}

const char* piece_kind_name(PieceKind kind) {
    for (const KindInfo& k : kKinds) {
        if (k.kind == kind) {
            return k.name;
        }
    }
    return "block";
}

bool piece_kind_is_barrier(PieceKind kind) {
    for (const KindInfo& k : kKinds) {
        if (k.kind == kind) {
            return k.barrier;
        }
    }
    // Agrees with piece_kind_name's fallback, as "block" is a barrier in the table.
    return true;
}

std::filesystem::path level_file_path(int level) {
    char name[32];
    // Pads to two digits: level 7 becomes "level07.json". The path is only built here; whether the
    // file exists shows when it is opened.
    std::snprintf(name, sizeof name, "level%02d.json", level);
    return asset_dir() / "levels" / name;
}

// An expected_level of 0 accepts any valid level number or an id; any other value demands a file
// that names exactly that level.
LevelLayout parse_level_text(const std::string& text, const std::string& source_name,
                             int expected_level) {
    // The JSON reader stops at a NUL byte, which would silently drop the rest of the file.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        throw LevelFileError(source_name + ": holds a NUL byte at offset " + std::to_string(nul));
    }
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // The parser's text names the byte offset; that is enough to find the slip.
        std::string what = e.what();
        // The library's messages open with a bracketed error tag. The text after "] " is kept, or
        // the whole message if there is no such mark.
        const std::size_t bracket = what.find("] ");
        throw LevelFileError(source_name + ": not valid JSON: " +
                             (bracket == std::string::npos ? what : what.substr(bracket + 2)));
    }
    Reader root(source_name, doc, "");
    root.expect_object({"level", "id", "title", "start", "lot", "finish", "finish_camera", "par_s",
                        "place", "pieces", "pref_zones", "check_last", "route"});
    LevelLayout layout;
    // A shipped level names its number; a player's own layout names its id instead.
    if (root.has("level") == root.has("id")) {
        // The two answers are equal when both fields are present or both are absent; this tells
        // the cases apart.
        if (root.has("level")) {
            root.field("id").fail("a file holds a level number or an id, not both");
        }
        root.fail("level: missing (or an id, for a player's own layout)");
    }
    if (root.has("id")) {
        layout.id = root.field("id").text();
        if (!is_layout_id(layout.id)) {
            root.field("id").fail("must be 1 to " + std::to_string(kMaxLayoutIdLength) +
                                  " of the letters a-z, digits and - _");
        }
        if (expected_level != 0) {
            // The field does not exist, so its name is written into the message instead of coming
            // from a path.
            root.fail("level: missing: the file is level " + std::to_string(expected_level) + "'s");
        }
    } else {
        layout.level = root.field("level").integer();
        if (layout.level < 1 || layout.level > 50) {
            root.field("level").fail("must be between 1 and 50");
        }
        if (expected_level != 0 && layout.level != expected_level) {
            root.field("level").fail("is " + std::to_string(layout.level) +
                                     " but the file is level " + std::to_string(expected_level) +
                                     "'s");
        }
    }
    if (root.has("title")) {
        layout.title = root.field("title").text();
    }
    // Set first, so that a "place" in the file replaces it and a file without one keeps the
    // level's default.
    layout.place = default_place(layout.level);
    if (root.has("place")) {
        const std::string name = root.field("place").text();
        if (const std::optional<Place> place = parse_place(name)) {
            layout.place = *place;
        } else {
            std::string names;
            for (const char* n : kPlaceNames) {
                names += std::string(names.empty() ? "" : ", ") + n;
            }
            root.field("place").fail("unknown place \"" + name + "\" (one of " + names + ")");
        }
    }
    Reader start = root.field("start");
    start.expect_object({"position", "rotation"});
    layout.start_position = start.field("position").vec3();
    if (start.has("rotation")) {
        layout.start_rotation = start.field("rotation").vec3();
    }
    layout.lot = read_zone(root.field("lot"));
    layout.finish = read_finish(root.field("finish"));
    // The default stands 12 m above the bay's centre and 10 m towards negative z, whatever the
    // bay's yaw: a bay at (5, 0, 20) gets a camera at (5, 12, 10).
    layout.finish_camera = root.has("finish_camera")
                               ? root.field("finish_camera").vec3()
                               : layout.finish.zone.position + Vec3(0.0f, 12.0f, -10.0f);
    if (root.has("par_s")) {
        layout.par_s = root.field("par_s").number();
        if (!(layout.par_s > 0.0f && layout.par_s <= 3600.0f)) {
            root.field("par_s").fail("must be more than 0 and at most 3600 seconds");
        }
    }
    // Filled while the pieces are read and used again for "check_last", so the pieces must be read
    // first.
    std::set<std::string> names;
    if (root.has("pieces")) {
        for (const Reader& r : root.field("pieces").array()) {
            LevelPiece piece = read_piece(r);
            // insert() reports false in its second member when the name is already there. Unnamed
            // pieces skip the test, so there may be many of them.
            if (!piece.name.empty() && !names.insert(piece.name).second) {
                r.field("name").fail("\"" + piece.name + "\" is used by another piece");
            }
            layout.pieces.push_back(std::move(piece));
        }
    }
    if (root.has("pref_zones")) {
        for (const Reader& r : root.field("pref_zones").array()) {
            // The zone's fields are read here one by one because read_zone would refuse "key".
            r.expect_object({"key", "position", "size", "yaw"});
            PrefZone zone;
            zone.key = r.field("key").text();
            if (zone.key.empty()) {
                r.field("key").fail("must not be empty");
            }
            zone.zone.position = r.field("position").vec3();
            zone.zone.size = r.field("size").size();
            if (r.has("yaw")) {
                zone.zone.yaw = r.field("yaw").number();
            }
            layout.pref_zones.push_back(std::move(zone));
        }
    }
    if (root.has("check_last")) {
        for (const Reader& r : root.field("check_last").array()) {
            r.expect_object({"hide", "show"});
            CheckLastPair pair{r.field("hide").text(), r.field("show").text()};
            for (const auto& [which, name] : {std::pair{"hide", pair.hide}, {"show", pair.show}}) {
                // Both ends of a pair must name a piece of this layout, so a pair can refer only
                // to pieces that were given a name.
                if (names.count(name) == 0) {
                    r.field(which).fail("no piece is named \"" + name + "\"");
                }
            }
            layout.check_last.push_back(std::move(pair));
        }
    }
    if (root.has("route")) {
        for (const Reader& r : root.field("route").array()) {
            layout.route.push_back(read_route_point(r));
        }
        // Leaving the route out is allowed; an empty list is not.
        if (layout.route.empty()) {
            root.field("route").fail("must hold at least one point");
        }
    }
    return layout;
}

bool is_layout_id(const std::string& id) {
    if (id.empty() || id.size() > kMaxLayoutIdLength) {
        return false;
    }
    return std::all_of(id.begin(), id.end(), [](char c) {
        // Written as plain ranges, so the answer does not depend on the locale. Capitals, spaces,
        // dots and slashes are all refused, which keeps path separators out of an id.
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

LevelZone bay_inner_zone(const FinishBay& bay) {
    LevelZone z;
    // The inset comes off both sides, hence twice: with an inset of 0.1 m a 3 m wide bay has 2.8 m
    // inside. Position and yaw stay at their defaults, as the zone is relative to the bay; the
    // layout check places it with the bay's own footprint.
    z.size = bay.zone.size - Vec3(2.0f * kBayLineInset, 0.0f, 2.0f * kBayLineInset);
    return z;
}

LevelLayout load_level_file(const std::filesystem::path& file, int expected_level) {
    // Binary mode keeps the bytes as they are on disk, so the offsets in error texts match the
    // file.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw LevelFileError(file.string() + ": cannot be read (missing?)");
    }
    // Read at most one byte past the limit: a larger file is refused without filling memory.
    std::string text;
    char chunk[65536];
    // The last read usually comes up short and sets the stream's fail state, so the loop goes by
    // gcount() and appends just that many bytes. The read after it yields 0 and ends the loop.
    while (text.size() <= kMaxLevelFileBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    // Only bad() marks a real read error here, since the fail and end-of-file states are how a
    // normal read finishes.
    if (in.bad()) {
        throw LevelFileError(file.string() + ": cannot be read");
    }
    if (text.size() > kMaxLevelFileBytes) {
        // The size is written out in the text, so it has to be changed along with
        // kMaxLevelFileBytes.
        throw LevelFileError(file.string() + ": larger than 1 MiB");
    }
    return parse_level_text(text, file.string(), expected_level);
}

}  // namespace kb
