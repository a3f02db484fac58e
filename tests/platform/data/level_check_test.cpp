/*
 * Writes small asset folders to disk, breaks one thing at a time and checks that the level data
 * check passes or names the exact file and place in error. LevelCheckTest lays down the smallest
 * valid folder, and MapCheckTest adds a sprite and a Tiled tileset to it, leaving the map to each
 * test. Files stay in place between the steps of a test, so a later case sees what an earlier one
 * wrote unless it is written again. Cases that could block or abort run in a child process with a
 * time limit.
 */
#include "data_test_types.h"

#include "platform/log/log.h"
#include "platform/data/level_check.h"
#include "platform/data/level_check_stamp.h"
#include "platform/data/tiled_map_check.h"

#include <gtest/gtest.h>

#include "support/child_process.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <sys/stat.h>

namespace hk::test {
namespace {

// Exists only to be registered in the middle of a test, which changes the set of types without
// touching a file.
class Lantern : public Behaviour {};

class LevelCheckTest : public ::testing::Test {
protected:
    LevelCheckTest() {
        RegisterTestTypes(registry);
        dir.Write("scenes/scenes.json", R"({"scenes": ["scenes/a.json"]})");
        dir.Write("scenes/a.json", R"({"objects": [{"components": [{"type": "Knight", "_anim": "data/anim.json"}]}]})");
        dir.Write("data/anim.json", R"({"type": "SpriteAnimData", "_name": "Idle"})");
        // JSON that is no level data has to pass in this folder; GoodDataPasses fails if the check
        // starts to judge it.
        dir.Write("ui/layout.json", R"({"someOtherTool": true})");
    }

    // Each call reads the folder again, so a test can rewrite files and check once more. The
    // reason for a failure is left in error, with paths that begin with "assets/" whatever the
    // temporary folder is called.
    bool Check() { return CheckLevelData(dir.root(), error, registry); }

    TypeRegistry registry;
    AssetDir dir;
    std::string error;
    ScopedLogCapture quiet;
};

TEST_F(LevelCheckTest, GoodDataPasses) {
    EXPECT_TRUE(Check()) << error;
    EXPECT_TRUE(CheckLevelData(FixtureRoot(), error, registry)) << error;
}

TEST_F(LevelCheckTest, AStampRemembersValidDataUntilAnythingTheVerdictRestsOnChanges) {
    // A folder of its own, because a stamp written into the checked folder would itself count as
    // an added file.
    AssetDir cache;
    // Builds a new object for every question, so anything remembered has to come from the cache
    // folder and not from memory.
    auto stamp = [&] { return LevelCheckStamp(cache.root(), dir.root(), registry); };
    EXPECT_FALSE(stamp().Fresh()) << "nothing remembered yet";
    stamp().Record();
    EXPECT_TRUE(stamp().Fresh());

    // The cases run in order and build on each other: new.png is added with 1 byte, grows to 2 and
    // is then removed. The first one turns "anim" into "anix", which keeps the file's size, so
    // comparing sizes alone would miss it.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a scene's text, same size", [&] { dir.Write("scenes/a.json", R"({"objects": [{"components": [{"type": "Knight", "_anim": "data/anix.json"}]}]})"); }},
        {"a file added", [&] { dir.Write("sprites/new.png", "x"); }},
        {"a picture's size", [&] { dir.Write("sprites/new.png", "xy"); }},
        {"a file removed", [&] { std::filesystem::remove(dir.root() / "sprites/new.png"); }},
        {"a link's target", [&] { std::filesystem::create_symlink("../outside.json", dir.root() / "data/link.json"); }},
        {"the types registered", [&] { registry.Component<Lantern>("Lantern"); }},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_FALSE(stamp().Fresh()) << c.what;
        // Recording after each change makes the stamp fresh again, so the next case can only go
        // stale through its own change. Record does not judge the data; no check is run here.
        stamp().Record();
        EXPECT_TRUE(stamp().Fresh()) << c.what;
    }
    EXPECT_FALSE(LevelCheckStamp({}, dir.root(), registry).Fresh()) << "without a folder nothing is remembered";

    // A FIFO in the stamp's place, or a level file that is one, holds no start.
    std::filesystem::remove(cache.root() / "level-data");
    // Opening a FIFO to read blocks until something opens it to write, and nothing here does. The
    // question is therefore asked in a child under a time limit, and the expected answer is 0, not
    // fresh.
    ASSERT_EQ(::mkfifo((cache.root() / "level-data").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir.root() / "scenes/held.json").c_str(), 0644), 0);
    EXPECT_EQ(RunInChild([&] { return stamp().Fresh() ? 1 : 0; }, RunAs::Self, 5), 0) << "1: fresh, 99: held";
}

TEST_F(LevelCheckTest, UnreferencedBadTemplateFails) {
    // No scene names this template, so the fault is only found if the check goes through the
    // folder's files and not just through what the scenes refer to.
    dir.Write("templates/unused.json", R"({"objects": [{"components": [{"type": "Knight", "_maxHP": 1.5}]}]})");
    EXPECT_FALSE(Check());
    EXPECT_EQ(error, "assets/templates/unused.json: /objects/0/components/0/_maxHP: expected int, got 1.5");
}

TEST_F(LevelCheckTest, UnreferencedBadDataAssetFails) {
    dir.Write("data/other.json", R"({"type": "SpriteAnimData", "_loops": true})");
    EXPECT_FALSE(Check());
    EXPECT_EQ(error, "assets/data/other.json: /_loops: SpriteAnimData has no field _loops");
}

TEST_F(LevelCheckTest, SceneListEntriesMustExistInsideTheFolder) {
    dir.Write("scenes/scenes.json", R"({"scenes": ["scenes/a.json", "../b.json"]})");
    EXPECT_FALSE(Check());
    // Places in messages count from 0, so /scenes/1 is the second entry.
    EXPECT_EQ(error, "assets/scenes/scenes.json: /scenes/1: asset path \"../b.json\" leaves the asset folder");
}

TEST_F(LevelCheckTest, UnregisteredFieldTypeFails) {
    struct Unregistered {
        int x = 0;
    };
    // No data file uses this component. Registering a field whose type is unknown to the registry
    // is enough to fail the check.
    struct Holder : Behaviour {
        Unregistered _thing;
    };
    registry.Component<Holder>("Holder").Field("_thing", &Holder::_thing);
    EXPECT_FALSE(Check());
    // Searching backwards from position 0 can only match at the very start, so this compares the
    // prefix and leaves the rest of the message open.
    EXPECT_EQ(error.rfind("Holder._thing: record ", 0), 0u) << error;
}

// A Tiled map in the shape the level tool reads: one tileset file, a tile layer, an object layer.
class MapCheckTest : public LevelCheckTest {
protected:
    MapCheckTest() {
        // The base fixture's valid folder is already there. No map is written yet, so a test calls
        // WriteMap before it checks one.
        dir.Write("sprites/tile.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
        WriteTiles(R"({"x": 0, "y": 0, "width": 32, "height": 32})", R"({"x": 0, "y": 0, "width": 32, "height": 16})");
    }
    /// The tileset: a whole tile and a half-high one, with these collision shapes.
    void WriteTiles(const std::string& whole, const std::string& half, const std::string& halfSprite = "sprites/tile.svg#top50") {
        // The shapes are pasted in as raw JSON, so a case may pass none, two or a malformed one.
        // The map's firstgid is 1, so tile 0 here is cell value 1 and tile 1 is cell value 2,
        // while 0 is an empty cell.
        dir.Write("maps/terrain.tsj", R"({"tiles": [
            {"id": 0, "imageheight": 32, "properties": [{"name": "sprite", "value": "sprites/tile.svg"}],
             "objectgroup": {"objects": [)" + whole + R"(]}},
            {"id": 1, "imageheight": 16, "properties": [{"name": "sprite", "value": ")" + halfSprite + R"("}],
             "objectgroup": {"objects": [)" + half + R"(]}}]})");
    }
    void WriteMap(const std::string& data, const std::string& extra = "") {
        // The data is the text of a JSON list with 3 x 2 = 6 cells, row by row from the top. The
        // extra text lands inside the single object, right after its y, so it has to begin with a
        // comma.
        dir.Write("maps/level.tmj", R"({"orientation": "orthogonal", "width": 3, "height": 2, "tilewidth": 32,
            "tileheight": 32, "properties": [{"name": "originX", "value": -1}, {"name": "topY", "value": 2}],
            "tilesets": [{"firstgid": 1, "source": "terrain.tsj"}],
            "layers": [{"type": "tilelayer", "name": "Terrain", "width": 3, "height": 2, "data": )" + data + R"(},
                       {"type": "objectgroup", "objects": [{"x": 10, "y": 5)" + extra + R"(}]}]})");
    }
};

TEST_F(MapCheckTest, AGoodMapPassesAndEachFaultIsNamedWithItsPlace) {
    WriteMap("[0, 0, 0, 1, 2, 2147483649]");  // the last cell: tile 1 mirrored
    EXPECT_TRUE(Check()) << error;

    // The tileset covers the ids 1 and 2 only, so 3 belongs to none. 1073741825 is 2^30 + 1: tile
    // 1 with Tiled's vertical flip bit, unlike the 2^31 bit of the good map, which mirrors
    // horizontally. Place /data/5 is the sixth and last cell.
    const struct {
        const char* data;
        const char* extra;
        const char* error;
    } cases[] = {
        {"[0, 0, 0, 1, 2]", "", "assets/maps/level.tmj at /layers/0/data: a list of width x height cells (uncompressed) is required"},
        {"[0, 0, 0, 1, 2, 3]", "", "assets/maps/level.tmj at /layers/0/data/5: tile id 3 is in no tileset"},
        {"[0, 0, 0, 1, 2, 1073741825]", "", "assets/maps/level.tmj at /layers/0/data/5: only horizontal flips are drawn"},
        {"[0, 0, 0, 1, 2, -1]", "", "assets/maps/level.tmj at /layers/0/data/5: not a tile id"},
        {"[0, 0, 0, 1, 2, 1]", ", \"rotation\": 90", "assets/maps/level.tmj at /layers/1/objects/0/rotation: objects are not turned in our maps"},
    };
    for (const auto& c : cases) {
        WriteMap(c.data, c.extra);
        EXPECT_FALSE(Check()) << c.data;
        EXPECT_EQ(error, c.error);
    }
    // The map is put back in order, so what follows can only be blamed on the tileset. It still
    // uses cell value 2, which the new tileset lacks, yet the missing sprite is the fault that
    // gets named.
    WriteMap("[0, 0, 0, 1, 2, 1]");
    dir.Write("maps/terrain.tsj", R"({"tiles": [{"id": 0, "imageheight": 32, "properties": [{"name": "sprite", "value": "sprites/gone.svg"}],
        "objectgroup": {"objects": [{"x": 0, "y": 0, "width": 32, "height": 32}]}}]})");
    EXPECT_FALSE(Check());
    EXPECT_EQ(error, "assets/maps/terrain.tsj at /tiles/0/properties: the sprite sprites/gone.svg is not there");
    dir.Write("maps/terrain.tsj", "{");
    EXPECT_FALSE(Check());
    // Only the prefix is compared, as the rest describes the broken JSON.
    EXPECT_EQ(error.rfind("assets/maps/terrain.tsj: ", 0), 0u) << error;
    // The source is relative to the map's own folder: the first ".." reaches the asset folder and
    // the second leaves it.
    dir.Write("maps/level.tmj", R"({"orientation": "orthogonal", "width": 1, "height": 1, "tilewidth": 32,
        "tileheight": 32, "properties": [{"name": "originX", "value": 0}, {"name": "topY", "value": 1}],
        "tilesets": [{"firstgid": 1, "source": "../../outside.tsj"}], "layers": []})");
    EXPECT_FALSE(Check());
    EXPECT_EQ(error, "assets/maps/level.tmj at /tilesets/0/source: the tileset leaves the asset folder");
}

// Values of the wrong kind, numbers out of range, and files that are not what they seem: each
// is named with its file and place, and none aborts the check, holds it or reads out of the
// folder. Run in a child each, so a case that would abort or hang fails alone.
TEST_F(MapCheckTest, BadValuesAndStrangeFilesAreNamedNeverAbortingOrHanging) {
    const std::string good = R"({"orientation": "orthogonal", "width": 3, "height": 2, "tilewidth": 32,
        "tileheight": 32, "properties": [{"name": "originX", "value": -1}, {"name": "topY", "value": 2}],
        "tilesets": [{"firstgid": 1, "source": "terrain.tsj"}],
        "layers": [{"type": "tilelayer", "name": "Terrain", "width": 3, "height": 2, "data": [0, 0, 0, 1, 2, 1]},
                   {"type": "objectgroup", "objects": [{"x": 10, "y": 5}]}]})";
    const std::filesystem::path maps = dir.root() / "maps";
    // Starts from the good text every time, so faults never add up and a second call in one case
    // would undo the first. The text looked for must occur in the map, or std::string::replace
    // throws, and only its first occurrence changes. That is why the layer's width is matched
    // together with the "data" after it: the map's own width comes first.
    auto replace = [&](std::string from, std::string to) {
        std::string map = good;
        map.replace(map.find(from), from.size(), to);
        dir.Write("maps/level.tmj", map);
    };
    const std::string shape = R"(, "objectgroup": {"objects": [{"x": 0, "y": 0, "width": 32, "height": 32}]})";
    // Takes the id as JSON text and writes a tileset with this one tile. The cases using it also
    // empty the map's cells, so that a missing tile is not what gets reported.
    auto tile = [&](std::string first) {
        dir.Write("maps/terrain.tsj", R"({"tiles": [{"id": )" + first +
                                          R"(, "imageheight": 32, "properties": [{"name": "sprite", "value": "sprites/tile.svg"}])" +
                                          shape + "}]}");
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* error;
    };
    // The numbers sit at the edges of their types. 1e400 is beyond a double and fails as JSON,
    // while 1e300 parses and is refused as an origin. A tile id added to a firstgid of INT64_MAX
    // would overflow, and a width of 2^62 times the height of 2 is 2^63, one more than a signed
    // 64-bit integer holds.
    const Case cases[] = {
        {"an orientation that is a number", [&] { replace(R"("orthogonal")", "5"); }, "level.tmj at /orientation: "},
        {"infinite as a string", [&] { replace(R"("width": 3,)", R"("infinite": "no", "width": 3,)"); },
         "level.tmj at /infinite: "},
        {"a layer's width as a string", [&] { replace(R"("width": 3, "height": 2, "data")", R"("width": "3", "height": 2, "data")"); },
         "level.tmj at /layers/0: a tile layer must be as large as the map"},
        {"a layer's offset as a string", [&] { replace(R"("name": "Terrain",)", R"("name": "Terrain", "offsetx": "1",)"); },
         "level.tmj at /layers/0/offsetx: "},
        {"an object's x as a string", [&] { replace(R"("x": 10)", R"("x": "10")"); }, "level.tmj at /layers/1/objects/0: "},
        {"a number too large for a double", [&] { replace(R"("value": -1)", R"("value": 1e400)"); },
         "assets/maps/level.tmj: invalid JSON: "},
        {"an origin far out of any level", [&] { replace(R"("value": -1)", R"("value": 1e300)"); },
         "level.tmj at /properties: the number property originX"},
        {"firstgid at INT64_MAX", [&] { replace(R"("firstgid": 1)", R"("firstgid": 9223372036854775807)"); },
         "level.tmj at /tilesets/0/firstgid: "},
        {"a tile id at INT64_MAX", [&] { replace(R"(, 1, 2, 1])", R"(, 0, 0, 0])"); tile("9223372036854775807"); },
         "terrain.tsj at /tiles/0/id: "},
        {"a map 2^62 cells wide", [&] { replace(R"("width": 3, "height": 2, "tilewidth")", R"("width": 4611686018427387904, "height": 2, "tilewidth")"); },
         "level.tmj at /width: "},
        {"a FIFO as the tileset", [&] {
             // A read would wait for a writer that never comes, so the file's kind has to be found
             // out before it is read.
             std::filesystem::remove(maps / "terrain.tsj");
             ::mkfifo((maps / "terrain.tsj").c_str(), 0644);
             replace(R"(, 1, 2, 1])", R"(, 0, 0, 0])");
         },
         "assets/maps/terrain.tsj: cannot be read (it is not a regular file)"},
        {"a tileset linked to /dev/zero", [&] {
             std::filesystem::remove(maps / "terrain.tsj");
             // Reading this target would never reach an end. It is refused for where the link
             // leads, before its kind matters, hence a different message from the FIFO's.
             std::filesystem::create_symlink("/dev/zero", maps / "terrain.tsj");
             replace(R"(, 1, 2, 1])", R"(, 0, 0, 0])");
         },
         "level.tmj at /tilesets/0/source: the tileset leaves the asset folder"},
        {"a solid shape's rotation as a string", [&] {
             // Writes only the tileset and runs against the map the case before left behind, whose
             // cells are all empty; mind this when moving cases. A rotation that is not a number
             // counts as turned and is not ignored.
             WriteTiles(R"({"x": 0, "y": 0, "width": 32, "height": 32, "rotation": "none"})",
                        R"({"x": 0, "y": 0, "width": 32, "height": 16})");
         },
         "terrain.tsj at /tiles/0/objectgroup/objects/0: the solid shape must not be turned"},
        {"a sprite path out of the folder", [&] {
             replace(R"(, 1, 2, 1])", R"(, 0, 0, 0])");
             // Climbs far enough to reach the root of the file system, where this file normally
             // exists. The message must therefore be about the place, not about a missing sprite.
             dir.Write("maps/terrain.tsj", R"({"tiles": [{"id": 0, "imageheight": 32, "properties": [{"name": "sprite",
                 "value": "../../../../../../../../etc/passwd"}])" + shape + "}]}");
         },
         "terrain.tsj at /tiles/0/properties: the sprite ../../../../../../../../etc/passwd is not in the asset folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a FIFO or a link here. Writing to the FIFO would block and
        // writing through the link would miss the folder, whereas remove takes away the entry
        // itself and does not follow a link.
        std::filesystem::remove(maps / "terrain.tsj");
        WriteTiles(R"({"x": 0, "y": 0, "width": 32, "height": 32})", R"({"x": 0, "y": 0, "width": 32, "height": 16})");
        c.make();
        // The child has its own copy of error, so the text comes back through a file. A child that
        // dies early leaves the text of the case before, but then its result is not 0.
        const std::string errorFile = (dir.root() / "error.txt").string();
        const int result = RunInChild([&] {
            const bool ok = Check();
            std::ofstream(errorFile) << error;
            // Inverted on purpose: 0 means that the check ran to its end and refused the data,
            // which is what every case expects.
            return ok ? 1 : 0;
        }, RunAs::Self, 5);
        EXPECT_EQ(result, 0) << "1: passed, 99: aborted or hung";
        std::ifstream in(errorFile);
        const std::string got{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_NE(got.find(c.error), std::string::npos) << got;
    }
}

// A tile's solid shape is its one collision rectangle, as Tiled's collision editor draws it;
// a tileset without it, or with another shape, is named.
TEST_F(MapCheckTest, EachSolidTileHasItsShape) {
    WriteMap("[0, 0, 0, 1, 2, 2]");
    const char* whole = R"({"x": 0, "y": 0, "width": 32, "height": 32})";
    // Only the half tile varies, so every message points at /tiles/1. A valid shape is exactly one
    // upright rectangle, 32 wide, whose y plus height equals the picture's 16. The last case has 0
    // + 8 = 8 and so ends above the bottom.
    const struct {
        const char* half;
        const char* error;
    } cases[] = {
        {"", "at /tiles/1/objectgroup: a solid tile needs its solid shape: one rectangle drawn in Tiled's collision editor"},
        {R"({"x": 0, "y": 0, "width": 32, "height": 16}, {"x": 0, "y": 0, "width": 32, "height": 16})", "at /tiles/1/objectgroup: a solid tile needs its solid shape"},
        {R"({"x": 0, "y": 0, "width": 32, "height": 16, "ellipse": true})", "at /tiles/1/objectgroup/objects/0: the solid shape must be a rectangle"},
        {R"({"x": 0, "y": 0, "width": 32, "height": 16, "rotation": 45})", "at /tiles/1/objectgroup/objects/0: the solid shape must not be turned"},
        {R"({"x": 0, "y": 0, "width": 16, "height": 16})", "at /tiles/1/objectgroup/objects/0: the solid shape must be a cell wide (32), at most a cell high and stand on the picture's bottom (imageheight 16)"},
        // Floating above the cell's bottom: a picture Tiled now draws taller, as it rewrites imageheight on saving.
        {R"({"x": 0, "y": 0, "width": 32, "height": 8})", "at /tiles/1/objectgroup/objects/0: the solid shape must be a cell wide (32), at most a cell high and stand on the picture's bottom (imageheight 16)"},
    };
    for (const auto& c : cases) {
        WriteTiles(whole, c.half);
        EXPECT_FALSE(Check()) << c.half;
        EXPECT_NE(error.find(std::string("assets/maps/terrain.tsj ") + c.error), std::string::npos) << error;
    }
    // Without "#top50" both tiles draw the same sprite, one with a 32 high shape and one with 16.
    // Level data that stores only the sprite could not tell which shape is meant.
    WriteTiles(whole, R"({"x": 0, "y": 0, "width": 32, "height": 16})", "sprites/tile.svg");
    EXPECT_FALSE(Check());
    EXPECT_EQ(error, "assets/maps/terrain.tsj at /tiles/1/objectgroup: the level data knows a tile by its sprite, and "
                     "assets/maps/terrain.tsj at /tiles/0 draws sprites/tile.svg with another solid shape");
}

// The level data made from the map keeps its cells and merged boxes; a shape changed since (in
// Tiled or by hand) is named with the tile and the first cell where they part.
TEST_F(MapCheckTest, ShapesThatNoLongerMatchTheLevelDataAreNamed) {
    WriteMap("[0, 0, 0, 1, 2, 2]");
    // As the level tool writes it: the whole tile and two half ones beside it, in one box each.
    const auto level = [&](const std::string& boxes) {
        // One row of three cells, matching the map's lower row. The numbers in _cells count from 1
        // into _tiles, and -2 means the half tile as much as 2 does where shapes are concerned.
        dir.Write("scenes/level.json", R"({"objects": [{"name": "Stages", "transform": {"position": [10, 0, 0]}, "children": [
            {"name": "Stage 0 Terrain", "transform": {"position": [-1, 0, 0]},
             "components": [{"type": "TilemapRenderer", "_tiles": ["sprites/tile.svg", "sprites/tile.svg#top50"],
                             "_width": 3, "_height": 1, "_cells": [1, 2, -2]}],
             "children": [)" + boxes + "]}]}]}");
    };
    // An offset is the box's centre, measured from the layer. This box covers x 0 to 1 at full
    // height; the one beside it, 2 wide around x = 2, covers x 1 to 3 up to 0.5.
    const std::string wholeBox = R"({"components": [{"type": "BoxCollider", "_size": [1, 1], "_offset": [0.5, 0.5]}]})";
    level(wholeBox + R"(, {"components": [{"type": "BoxCollider", "_size": [2, 0.5], "_offset": [2, 0.25]}]})");
    EXPECT_TRUE(CheckTiledMaps(dir.root(), error)) << error;

    // Still a valid shape by itself, as 4 + 12 = 16 stands on the picture's bottom, but 12 / 32 =
    // 0.375 no longer agrees with the box. The first half cell lies at 10 - 1 + 1 = 10, adding up
    // the two objects' positions and the cell's index.
    WriteTiles(R"({"x": 0, "y": 0, "width": 32, "height": 32})", R"({"x": 0, "y": 4, "width": 32, "height": 12})");
    EXPECT_FALSE(CheckTiledMaps(dir.root(), error));
    EXPECT_EQ(error, "assets/maps/terrain.tsj at /tiles/1: its solid shape (0.375 of a cell high) is not the level data's: "
                     "in assets/scenes/level.json, object \"Stage 0 Terrain\" the cell at 10, 0 collides 0.5 high; make the "
                     "level data again (python3 tools/levels/make_levels.py) or mend the shape");

    WriteTiles(R"({"x": 0, "y": 0, "width": 32, "height": 32})", R"({"x": 0, "y": 0, "width": 32, "height": 16})");
    // A width of 3 around x = 2.5 reaches from 1 to 4, while the layer's cells end at 3.
    level(wholeBox + R"(, {"components": [{"type": "BoxCollider", "_size": [3, 0.5], "_offset": [2.5, 0.25]}]})");
    EXPECT_FALSE(CheckTiledMaps(dir.root(), error));
    EXPECT_EQ(error, "assets/scenes/level.json, object \"Stage 0 Terrain\": collides where it has no tiles; make the level "
                     "data again (python3 tools/levels/make_levels.py)");

    // Where level ground runs on into the next part, the box is a polygon reaching past the
    // layer's last cell, bevelled; within the cells it must still match them.
    const auto join = [](double x1) {
        // The polygon runs from x = 1 to 2 + x1, and its top edge drops from 0.5 to 0.47 over the
        // last 0.2.
        return R"(, {"components": [{"type": "PolygonCollider", "_offset": [2, 0.25], "_points": [[-1, -0.25], [)" +
               std::to_string(x1) + R"(, -0.25], [)" + std::to_string(x1) + R"(, 0.22], [)" + std::to_string(x1 - 0.2) +
               R"(, 0.25], [-1, 0.25]]}]})";
    };
    // Ends at 3.2 and starts its bevel at 3.0, just where the cells end, so inside them the ground
    // is 0.5 high throughout.
    level(wholeBox + join(1.2));
    EXPECT_TRUE(CheckTiledMaps(dir.root(), error)) << error;
    // Ends at 2.5, halfway through the last cell, so that cell is no longer covered as its tile's
    // shape says.
    level(wholeBox + join(0.5));
    EXPECT_FALSE(CheckTiledMaps(dir.root(), error));
    EXPECT_EQ(error.rfind("assets/maps/terrain.tsj at /tiles/1: its solid shape (0.5 of a cell high) is not the level data's", 0), 0u)
        << error;
}

// Its contents used to be read, and being no level data, passed.
TEST_F(LevelCheckTest, AJsonLinkOutOfTheFolderIsRefusedUnread) {
    const std::filesystem::path outside = dir.root().parent_path() / "outside.json";
    // Harmless JSON of the kind this folder lets through, like ui/layout.json, so the refusal can
    // only come from where the link leads.
    std::ofstream(outside) << "[]";
    std::filesystem::create_symlink(outside, dir.root() / "ui/linked.json");
    EXPECT_FALSE(Check());
    EXPECT_EQ(error, "assets/ui/linked.json: asset path \"ui/linked.json\" leaves the asset folder");
}

}  // namespace
}  // namespace hk::test
