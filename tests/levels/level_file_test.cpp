// Level layout files: the shipped levels load, and broken files are refused with the file
// and field named.
#include <gtest/gtest.h>

#include "levels/level_file.h"

namespace kb {
namespace {

// The tests below break this text by finding and replacing exact pieces of it, first match only,
// so a change in spacing or values here must be carried into their search strings. It leaves out
// the optional fields, such as place, par_s, entry and the start's rotation, so that their
// defaults can be checked.
const char* kGood = R"({
 "level": 3,
 "start": {"position": [0, 0, -20]},
 "lot": {"position": [0, 0, 0], "size": [40, 1, 60]},
 "finish": {"position": [0, 0, 14], "size": [3, 2, 5.5], "yaw": 90},
 "pieces": [
  {"kind": "cone", "name": "A", "position": [1, 0, 2], "size": [0.4, 0.7, 0.4]},
  {"kind": "tree", "name": "B", "position": [5, 0, 2], "size": [2, 4, 2], "yaw": 30}
 ],
 "pref_zones": [{"key": "Lock5", "position": [0, 0, 0], "size": [2, 2, 2]}],
 "check_last": [{"hide": "A", "show": "B"}],
 "route": [{"position": [0, 0, 0], "gear": "forward", "speed": 8},
           {"position": [0, 0, 14], "gear": "reverse", "speed": 4}]
})";

TEST(LevelFile, TheShippedLevelsLoad) {
    for (int level = 1; level <= 50; ++level) {
        // The number passed in is the level the caller expects; a file that states another one is
        // refused.
        LevelLayout layout = load_level_file(level_file_path(level), level);
        EXPECT_EQ(layout.level, level);
        EXPECT_GT(layout.finish.zone.size.x, 2.0f) << "a car must fit the bay";
        EXPECT_FALSE(layout.pieces.empty());
        EXPECT_FALSE(layout.route.empty()) << "level " << level << " has no autopilot route";
        EXPECT_GT(layout.par_s, 0.0f) << "level " << level << " has no par time";
    }
}

TEST(LevelFile, EachBlockOfTenLevelsIsSetInItsOwnPlace) {
    // The shipped files name their place, the same as their block's default.
    const Place blocks[] = {Place::CarPark, Place::CityStreet, Place::Garage, Place::Harbour,
                            Place::CityNight};
    for (int level = 1; level <= 50; level += 1) {
        // Integer division maps levels 1 to 10 to index 0, 11 to 20 to index 1, and so on up to 50
        // at index 4.
        EXPECT_EQ(load_level_file(level_file_path(level), level).place, blocks[(level - 1) / 10])
            << "level " << level;
        // Checked apart from the file, so that a shipped file naming its place cannot hide a wrong
        // default.
        EXPECT_EQ(default_place(level), blocks[(level - 1) / 10]) << "level " << level;
    }
    EXPECT_EQ(default_place(0), Place::CarPark) << "a player's own layout";
    // A file without the field gets its block's place; one with it, the place it names.
    const std::string good = kGood;
    EXPECT_EQ(parse_level_text(good, "level03.json", 3).place, Place::CarPark);
    std::string later = good;
    // The 10 is the length of the replaced text "level": 3, here and in the other replacements of
    // it.
    later.replace(later.find(R"("level": 3)"), 10, R"("level": 44)");
    // The expected level changes along with the text, or the file would be refused. Level 44 gives
    // (44 - 1) / 10 = 4, the last block.
    EXPECT_EQ(parse_level_text(later, "level44.json", 44).place, Place::CityNight);
    std::string named = good;
    named.replace(named.find(R"("level": 3)"), 10, R"("level": 3, "place": "harbour")");
    // Level 3 would get the car park by default, so the harbour can only have come from the field.
    EXPECT_EQ(parse_level_text(named, "level03.json", 3).place, Place::Harbour);
    // Each place must come back from its own name, so a place added to the enum without a matching
    // name and parse fails here. This relies on the values running from 0 without gaps.
    for (int i = 0; i < kPlaceCount; ++i) {
        const Place place = static_cast<Place>(i);
        EXPECT_EQ(parse_place(place_name(place)), place);
    }
    EXPECT_FALSE(parse_place("Garage").has_value()) << "names are exact";
}

TEST(LevelFile, ReadsEveryPartOfALayout) {
    LevelLayout l = parse_level_text(kGood, "level03.json", 3);
    EXPECT_EQ(l.start_position, Vec3(0, 0, -20));
    // The start gives no rotation in the text, which reads as no turn.
    EXPECT_EQ(l.start_rotation, Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(l.finish.zone.yaw, 90.0f);
    // The count is asserted before indexing, as reading past the end of the vector would be
    // undefined.
    ASSERT_EQ(l.pieces.size(), 2u);
    EXPECT_EQ(l.pieces[0].kind, PieceKind::Cone);
    // Neither piece says whether it is a barrier; that follows from the kind, a cone being one and
    // a tree not.
    EXPECT_TRUE(l.pieces[0].barrier);
    EXPECT_FALSE(l.pieces[1].barrier);
    EXPECT_EQ(l.pref_zones.at(0).key, "Lock5");
    EXPECT_EQ(l.check_last.at(0).show, "B");
    EXPECT_EQ(l.lot.size, Vec3(40, 1, 60));
    // With no entry given, the bay is entered from its end.
    EXPECT_EQ(l.finish.entry, BayEntry::End);
    ASSERT_EQ(l.route.size(), 2u);
    EXPECT_FALSE(l.route[0].reverse);
    EXPECT_TRUE(l.route[1].reverse);
    EXPECT_EQ(l.par_s, 0.0f) << "no par time given";
    // Both temporary strings hold the same text, so the position found in one is valid in the
    // other.
    EXPECT_FLOAT_EQ(
        parse_level_text(std::string(kGood).replace(std::string(kGood).find("\"level\": 3"), 10,
                                                    "\"level\": 3, \"par_s\": 41"),
                         "level03.json", 3)
            .par_s,
        41.0f);
    EXPECT_FLOAT_EQ(l.route[1].speed_kmh, 4.0f);
}

TEST(LevelFile, BrokenFilesAreRefusedNamingTheFileAndTheField) {
    struct Case {
        // Held as std::string and not const char*, because one replacement starts with a NUL byte,
        // at which a C string would end.
        std::string from, to;  // text replaced in the good layout
        std::string message;   // what the error must say
    };
    // Each case changes one thing, and the message is matched in part. In the wrap-round cases,
    // 4294967299 is 2^32 + 3 and -4294967293 is -2^32 + 3; cut to 32 bits both become 3, the very
    // level asked for, so the range has to be checked before the number is narrowed.
    const std::vector<Case> cases = {
        {R"("level": 3)", R"("level": 3, "sped": 1)", "sped: unknown field"},
        {R"("size": [3, 2, 5.5])", R"("size": [3, -2, 5.5])",
         "finish.size: every size must be greater than 0"},
        {R"("yaw": 90)", R"("yaw": "ninety")", "finish.yaw: must be a number"},
        {R"("yaw": 30)", R"("yaw": 1e999)", "not valid JSON: number overflow"},
        {R"("yaw": 30)", R"("yaw": 1e9)", "pieces[1].yaw: must be a finite number no larger"},
        {R"("kind": "cone")", R"("kind": "cow")", "pieces[0].kind: unknown kind \"cow\""},
        {R"("level": 3)", R"("level": 3, "place": "moon")",
         "place: unknown place \"moon\" (one of car_park, city_street, garage, harbour, "
         "city_night, none)"},
        {R"("level": 3)", R"("level": 3, "place": 2)", "place: must be a text"},
        {R"("position": [1, 0, 2])", R"("position": [1, 0])",
         "pieces[0].position: must be a list of three"},
        {R"("name": "B")", R"("name": "A")", "pieces[1].name: \"A\" is used by another piece"},
        {R"("show": "B")", R"("show": "C")", "check_last[0].show: no piece is named \"C\""},
        {R"( "lot": {"position": [0, 0, 0], "size": [40, 1, 60]},)", "", "lot: missing"},
        {R"("yaw": 90})", R"("yaw": 90, "entry": "top"})",
         "finish.entry: must be \"end\", \"left\" or \"right\""},
        {R"("size": [3, 2, 5.5])", R"("size": [2, 2, 5.5])",
         "finish.size: the bay must be at least 2.2 m wide and 5.2 m long"},
        {R"("gear": "reverse")", R"("gear": "back")",
         "route[1].gear: must be \"forward\" or \"reverse\""},
        {R"("speed": 8)", R"("speed": 0)", "route[0].speed: must be more than 0"},
        {R"("speed": 8)", R"("speed": 90)", "route[0].speed: must be more than 0 and at most 20"},
        {R"("speed": 8})", R"("speed": 8, "wait": 1})", "route[0].wait: unknown field"},
        {R"("level": 3)", R"("level": 3, "par_s": 0)", "par_s: must be more than 0"},
        {R"("level": 3)", R"("level": 3, "par_s": "soon")", "par_s: must be a number"},
        {R"("level": 3)", R"("level": 4)", "level: is 4 but the file is level 3's"},
        {R"("start": {"position": [0, 0, -20]},)", "", "start: missing"},
        {R"("key": "Lock5")", R"("key": 5)", "pref_zones[0].key: must be a text"},
        {R"("pieces": [)", R"("pieces": {)", "not valid JSON"},
        // Numbers that would wrap round to a level the file is not.
        {R"("level": 3)", R"("level": 4294967299)", "level: is too large a number"},
        {R"("level": 3)", R"("level": -4294967293)", "level: is too large a number"},
        {R"("level": 3)", R"("level": 18446744073709551615)", "level: is too large a number"},
        // A NUL byte would end the file early, dropping the broken rest unseen.
        {R"("pieces": [)", std::string("\0", 1) + R"("pieces": {)", "NUL byte at offset"},
    };
    for (const Case& c : cases) {
        std::string text = kGood;
        const std::size_t at = text.find(c.from);
        // A search text no longer found in the good layout stops the test and is named, as
        // otherwise the replace below would throw with no hint of which case is stale.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        try {
            parse_level_text(text, "level03.json", 3);
            // Reached only when the broken text was parsed without an error. An exception of
            // another type is not caught here and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.to;
        } catch (const LevelFileError& e) {
            const std::string what = e.what();
            // rfind from position 0 can match only at the very start, so the message must open
            // with the file's name.
            EXPECT_EQ(what.rfind("level03.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
    // A file that cannot be opened gives the same error type as a broken one, so callers need to
    // catch only one.
    EXPECT_THROW(load_level_file("/nonexistent/level09.json", 9), LevelFileError);
    // After a NUL the reader saw a whole, good layout and would have ignored the rest.
    EXPECT_THROW(parse_level_text(std::string(kGood) + std::string("\0", 1) + R"({"level": 9)",
                                  "level03.json", 3),
                 LevelFileError);
}

TEST(LevelFile, APlayersOwnLayoutNamesAnIdInPlaceOfALevelNumber) {
    std::string own = kGood;
    own.replace(own.find(R"("level": 3)"), 10, R"("id": "my-lot_2")");
    // No expected level is passed, since a player's layout has none.
    const LevelLayout layout = parse_level_text(own, "my-lot_2.json");
    EXPECT_EQ(layout.id, "my-lot_2");
    // Level 0 marks a layout that has an id and no number; default_place(0) gives such a layout
    // its place.
    EXPECT_EQ(layout.level, 0);

    struct Case {
        std::string field;    // replaces "level": 3
        int expected_level;   // what the caller asks for
        std::string message;  // what the error must say
    };
    // The id accepted above shows that small letters, digits, a dash and an underscore pass. Here
    // a capital letter, a path such as ../save, an empty id and one of 41 letters, one over the
    // limit, all get the same message.
    const Case cases[] = {
        {R"("id": "a", "level": 3)", 0, "id: a file holds a level number or an id, not both"},
        {R"("title": "x")", 0, "level: missing (or an id"},
        {R"("id": "")", 0, "id: must be 1 to 40"},
        {R"("id": "Upper")", 0, "id: must be 1 to 40"},
        {R"("id": "../save")", 0, "id: must be 1 to 40"},
        {"\"id\": \"" + std::string(41, 'a') + "\"", 0, "id: must be 1 to 40"},
        {R"("id": 7)", 0, "id: must be a text"},
        // A shipped level's place holds a numbered level, never a player's layout.
        {R"("id": "mine")", 3, "level: missing: the file is level 3's"},
    };
    // Every case replaces the same text, the level field, so the id or title stands where the
    // number was.
    for (const Case& c : cases) {
        std::string text = kGood;
        text.replace(text.find(R"("level": 3)"), 10, c.field);
        try {
            parse_level_text(text, "own.json", c.expected_level);
            // The replaced field tells which case got through.
            ADD_FAILURE() << "accepted: " << c.field;
        } catch (const LevelFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace kb
