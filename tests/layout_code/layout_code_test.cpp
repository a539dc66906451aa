// Layouts as text codes: every shipped layout comes back from its code as it went in (to the
// centimetre), a full lot of 60 pieces fits in 300 characters, and every kind of bad code is
// refused with its own message and leaves the layout it was read into untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "layout_code/layout_code.h"
#include "levels/level_library.h"

namespace kb {
namespace {

void expect_near(const Vec3& a, const Vec3& b, const std::string& what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], b[i], 0.0051f) << what << "[" << i << "]";
    }
}

// What a code keeps of a layout matches: lot, start, bay and every piece in order.
void expect_same_layout(const LevelLayout& a, const LevelLayout& b) {
    EXPECT_EQ(a.title, b.title);
    expect_near(a.lot.position, b.lot.position, "lot.position");
    expect_near(a.lot.size, b.lot.size, "lot.size");
    EXPECT_NEAR(a.lot.yaw, b.lot.yaw, 0.051f);
    expect_near(a.start_position, b.start_position, "start.position");
    EXPECT_NEAR(a.start_rotation.y, b.start_rotation.y, 0.051f);
    expect_near(a.finish.zone.position, b.finish.zone.position, "finish.position");
    expect_near(a.finish.zone.size, b.finish.zone.size, "finish.size");
    EXPECT_NEAR(a.finish.zone.yaw, b.finish.zone.yaw, 0.051f);
    EXPECT_EQ(a.finish.entry, b.finish.entry);
    ASSERT_EQ(a.pieces.size(), b.pieces.size());
    for (std::size_t i = 0; i < a.pieces.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        EXPECT_EQ(a.pieces[i].kind, b.pieces[i].kind);
        EXPECT_EQ(a.pieces[i].barrier, b.pieces[i].barrier);
        expect_near(a.pieces[i].position, b.pieces[i].position, "position");
        expect_near(a.pieces[i].size, b.pieces[i].size, "size");
        EXPECT_NEAR(a.pieces[i].yaw, b.pieces[i].yaw, 0.051f);
    }
}

// A lot of the editor's largest kind, 60 pieces on its 0.5 m grid: rows of cones, walls,
// kerbs, barrels and parked cars of every body, some turned.
LevelLayout sixty_pieces() {
    LevelLayout l;
    l.title = "Sixty";
    l.lot = {{0, 0, 0}, {60, 0.9f, 80}, 0};
    l.start_position = {0, 0, -35};
    l.finish.zone = {{0, 0, 30}, {3.0f, 2, 5.6f}, 0};
    l.pieces.push_back({PieceKind::Wall, "", {0, 0, 33.0f}, {3.5f, 1, 0.5f}, 0, true});
    for (int i = 0; i < 20; ++i) {
        l.pieces.push_back(
            {PieceKind::Cone, "", {-5.0f, 0, -30.0f + 3.0f * i}, {0.4f, 0.7f, 0.4f}, 0, true});
        l.pieces.push_back(
            {PieceKind::Cone, "", {5.0f, 0, -30.0f + 3.0f * i}, {0.4f, 0.7f, 0.4f}, 0, true});
    }
    const Vec3 bodies[4] = {
        {1.75f, 1.05f, 4.0f}, {1.8f, 1.1f, 4.4f}, {1.85f, 1.15f, 4.6f}, {1.9f, 1.35f, 4.7f}};
    for (int i = 0; i < 8; ++i) {
        l.pieces.push_back({PieceKind::ParkedCar,
                            "",
                            {-20.0f + 5.0f * i, 0, 20.0f},
                            bodies[i % 4],
                            i % 2 == 0 ? 0.0f : 90.0f,
                            true});
    }
    for (int i = 0; i < 6; ++i) {
        l.pieces.push_back(
            {PieceKind::Barrel, "", {15.0f, 0, -10.0f + 2.5f * i}, {0.6f, 0.9f, 0.6f}, 0, true});
    }
    for (int i = 0; i < 3; ++i) {
        l.pieces.push_back(
            {PieceKind::Kerb, "", {-15.0f, 0, -20.0f + 10.0f * i}, {0.3f, 0.35f, 8}, 0, true});
    }
    for (int i = 0; i < 2; ++i) {
        l.pieces.push_back(
            {PieceKind::Wall, "", {20.0f, 0, -30.0f + 12.0f * i}, {0.3f, 1, 10}, 45.0f * i, true});
    }
    return l;
}

TEST(LayoutCode, EveryShippedLayoutAndAFullLotComeBackAsTheyWent) {
    for (int level = 1; level <= kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const LevelLayout layout = load_level_file(level_file_path(level), level);
        const LayoutCodeResult exported = export_layout_code(layout);
        ASSERT_TRUE(exported.ok) << exported.message;
        LevelLayout read;
        std::string message;
        ASSERT_TRUE(import_layout_code(exported.code, read, message)) << message;
        EXPECT_TRUE(message.empty());
        expect_same_layout(layout, read);
        EXPECT_EQ(read.level, 0);
        EXPECT_TRUE(read.route.empty()) << "a code carries no route: it is proven again";
        EXPECT_TRUE(read.pref_zones.empty()) << "a code never writes to the saved progress";
        EXPECT_EQ(read.par_s, 0.0f);
        // Hand-placed to the centimetre, the largest shipped layouts take a little more than a
        // lot on the editor's grid: still short enough to paste.
        EXPECT_LE(exported.code.size(), 400u) << layout.pieces.size() << " pieces";
    }
    const LevelLayout sixty = sixty_pieces();
    ASSERT_EQ(sixty.pieces.size(), 60u);
    const LayoutCodeResult exported = export_layout_code(sixty);
    ASSERT_TRUE(exported.ok) << exported.message;
    EXPECT_LE(exported.code.size(), 300u);
    // Sixty pieces scattered over the grid at random (a fixed seed): nothing for the
    // compression to find but the grid itself.
    LevelLayout scattered = sixty;
    unsigned seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    for (std::size_t i = 1; i < scattered.pieces.size(); ++i) {  // the bay's wall stays
        LevelPiece& p = scattered.pieces[i];
        // Off the lane from the start to the bay (x within 3 m of 0), where the checks want
        // clear ground.
        const float side = next(2) == 0 ? -1.0f : 1.0f;
        p.position = Vec3(side * (4.0f + 0.5f * next(48)), 0.0f, -25.0f + 0.5f * next(100));
        p.yaw = 15.0f * next(24);
    }
    const LayoutCodeResult scattered_code = export_layout_code(scattered);
    ASSERT_TRUE(scattered_code.ok) << scattered_code.message;
    EXPECT_LE(scattered_code.code.size(), 400u);
    LevelLayout scattered_read;
    std::string scattered_message;
    ASSERT_TRUE(import_layout_code(scattered_code.code, scattered_read, scattered_message))
        << scattered_message;
    expect_same_layout(scattered, scattered_read);
    LevelLayout read;
    std::string message;
    ASSERT_TRUE(import_layout_code(exported.code, read, message)) << message;
    expect_same_layout(sixty, read);
    // A code survives the spaces and line breaks a mail program puts in it.
    std::string broken = exported.code;
    broken.insert(40, "\n  ");
    broken.insert(0, " ");
    LevelLayout again;
    ASSERT_TRUE(import_layout_code(broken, again, message)) << message;
    expect_same_layout(sixty, again);
}

TEST(LayoutCode, BadCodesAreRefusedWithTheirReasonAndChangeNothing) {
    const std::string good = export_layout_code(sixty_pieces()).code;
    ASSERT_FALSE(good.empty());
    std::string damaged = good;
    damaged[good.size() / 2] = damaged[good.size() / 2] == 'A' ? 'B' : 'A';
    std::string other_format = good;
    other_format[0] = 'C';  // the first byte, the format, becomes 8 or more
    // A layout whose start stands inside a wall: a sound code of an unsound layout.
    LevelLayout unsound = sixty_pieces();
    unsound.pieces.push_back({PieceKind::Wall, "", {0, 0, -35}, {4, 1, 0.3f}, 0, true});
    const std::string unsound_code = export_layout_code(unsound).code;
    // A bay too small for the largest car, which the level file reader refuses.
    LevelLayout small_bay = sixty_pieces();
    small_bay.finish.zone.size.x = 2.0f;
    const std::string small_bay_code = export_layout_code(small_bay).code;

    struct Case {
        const char* name;
        std::string code;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "The code is empty"},
        {"only spaces", " \n\t ", "The code is empty"},
        {"too long", std::string(kMaxLayoutCodeLength + 1, 'A'), "The code is too long"},
        {"a stray character", good.substr(0, 10) + "*" + good.substr(11),
         "a character no code has: '*'"},
        {"a character outside text", good.substr(0, 10) + "\x01" + good.substr(11),
         "a character no code has."},
        {"cut short", good.substr(0, good.size() - 7), "The code is cut short"},
        {"cut to two characters", good.substr(0, 2), "The code is cut short"},
        {"run on", good + "AAAA", "runs on past its end"},
        {"damaged", damaged, "its checksum does not match"},
        {"another format", other_format, "which this version of the game cannot read"},
        {"an unsound layout", unsound_code,
         "not sound: start.position: the car starts touching a barrier"},
        {"a bay too small", small_bay_code, "not sound: code: finish.size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelLayout into = sixty_pieces();
        into.title = "untouched";
        std::string message;
        EXPECT_FALSE(import_layout_code(c.code, into, message));
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(into.title, "untouched");
        EXPECT_EQ(into.pieces.size(), 60u);
    }
}

TEST(LayoutCode, ATitleThatIsNotTextIsReadWithoutHarm) {
    LevelLayout odd = sixty_pieces();
    odd.title = "Bay \xff\xfe";  // not UTF-8, as only a crafted code would carry
    const LayoutCodeResult exported = export_layout_code(odd);
    ASSERT_TRUE(exported.ok) << exported.message;
    LevelLayout read;
    std::string message;
    ASSERT_TRUE(import_layout_code(exported.code, read, message)) << message;
    EXPECT_EQ(read.title, "Bay \xef\xbf\xbd\xef\xbf\xbd");  // each bad byte replaced
    EXPECT_EQ(read.pieces.size(), 60u);
}

TEST(LayoutCode, ALayoutTooLargeForACodeIsSaidSo) {
    LevelLayout big = sixty_pieces();
    big.pieces.resize(kMaxLayoutCodePieces + 1, big.pieces[1]);
    const LayoutCodeResult r = export_layout_code(big);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.code.empty());
    EXPECT_NE(r.message.find("a code holds at most 1000"), std::string::npos) << r.message;
    LevelLayout far = sixty_pieces();
    far.pieces[0].position.x = 3e7f;
    EXPECT_NE(export_layout_code(far).message.find("too far out"), std::string::npos);
}

}  // namespace
}  // namespace kb
