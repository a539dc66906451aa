/*
 * Turns a layout into a short text code and back, and writes a layout as level-file JSON. Export
 * rounds numbers to integers, packs the pieces column by column in two ways, deflates both and
 * keeps the shorter. It then adds a format byte, total length and CRC-32 and spells the bytes in
 * 64 characters. Import undoes these steps in reverse, then runs the result through the level file
 * reader and check_layout() before touching the caller's layout. The payload holds no field names,
 * so pack_layout() and import_layout_code() must agree on the order of fields.
 */
#include "layout_code/layout_code.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "levels/level_check.h"

#include <zlib.h>

namespace kb {

namespace {

// Counted in bytes, not characters, because the code stores the title's raw bytes. Export and
// import share the limit.
constexpr std::size_t kMaxTitleBytes = 80;

// The value of one character of a code, -1 for a character no code has.
int value_of(char c) {
    // The inverse of kAlphabet, so the two must change together: 'c' gives 28, and kAlphabet[28]
    // is 'c'.
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

using Bytes = std::vector<std::uint8_t>;

// The most bytes a code unpacks to: far more than 1000 pieces take, far less than would
// strain memory, whatever a crafted code claims.
constexpr std::size_t kMaxUnpacked = 64 * 1024;
// Packed numbers: lengths in centimetres, turns in tenths of a degree. Anything further out
// than this is refused when packing (the level checks refuse far less already).
constexpr double kMaxPacked = 1e8;

// The URL-safe base 64 set, with - and _ in place of + and /.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Import looks up a kind by its place in this list, while export writes the enum's own number. The
// order here therefore has to match PieceKind, and moving an entry would turn the pieces of
// existing codes into other kinds.
const PieceKind kKinds[] = {PieceKind::Cone,      PieceKind::Wall,  PieceKind::Kerb,
                            PieceKind::ParkedCar, PieceKind::Block, PieceKind::Barrel,
                            PieceKind::Tree,      PieceKind::Lamp,  PieceKind::Ramp};

// ---- packing ----

std::uint64_t zigzag(std::int64_t v) {
    // Folds the sign into the lowest bit so that small negative numbers stay small: 0, -1, 1, -2
    // become 0, 1, 2, 3. Without this a step of -1 would take the longest varint, ten bytes.
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

// Drops the sign bit and, where it was set, flips the rest: 3 gives 1 ^ -1, which is -2.
std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Writes seven bits to a byte, lowest first, with the top bit set on each byte but the last: 300
// becomes 0xAC 0x02.
void put_varint(Bytes& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Collects the payload. ok turns false at the first number that does not fit and stays false, so
// it is enough to test it once at the end and then drop the bytes.
struct Packer {
    Bytes bytes;
    bool ok = true;

    void unsigned_value(std::uint64_t v) { put_varint(bytes, v); }
    void signed_value(std::int64_t v) { put_varint(bytes, zigzag(v)); }
    // A number in units of `unit`, rounded.
    std::int64_t quantise(float value, double unit) {
        // Rounds rather than cuts: 1.26 held as a float lies slightly below 1.26, so dividing by
        // 0.01 lands just under 126.
        const double q = std::round(static_cast<double>(value) / unit);
        // Tested before the cast, since converting a NaN, an infinity or a number beyond 64 bits
        // to an integer is undefined.
        if (!std::isfinite(q) || std::fabs(q) > kMaxPacked) {
            ok = false;
            return 0;
        }
        return static_cast<std::int64_t>(q);
    }
    void length(float metres) { signed_value(quantise(metres, 0.01)); }
    void turn(float degrees) { signed_value(quantise(degrees, 0.1)); }
    // A column of numbers: their common divisor, then each one's step from the one before
    // over it. Rows of pieces on a grid turn into runs of equal small steps, which compress.
    void column(const std::vector<std::int64_t>& values) {
        // gcd(0, x) is x, so 0 is a neutral start, and a result of 0 means that the column holds
        // nothing but zeros.
        std::int64_t divisor = 0;
        for (std::int64_t v : values) {
            divisor = std::gcd(divisor, v < 0 ? -v : v);
        }
        unsigned_value(static_cast<std::uint64_t>(divisor));
        if (divisor == 0) {
            return;  // every value is 0
        }
        std::int64_t last = 0;
        for (std::int64_t v : values) {
            // The first step is taken from 0 and so carries the first value itself. Both v and
            // last are multiples of the divisor, so the division is exact: 200, 500, 800 has
            // divisor 100 and is written as 2, 3, 3.
            signed_value((v - last) / divisor);
            last = v;
        }
    }
};

// A column of numbers packed by bits: their common divisor, the least of them, the bits each
// takes, then each one over the divisor, less the least, in that many bits. Numbers with no
// pattern but a grid (pieces scattered over a lot) take fewest bytes this way.
void packed_column(Packer& p, const std::vector<std::int64_t>& values, Bytes& bits_out,
                   int& bit_fill) {
    // The head goes to p at once, while the numbers go to bits_out, which the caller appends after
    // the heads of all five columns. bit_fill counts the bits used in the last byte and carries
    // over between calls, so a column may start in the middle of a byte.
    std::int64_t divisor = 0;
    for (std::int64_t v : values) {
        divisor = std::gcd(divisor, v < 0 ? -v : v);
    }
    p.unsigned_value(static_cast<std::uint64_t>(divisor));
    if (divisor == 0) {
        return;
    }
    // A divisor other than 0 proves that the column is not empty, so front() is valid.
    std::int64_t least = values.front() / divisor;
    std::int64_t most = least;
    for (std::int64_t v : values) {
        least = std::min(least, v / divisor);
        most = std::max(most, v / divisor);
    }
    p.signed_value(least);
    int bits = 0;
    // Finds the width of the largest offset; equal values need 0 bits and cost nothing beyond the
    // head. For -100, 300, 700 the divisor is 100, the least is -1 and the offsets are 0, 4, 8, so
    // each takes 4 bits.
    while (bits < 63 && (static_cast<std::uint64_t>(most - least) >> bits) != 0) {
        ++bits;
    }
    p.unsigned_value(static_cast<std::uint64_t>(bits));
    for (std::int64_t v : values) {
        const std::uint64_t u = static_cast<std::uint64_t>(v / divisor - least);
        // Highest bit first, filling each byte from its top; import_layout_code() counts bits the
        // same way.
        for (int b = bits - 1; b >= 0; --b) {
            // A fill of 0 means that the last byte is full or that none exists yet.
            if (bit_fill == 0) {
                bits_out.push_back(0);
            }
            bits_out.back() |= static_cast<std::uint8_t>(((u >> b) & 1u) << (7 - bit_fill));
            bit_fill = (bit_fill + 1) % 8;
        }
    }
}

// Reads back what Packer wrote, in the same order. ok turns false at a bad read and does not
// recover, so a group of fields may be read and tested once; the values mean nothing until that
// test. bytes is a reference, so the vector has to outlive the reader.
struct Unpacker {
    const Bytes& bytes;
    std::size_t at = 0;
    bool ok = true;

    std::uint64_t unsigned_value() {
        std::uint64_t v = 0;
        // Stops after ten bytes, at shift 63, so a long run of continuation bytes cannot shift
        // past the 64 bits of v.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes.size()) {
                ok = false;
                return 0;
            }
            const std::uint8_t b = bytes[at++];
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if ((b & 0x80) == 0) {
                return v;
            }
        }
        ok = false;
        return 0;
    }
    std::int64_t signed_value() {
        const std::int64_t v = unzigzag(unsigned_value());
        // The same bound as in quantise(). It also keeps step times divisor in column() within 64
        // bits, at 1e16 or less.
        if (v > kMaxPacked || v < -kMaxPacked) {
            ok = false;
            return 0;
        }
        return v;
    }
    float length() { return static_cast<float>(signed_value() * 0.01); }
    float turn() { return static_cast<float>(signed_value() * 0.1); }
    // Rebuilds the values as a running sum: divisor 100 with steps 2, 3, 3 gives 200, 500, 800. A
    // divisor of 0 yields count zeros and reads nothing more. count sizes the vector, so the
    // caller has to bound it first.
    std::vector<std::int64_t> column(std::size_t count) {
        std::vector<std::int64_t> values(count, 0);
        const std::uint64_t divisor = unsigned_value();
        if (divisor == 0 || !ok) {
            return values;
        }
        // Compared while still unsigned, so a huge divisor cannot turn negative in the cast below.
        if (divisor > static_cast<std::uint64_t>(kMaxPacked)) {
            ok = false;
            return values;
        }
        std::int64_t last = 0;
        for (std::int64_t& v : values) {
            const std::int64_t step = signed_value();
            last += step * static_cast<std::int64_t>(divisor);
            // Tested after each step, so the next sum starts from at most 1e8 and cannot overflow.
            if (last > kMaxPacked || last < -kMaxPacked) {
                ok = false;
                return values;
            }
            v = last;
        }
        return values;
    }
};

// Reads the heads of a bit-packed column (divisor, least, bits); its numbers come later.
struct PackedHead {
    // A divisor of 0 means that the column is all zeros; neither a least nor a bit count follows
    // it, and both stay 0.
    std::int64_t divisor = 0;
    std::int64_t least = 0;
    int bits = 0;
};

PackedHead packed_head(Unpacker& u) {
    PackedHead h;
    const std::uint64_t divisor = u.unsigned_value();
    if (!u.ok || divisor == 0) {
        return h;
    }
    if (divisor > static_cast<std::uint64_t>(kMaxPacked)) {
        u.ok = false;
        return h;
    }
    h.divisor = static_cast<std::int64_t>(divisor);
    h.least = u.signed_value();
    const std::uint64_t bits = u.unsigned_value();
    // Packing stays below this: with values within 1e8 either way an offset is at most 2e8, which
    // takes 28 bits.
    if (bits > 40) {
        u.ok = false;
        return h;
    }
    h.bits = static_cast<int>(bits);
    return h;
}

// Seven numbers in a fixed order that unpack_zone() has to repeat exactly.
void pack_zone(Packer& p, const LevelZone& zone) {
    p.length(zone.position.x);
    p.length(zone.position.y);
    p.length(zone.position.z);
    p.length(zone.size.x);
    p.length(zone.size.y);
    p.length(zone.size.z);
    p.turn(zone.yaw);
}

// Mirrors pack_zone(). A failed read shows in u.ok alone, which the caller has to test before
// using the zone.
LevelZone unpack_zone(Unpacker& u) {
    LevelZone zone;
    zone.position.x = u.length();
    zone.position.y = u.length();
    zone.position.z = u.length();
    zone.size.x = u.length();
    zone.size.y = u.length();
    zone.size.z = u.length();
    zone.yaw = u.turn();
    return zone;
}

// The two ways of writing the pieces' columns: steps from one to the next (rows of pieces on a
// grid repeat the same steps, which compress well), or packed by bits (scattered pieces).
constexpr std::uint64_t kRows = 0;
// Both mode numbers are written into the payload, so they must keep their meaning; import refuses
// a mode above this one.
constexpr std::uint64_t kPacked = 1;

// Writes the payload for one mode. Just the parts written here survive a code: of the start
// rotation that is y alone, while the id, par time, finish camera, piece names, pref_zones,
// check_last and route are left out.
Bytes pack_layout(const LevelLayout& layout, std::uint64_t mode, bool& ok) {
    Packer p;
    // The length goes first, so the title needs no terminator and may hold any byte.
    p.unsigned_value(layout.title.size());
    p.bytes.insert(p.bytes.end(), layout.title.begin(), layout.title.end());
    pack_zone(p, layout.lot);
    p.length(layout.start_position.x);
    p.length(layout.start_position.y);
    p.length(layout.start_position.z);
    p.turn(layout.start_rotation.y);
    pack_zone(p, layout.finish.zone);
    p.unsigned_value(static_cast<std::uint64_t>(layout.finish.entry));
    // Pieces: a list of the kinds of piece the layout uses (kind and size), then each piece's
    // kind from that list, position and turn, column by column, in one of two ways.
    struct Type {
        std::int64_t kind, w, h, l;
        bool operator==(const Type&) const = default;
    };
    std::vector<Type> types;
    std::vector<std::int64_t> type, x, y, z, yaw;
    for (const LevelPiece& piece : layout.pieces) {
        // Sizes are compared after rounding, so pieces whose sizes round to the same centimetres
        // share one type.
        const Type t{static_cast<std::int64_t>(piece.kind), p.quantise(piece.size.x, 0.01),
                     p.quantise(piece.size.y, 0.01), p.quantise(piece.size.z, 0.01)};
        auto found = std::find(types.begin(), types.end(), t);
        if (found == types.end()) {
            types.push_back(t);
            // push_back may have moved the storage, which makes the old iterator invalid.
            found = types.end() - 1;
        }
        type.push_back(found - types.begin());
        x.push_back(p.quantise(piece.position.x, 0.01));
        y.push_back(p.quantise(piece.position.y, 0.01));
        z.push_back(p.quantise(piece.position.z, 0.01));
        yaw.push_back(p.quantise(piece.yaw, 0.1));
    }
    p.unsigned_value(types.size());
    for (const Type& t : types) {
        p.unsigned_value(static_cast<std::uint64_t>(t.kind));
        p.signed_value(t.w);
        p.signed_value(t.h);
        p.signed_value(t.l);
    }
    p.unsigned_value(layout.pieces.size());
    p.unsigned_value(mode);
    if (mode == kRows) {
        // Import tells the columns apart by their place, 0 to 4, so both modes and import depend
        // on this order.
        for (const auto* column : {&type, &x, &y, &z, &yaw}) {
            p.column(*column);
        }
    } else {
        // The bits are kept aside until all heads are written, so the heads remain whole bytes
        // that the varint reader can take.
        Bytes bits;
        int fill = 0;
        for (const auto* column : {&type, &x, &y, &z, &yaw}) {
            // With no pieces no heads are written, and import skips them in the same case.
            if (!column->empty()) {
                packed_column(p, *column, bits, fill);
            }
        }
        p.bytes.insert(p.bytes.end(), bits.begin(), bits.end());
    }
    // A number refused anywhere above shows up here; the bytes are returned all the same and must
    // not be used when ok is false.
    ok = p.ok;
    return p.bytes;
}

// ---- text ----

std::string to_text(const Bytes& bytes) {
    // Gathers bytes in acc and takes six bits at a time from the top of what is waiting. The bytes
    // 0x01 0x02 give the values 0, 16 and 8, which read "AQI". Bits already used drift out of the
    // top of acc and are masked off when reading.
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::uint8_t b : bytes) {
        acc = (acc << 8) | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(kAlphabet[(acc >> bits) & 0x3f]);
        }
    }
    // Two or four bits may remain; they are moved up with zeros below them, and no padding
    // character follows.
    if (bits > 0) {
        out.push_back(kAlphabet[(acc << (6 - bits)) & 0x3f]);
    }
    return out;
}

// Needs text already checked with value_of(), since its -1 would set all bits of acc. Fewer than
// eight bits left at the end are dropped as the fill from to_text(): "AQI" holds 18 bits and gives
// two bytes.
Bytes from_text(const std::string& text) {
    Bytes out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        acc = (acc << 6) | static_cast<std::uint32_t>(value_of(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return out;
}

// The inner crc32 call with a null buffer returns zlib's starting value. Export calls this before
// appending the sum, and import leaves off the last four bytes, so both cover the format byte and
// the length as well.
std::uint32_t checksum(const Bytes& bytes, std::size_t count) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(count)));
}

// Raw deflate (no zlib header: the code's own checksum covers it), at the best compression.
std::optional<Bytes> deflate_bytes(const Bytes& in) {
    z_stream s{};
    // The window size of -15 asks for raw deflate; inflate_bytes() has to pass the same value, or
    // it would look for a header.
    if (deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    // deflateBound() leaves room for the worst case, so one call with Z_FINISH can complete the
    // stream.
    Bytes out(deflateBound(&s, static_cast<uLong>(in.size())));
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    const int r = deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    if (r != Z_STREAM_END) {
        return std::nullopt;
    }
    return out;
}

// TooLarge is kept apart from Damaged so that import can give its own message for it.
enum class Inflated { Ok, Damaged, TooLarge };

Inflated inflate_bytes(const std::uint8_t* data, std::size_t size, Bytes& out) {
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK) {
        return Inflated::Damaged;
    }
    // One byte over the limit: filling it shows that the output is too large, while a payload of
    // exactly 65536 bytes still passes. The fixed size also keeps memory use independent of the
    // data.
    out.assign(kMaxUnpacked + 1, 0);
    s.next_in = const_cast<Bytef*>(data);
    s.avail_in = static_cast<uInt>(size);
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&s, Z_FINISH);
    const std::size_t produced = s.total_out;
    const bool all_read = s.avail_in == 0;
    inflateEnd(&s);
    // Tested first, because a stream cut off by the full buffer also ends without Z_STREAM_END and
    // would be reported as damaged.
    if (produced > kMaxUnpacked) {
        return Inflated::TooLarge;
    }
    // Input left over after the end of the stream counts as damage too.
    if (r != Z_STREAM_END || !all_read) {
        return Inflated::Damaged;
    }
    out.resize(produced);
    return Inflated::Ok;
}

// Has to agree with put_varint(): 127 takes one byte, 128 takes two.
std::size_t varint_size(std::uint64_t v) {
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

const char* kDamaged =
    "The code is damaged: its checksum does not match. Copy it again, all of it.";

}  // namespace

// Writes the JSON that parse_level_text() reads, which lets import put a code through the same
// reader as a level file. Optional parts are left out when empty instead of being written as empty
// values.
std::string layout_file_text(const LevelLayout& layout, int level) {
    using nlohmann::json;
    const auto vec = [](const Vec3& v) { return json::array({v.x, v.y, v.z}); };
    const auto zone = [&](const LevelZone& z) {
        return json{{"position", vec(z.position)}, {"size", vec(z.size)}, {"yaw", z.yaw}};
    };
    json doc;
    // A player's own layout (no level number) is written with its id.
    if (level == 0 && !layout.id.empty()) {
        doc["id"] = layout.id;
    } else {
        doc["level"] = level;
    }
    if (!layout.title.empty()) {
        doc["title"] = layout.title;
    }
    doc["start"] = {{"position", vec(layout.start_position)},
                    {"rotation", vec(layout.start_rotation)}};
    doc["lot"] = zone(layout.lot);
    json finish = zone(layout.finish.zone);
    finish["entry"] = layout.finish.entry == BayEntry::End    ? "end"
                      : layout.finish.entry == BayEntry::Left ? "left"
                                                              : "right";
    doc["finish"] = finish;
    doc["finish_camera"] = vec(layout.finish_camera);
    if (layout.par_s > 0.0f) {
        doc["par_s"] = layout.par_s;
    }
    json pieces = json::array();
    for (const LevelPiece& p : layout.pieces) {
        json piece{{"kind", piece_kind_name(p.kind)},
                   {"position", vec(p.position)},
                   {"size", vec(p.size)},
                   {"yaw", p.yaw}};
        if (!p.name.empty()) {
            piece["name"] = p.name;
        }
        pieces.push_back(piece);
    }
    doc["pieces"] = pieces;
    if (!layout.pref_zones.empty()) {
        json zones = json::array();
        for (const PrefZone& z : layout.pref_zones) {
            json entry = zone(z.zone);
            entry["key"] = z.key;
            zones.push_back(entry);
        }
        doc["pref_zones"] = zones;
    }
    if (!layout.check_last.empty()) {
        json pairs = json::array();
        for (const CheckLastPair& pair : layout.check_last) {
            pairs.push_back({{"hide", pair.hide}, {"show", pair.show}});
        }
        doc["check_last"] = pairs;
    }
    if (!layout.route.empty()) {
        json route = json::array();
        for (const RoutePoint& r : layout.route) {
            route.push_back({{"position", vec(r.position)},
                             {"gear", r.reverse ? "reverse" : "forward"},
                             {"speed", r.speed_kmh}});
        }
        doc["route"] = route;
    }
    // Text that is not UTF-8 (a title or name from a crafted code) is written with the
    // replacement character rather than refused with an exception.
    return doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Each refusal returns early with a message and before ok is set, so the caller has to test ok
// before using the code.
LayoutCodeResult export_layout_code(const LevelLayout& layout) {
    LayoutCodeResult result;
    if (layout.pieces.size() > kMaxLayoutCodePieces) {
        result.message = "The layout has " + std::to_string(layout.pieces.size()) +
                         " pieces; a code holds at most " + std::to_string(kMaxLayoutCodePieces) +
                         ".";
        return result;
    }
    if (layout.title.size() > kMaxTitleBytes) {
        result.message = "The layout's name is too long for a code (at most 80 bytes).";
        return result;
    }
    // Both ways of writing the pieces are tried; the shorter is kept.
    std::optional<Bytes> deflated;
    // The sizes are compared after deflate, since that is what the code carries and compression
    // can reverse which one is shorter. On a tie kRows is kept because it is tried first.
    for (const std::uint64_t mode : {kRows, kPacked}) {
        bool packed = false;
        const Bytes payload = pack_layout(layout, mode, packed);
        if (!packed) {
            result.message = "The layout has a number too far out to put in a code.";
            return result;
        }
        std::optional<Bytes> d = deflate_bytes(payload);
        if (!d) {
            result.message = "The layout could not be compressed.";
            return result;
        }
        if (!deflated || d->size() < deflated->size()) {
            deflated = std::move(d);
        }
    }
    // Format, total length, the compressed layout, then a checksum of all before it.
    std::size_t total = 1 + 1 + deflated->size() + 4;
    // The total counts its own length bytes, so it is recomputed until it settles. With 200
    // compressed bytes the first guess is 206; that needs two length bytes, which makes 207, and
    // 207 also needs two, so the loop ends.
    while (1 + varint_size(total) + deflated->size() + 4 != total) {
        total = 1 + varint_size(total) + deflated->size() + 4;
    }
    Bytes bytes{static_cast<std::uint8_t>(kLayoutCodeFormat)};
    put_varint(bytes, total);
    bytes.insert(bytes.end(), deflated->begin(), deflated->end());
    const std::uint32_t sum = checksum(bytes, bytes.size());
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first, as import puts it together again.
        bytes.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
    }
    result.code = to_text(bytes);
    // Measured in characters, as import does, so no code is handed out that import would refuse
    // for its length.
    if (result.code.size() > kMaxLayoutCodeLength) {
        result.code.clear();
        result.message = "The layout is too large for a code.";
        return result;
    }
    result.ok = true;
    return result;
}

// Returns false with a message at the first check that fails and leaves `into` as it was. The
// order matters: characters are checked before decoding, the format before the length, and the
// checksum before anything is inflated.
bool import_layout_code(const std::string& raw, LevelLayout& into, std::string& message) {
    std::string code;
    for (char c : raw) {
        // Lets a code that was wrapped over several lines, or copied with spaces around it, still
        // be read.
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        }
        // Lets the text grow to one character past the limit, which is just enough for the length
        // test below to notice.
        if (code.size() > kMaxLayoutCodeLength) {
            break;  // already too long: no need to look at the rest
        }
        code.push_back(c);
    }
    if (code.empty()) {
        message = "The code is empty: paste a layout's code.";
        return false;
    }
    if (code.size() > kMaxLayoutCodeLength) {
        message = "The code is too long: a layout's code has at most " +
                  std::to_string(kMaxLayoutCodeLength) + " characters.";
        return false;
    }
    for (char c : code) {
        if (value_of(c) < 0) {
            // Keeps control characters and single bytes of a UTF-8 sequence out of the message.
            const bool printable = c > ' ' && c < 127;
            message = printable ? std::string("The code holds a character no code has: '") + c +
                                      "'. A code is letters, digits, - and _."
                                : "The code holds a character no code has. A code is letters, "
                                  "digits, - and _.";
            return false;
        }
    }
    const Bytes bytes = from_text(code);
    // A single character carries six bits, too few for one byte.
    if (bytes.empty()) {
        message = "The code is cut short: copy it again, all of it.";
        return false;
    }
    // Comes before the length and the checksum, because another format may arrange the rest
    // differently.
    if (bytes[0] != kLayoutCodeFormat) {
        message = "The code is of format " + std::to_string(bytes[0]) +
                  ", which this version of the game cannot read (it reads format " +
                  std::to_string(kLayoutCodeFormat) + ").";
        return false;
    }
    const Bytes after_format(bytes.begin() + 1, bytes.end());
    Unpacker head{after_format};
    const std::uint64_t total = head.unsigned_value();
    // head.at is the number of bytes the length itself took. Once this passes there is room for
    // format, length and checksum, so neither body nor body - start below can wrap round.
    if (!head.ok || bytes.size() < 1 + head.at + 4 || total > bytes.size()) {
        message = "The code is cut short: copy it again, all of it.";
        return false;
    }
    if (total < bytes.size()) {
        message = "The code is damaged: it runs on past its end. Copy it again, and only it.";
        return false;
    }
    const std::size_t body = bytes.size() - 4;
    std::uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        sum |= static_cast<std::uint32_t>(bytes[body + i]) << (8 * i);
    }
    if (sum != checksum(bytes, body)) {
        message = kDamaged;
        return false;
    }
    Bytes payload;
    const std::size_t start = 1 + head.at;
    switch (inflate_bytes(bytes.data() + start, body - start, payload)) {
        case Inflated::Ok:
            break;
        case Inflated::TooLarge:
            message = "The code unpacks to more than any layout needs; it is refused.";
            return false;
        case Inflated::Damaged:
            message = kDamaged;
            return false;
    }

    Unpacker u{payload};
    LevelLayout layout;
    const std::uint64_t title_size = u.unsigned_value();
    // u.at does not pass payload.size(), so the subtraction cannot wrap, and the range copied
    // below stays inside the payload.
    if (!u.ok || title_size > kMaxTitleBytes || title_size > payload.size() - u.at) {
        message = kDamaged;
        return false;
    }
    layout.title.assign(payload.begin() + static_cast<std::ptrdiff_t>(u.at),
                        payload.begin() + static_cast<std::ptrdiff_t>(u.at + title_size));
    u.at += title_size;
    // The same order as in pack_layout(); the reads from here to type_count share one test of ok.
    layout.lot = unpack_zone(u);
    layout.start_position.x = u.length();
    layout.start_position.y = u.length();
    layout.start_position.z = u.length();
    layout.start_rotation.y = u.turn();
    layout.finish.zone = unpack_zone(u);
    const std::uint64_t entry = u.unsigned_value();
    const std::uint64_t type_count = u.unsigned_value();
    // Export cannot write more types than pieces, as each type comes from at least one piece, so
    // the piece limit serves for both.
    if (!u.ok || entry > 2 || type_count > kMaxLayoutCodePieces) {
        message = kDamaged;
        return false;
    }
    layout.finish.entry = static_cast<BayEntry>(entry);
    struct Type {
        PieceKind kind;
        Vec3 size;
    };
    std::vector<Type> types;
    for (std::uint64_t t = 0; t < type_count; ++t) {
        const std::uint64_t kind = u.unsigned_value();
        if (!u.ok || kind >= std::size(kKinds)) {
            message = kDamaged;
            return false;
        }
        Type type{kKinds[kind], Vec3(0.0f)};
        type.size.x = u.length();
        type.size.y = u.length();
        type.size.z = u.length();
        types.push_back(type);
    }
    const std::uint64_t count = u.unsigned_value();
    const std::uint64_t mode = u.unsigned_value();
    // count is bounded before it sizes the columns. Pieces need at least one type to point to,
    // while a layout with neither passes this test.
    if (!u.ok || count > kMaxLayoutCodePieces || mode > kPacked || (count > 0 && types.empty())) {
        message = count > kMaxLayoutCodePieces && u.ok
                      ? "The code holds more pieces than a layout may have."
                      : kDamaged;
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(count);
    std::vector<std::int64_t> columns[5];
    if (mode == kRows) {
        for (auto& column : columns) {
            column = u.column(n);
        }
    } else if (n > 0) {
        PackedHead heads[5];
        for (PackedHead& h : heads) {
            h = packed_head(u);
        }
        // The bits follow the heads, column after column.
        std::size_t bit = u.at * 8;
        // A head with divisor 0 also has 0 bits, so its column reads nothing from the stream and
        // stays all zeros.
        for (int c = 0; c < 5 && u.ok; ++c) {
            columns[c].assign(n, 0);
            for (std::int64_t& v : columns[c]) {
                std::uint64_t word = 0;
                for (int b = 0; b < heads[c].bits; ++b, ++bit) {
                    // Tested for each bit, because the heads can promise more bits than the
                    // payload holds.
                    if (bit / 8 >= payload.size()) {
                        u.ok = false;
                        break;
                    }
                    word = (word << 1) | ((payload[bit / 8] >> (7 - bit % 8)) & 1u);
                }
                // Undoes packed_column(): least -1, offset 4 and divisor 100 give 300.
                v = (heads[c].least + static_cast<std::int64_t>(word)) * heads[c].divisor;
                if (v > kMaxPacked || v < -kMaxPacked) {
                    u.ok = false;
                }
            }
        }
        // Rounds up to a whole byte, past the zero bits that fill the last one.
        u.at = (bit + 7) / 8;
    }
    // The payload has to end exactly here; bytes left over mean that it was not read as it was
    // written.
    if (!u.ok || u.at != payload.size()) {
        message = kDamaged;
        return false;
    }
    layout.pieces.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        LevelPiece& p = layout.pieces[i];
        // Column 0 holds places in types, so each is checked before it is used as an index.
        if (columns[0][i] < 0 || columns[0][i] >= static_cast<std::int64_t>(types.size())) {
            message = kDamaged;
            return false;
        }
        const Type& t = types[static_cast<std::size_t>(columns[0][i])];
        p.kind = t.kind;
        // The code does not carry this flag; it follows from the kind.
        p.barrier = piece_kind_is_barrier(p.kind);
        p.size = t.size;
        p.position = Vec3(columns[1][i] * 0.01, columns[2][i] * 0.01, columns[3][i] * 0.01);
        p.yaw = static_cast<float>(columns[4][i] * 0.1);
    }
    // The code carries no finish camera, so one is placed 12 up in y and 10 back in z from the
    // finish zone's position.
    layout.finish_camera = layout.finish.zone.position + Vec3(0.0f, 12.0f, -10.0f);

    // The same checks as a level file, through the level file reader itself, then the checks
    // a player would notice.
    LevelLayout checked;
    try {
        // The level number 1 serves just this round trip through text; it is set to 0 below, as
        // for a player's own layout.
        checked = parse_level_text(layout_file_text(layout, 1), "code");
    } catch (const LevelFileError& e) {
        message = std::string("The code's layout is not sound: ") + e.what();
        return false;
    }
    const std::vector<std::string> faults = check_layout(checked);
    if (!faults.empty()) {
        message = "The code's layout is not sound: " + faults.front();
        return false;
    }
    checked.level = 0;
    into = std::move(checked);
    message.clear();
    return true;
}

}  // namespace kb
