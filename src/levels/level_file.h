#pragma once
// Level layouts as the game ships them: assets/levels/levelNN.json, one file per level.
// docs/levels.md describes the format. Loading checks every field strictly, so a typo in a
// layout is caught with the file and field named instead of building a wrong level.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/math_types.h"

namespace kb {

// What a layout's pieces are made of. Barriers fail the level when touched; scenery does not.
enum class PieceKind { Cone, Wall, Kerb, ParkedCar, Block, Barrel, Tree, Lamp, Ramp };

// The place a level is set in: the scenery drawn round its lot and the light it is played in.
// Only looks: a place adds nothing the car can touch. `None` is the lot alone in daylight, with
// no scenery round it (what the benchmarks set a place against).
enum class Place { CarPark, CityStreet, Garage, Harbour, CityNight, None };
inline constexpr int kPlaceCount = 6;

struct LevelPiece {
    PieceKind kind = PieceKind::Block;
    std::string name;  // optional; names the object so check_last pairs can refer to it
    Vec3 position{0.0f};
    Vec3 size{1.0f};
    float yaw = 0.0f;  // degrees, positive turns +z toward +x
    bool barrier = true;
};

struct LevelZone {
    Vec3 position{0.0f};
    Vec3 size{1.0f};
    float yaw = 0.0f;
};

// The side of the finish bay the car comes in by; the other sides are closed by barriers.
// `End` is the bay's near end (local -z): the car drives or reverses in lengthwise. `Left` and
// `Right` are its long sides (local -x, +x): a kerbside bay between parked cars.
enum class BayEntry { End, Left, Right };

struct FinishBay {
    LevelZone zone;  // the painted bay
    BayEntry entry = BayEntry::End;
};

// One point of the route that the autopilot drives, with the gear and the target speed of
// the stretch that leads to it (from the previous point, or from the start).
struct RoutePoint {
    Vec3 position{0.0f};
    bool reverse = false;
    float speed_kmh = 5.0f;
};

struct PrefZone {
    std::string key;
    LevelZone zone;
};

struct CheckLastPair {
    std::string hide;  // name of a piece hidden when the layout starts
    std::string show;  // name of a piece shown when the layout starts
};

struct LevelLayout {
    int level = 0;   // a shipped level's number, 1 to 50; 0 for a player's own layout
    std::string id;  // a player's own layout's id (is_layout_id); empty for a shipped level
    std::string title;
    // Where the level is set; a file without the field gets its block's place.
    Place place = Place::CarPark;
    Vec3 start_position{0.0f};
    Vec3 start_rotation{0.0f};  // Euler degrees (pitch, yaw, roll)
    // The lot's asphalt; a low wall round its edge keeps the car on it.
    LevelZone lot;
    FinishBay finish;
    Vec3 finish_camera{0.0f};  // where the finish camera stands; it looks at the bay
    // The par time, game seconds from the start to parked: finishing within it earns a star.
    // 0 when the file gives none (no star for time).
    float par_s = 0.0f;
    std::vector<LevelPiece> pieces;
    std::vector<PrefZone> pref_zones;
    std::vector<CheckLastPair> check_last;
    std::vector<RoutePoint> route;  // empty: the level has no route for the autopilot
};

// The largest car of the showroom, body footprint in metres (width, length): the layout
// checks keep bays and lanes wide enough for it.
constexpr float kLargestCarWidth = 1.9f;
constexpr float kLargestCarLength = 4.7f;
// The fastest target speed a route may ask for (km/h): a car park, not a road.
constexpr float kMaxRouteSpeedKmh = 20.0f;
// Half the width of a bay's painted line: the line is centred on the bay's edge, so its inner
// edge lies this far inside the bay's size.
constexpr float kBayLineInset = 0.075f;

// The part of the painted bay inside its lines' inner edges, in the bay's own frame (centre
// and size; the zone turns with the bay). A car parks when its footprint lies in it.
LevelZone bay_inner_zone(const FinishBay& bay);

class LevelFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The shipped file of level `level` (1 to 50): <assets>/levels/levelNN.json.
std::filesystem::path level_file_path(int level);
// Reads and checks a layout; throws LevelFileError naming the file and the field at fault.
// `expected_level` (if not 0) must match the file's "level" value.
// A level file larger than this is refused.
inline constexpr std::size_t kMaxLevelFileBytes = 1024 * 1024;

LevelLayout load_level_file(const std::filesystem::path& file, int expected_level = 0);
LevelLayout parse_level_text(const std::string& text, const std::string& source_name,
                             int expected_level = 0);

// The longest id a player's own layout may have.
inline constexpr std::size_t kMaxLayoutIdLength = 40;
// An id is 1 to kMaxLayoutIdLength of a-z, 0-9, '-' and '_': safe as a file name on every
// system and as the prefix of the layout's saved keys.
bool is_layout_id(const std::string& id);

const char* piece_kind_name(PieceKind kind);
// A place's name in level files ("car_park", "city_street", "garage", "harbour",
// "city_night", "none"), and back; nullopt for a name that is none of them.
const char* place_name(Place place);
std::optional<Place> parse_place(const std::string& name);
// The place of a level's block of ten: 1-10 the car park, 11-20 the city street, 21-30 the
// garage, 31-40 the harbour, 41-50 the city at night; a player's own layout (0) the car park.
Place default_place(int level);
bool piece_kind_is_barrier(PieceKind kind);

}  // namespace kb
