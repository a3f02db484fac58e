/*
 * Checks that JSON level files become the right engine objects, and that bad ones are refused with
 * an exact message. The first group loads scenes/level1.json through an AssetLibrary into an
 * Engine, then reads fields, references, shared assets and a dumped copy back from the live
 * components. The second group writes small broken files into an asset folder made for each test
 * and compares the whole error text, which names the file and the path inside it. The last group
 * covers links, unparsable JSON and deep nesting. Types have to be registered before a file that
 * names them is loaded or checked.
 */
#include "data_test_types.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/data/asset_library.h"
#include "platform/data/level_check.h"
#include "platform/data/object_dump.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hk::test {
namespace {

// Returns a non-owning pointer to the first object with this name, or null if there is none.
// Objects being destroyed are skipped, but inactive ones are found, which the Sword checks rely
// on. When two objects share a name the first in engine order wins.
GameObject* FindObject(Engine& engine, const std::string& name) {
    for (const auto& o : engine.objects())
        if (o->name() == name && !o->isDestroying()) return o.get();
    return nullptr;
}

// Gives each test its own registry, library and engine, so a test can change a loaded asset
// without another test seeing it. The scene is not loaded by the constructor: a test calls
// LoadLevel1 first, and hero and knight stay null until then.
class LevelFileTest : public ::testing::Test {
protected:
    LevelFileTest() : assets(FixtureRoot(), registry) {
        RegisterTestTypes(registry);
        // Stands in for real sprite loading: the first line of the file becomes the contents. The
        // count goes up on every run of the resolver, so a test can tell a cached sprite from one
        // that was loaded again. Capturing this is fine because assets is a member of the same
        // fixture.
        assets.SetResolver<FakeSprite>("sprite", [this](const std::filesystem::path& file, std::string&) {
            ++spriteLoads;
            std::ifstream in(file);
            auto s = std::make_shared<FakeSprite>();
            std::getline(in, s->contents);
            return s;
        });
        // The journal is reached through a function and is not a fixture member, so steps recorded
        // by an earlier test have to be dropped here.
        StepJournal().clear();
    }

    // Returns void because the ASSERT macros need that, so the results are left in hero and knight
    // instead of being returned.
    void LoadLevel1() {
        std::string error;
        ASSERT_TRUE(assets.InstantiateScene("scenes/level1.json", engine, 0, error)) << error;
        hero = FindObject(engine, "Hero");
        ASSERT_NE(hero, nullptr);
        knight = hero->GetComponent<Knight>();
        ASSERT_NE(knight, nullptr);
    }

    // Member order matters: assets is constructed with registry, so registry must be declared
    // first. Destruction runs the other way, so the engine and its objects go before the library
    // and the registry.
    TypeRegistry registry;
    AssetLibrary assets;
    Engine engine;
    int spriteLoads = 0;
    // Both pointers are borrowed from the engine, and stay valid only while the engine keeps the
    // object.
    GameObject* hero = nullptr;
    Knight* knight = nullptr;
};

TEST_F(LevelFileTest, SceneSetsEveryKindOfField) {
    LoadLevel1();
    EXPECT_EQ(knight->maxHP(), 30);
    EXPECT_FLOAT_EQ(knight->swordTorque(), 7.5f);
    EXPECT_TRUE(knight->flag());
    EXPECT_EQ(knight->title(), "勇者 knight");
    EXPECT_EQ(knight->aim(), Vec2(0.5f, -1));
    EXPECT_EQ(knight->offset(), Vec3(1, 2, 3));
    // The alpha byte 128 becomes 128 / 255.0f, about 0.502; integer division would give 0. The
    // extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    EXPECT_EQ(knight->tint(), (Color{0, 1, 0, 128 / 255.0f}));
    EXPECT_EQ(knight->mode(), Mode::SequenceOnce);
    EXPECT_EQ(knight->stages(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(knight->frames(), (std::vector<FrameData>{{2, 0.5f}, {4, 0}}));
    EXPECT_EQ(knight->single(), (FrameData{0, 1.25f})) << "a record field absent from the file keeps its default";
    ASSERT_EQ(knight->sprite().path(), "sprites/knight.sprite");
    // Path and loaded object are checked apart: the reference must both remember its path and hold
    // a sprite before the next line dereferences it.
    ASSERT_TRUE(knight->sprite());
    EXPECT_EQ(knight->sprite()->contents, "knight pixels");
    EXPECT_EQ(knight->prefab().path(), "templates/coin.json");
    ASSERT_EQ(knight->drops().size(), 1u);
    EXPECT_EQ(knight->drops()[0]._prefab, knight->prefab());
    EXPECT_FLOAT_EQ(knight->drops()[0]._probability, 0.5f);
}

TEST_F(LevelFileTest, SceneSetsObjectsReferencesAndDefaults) {
    LoadLevel1();
    GameObject* sword = FindObject(engine, "Sword");
    GameObject* buddy = FindObject(engine, "Buddy");
    // Stops the test here if either object is missing, since both are dereferenced below.
    ASSERT_TRUE(sword && buddy);

    EXPECT_EQ(hero->layer(), 3);
    EXPECT_EQ(hero->transform().localPosition(), Vec3(1, 2, 0));
    EXPECT_NEAR(hero->transform().localEulerAngles().z, 90, 1e-3);
    EXPECT_EQ(hero->transform().localScale(), Vec3(2, 2, 1));
    EXPECT_EQ(sword->transform().parent(), &hero->transform());
    EXPECT_FALSE(sword->activeSelf());

    EXPECT_EQ(knight->model(), sword);
    auto* captain = buddy->GetComponent<Captain>();
    ASSERT_NE(captain, nullptr);
    EXPECT_EQ(knight->buddy(), captain) << "a component reference finds a subclass";
    ASSERT_EQ(knight->triggers().size(), 3u);
    EXPECT_EQ(knight->triggers()[0].get(), sword);
    EXPECT_EQ(knight->triggers()[1].get(), buddy);
    // A null entry keeps its place in the list, which is why the size above is 3 and not 2.
    EXPECT_EQ(knight->triggers()[2].get(), nullptr);
    EXPECT_EQ(knight->modelAtCreate(), sword) << "fields are set before the at-creation step";

    EXPECT_EQ(captain->rank(), 3);
    EXPECT_EQ(captain->maxHP(), 99) << "fields registered on the base class load on the subclass";
    EXPECT_EQ(captain->title(), "knight") << "absent fields keep the class default";
    EXPECT_FLOAT_EQ(captain->swordTorque(), 5);
    EXPECT_EQ(captain->tint(), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(captain->enabled());
    EXPECT_TRUE(captain->isCreated()) << "a disabled behaviour still gets its at-creation step";
}

TEST_F(LevelFileTest, DataAssetsAreLoadedOnceAndShared) {
    LoadLevel1();
    std::string error;
    // The scene load has already brought this asset in through the knight's field, so this call
    // must hand back that same instance; the pointer comparison below would fail on a second copy.
    const AssetRef<AnimData> idle = assets.Load<AnimData>("data/idle.json", error);
    ASSERT_TRUE(idle) << error;
    EXPECT_EQ(knight->anim().get(), idle.get());
    // Works out the expected id by running ComputeId on a probe with the same name, so the test
    // does not depend on a particular hash value.
    EXPECT_EQ(idle->_id, [] {
        AnimData probe;
        probe._name = "Idle";
        probe.ComputeId();
        return probe._id;
    }()) << "the after-load hook computes stored hashes";
    ASSERT_TRUE(idle->_exitData);
    EXPECT_FLOAT_EQ(idle->_exitData->_timePerFrame, 0.1f);
    // Following _exitData twice leads from idle to the other asset and back to idle, so a cycle
    // between files must end in the same two objects, not in fresh copies.
    EXPECT_EQ(idle->_exitData->_exitData.get(), idle.get()) << "assets that name each other share instances";
    ASSERT_EQ(idle->_frames.size(), 2u);
    EXPECT_EQ(idle->_frames[0].get(), knight->sprite().get());
    // The knight and the animation's first frame both use this sprite, yet the resolver ran once
    // for the whole level.
    EXPECT_EQ(spriteLoads, 1);

    idle->_timePerFrame = 3;  // run-time changes persist while loaded
    // The path is spelled with an extra "./" to show that both spellings reach one cached asset. A
    // fresh load would bring back the value from the file instead of the 3 set above.
    EXPECT_FLOAT_EQ(assets.Load<AnimData>("data/./idle.json", error)->_timePerFrame, 3);
}

TEST_F(LevelFileTest, DumpLoadsBackToTheSameValues) {
    LoadLevel1();
    const std::string first = DumpObject(*hero, registry);

    std::string error;
    // The copy goes into the same engine as the original, so there are now two objects with the
    // hero's name. That is why the copy is reached through roots and not through FindObject.
    const auto roots = assets.InstantiateText(first, "dump", engine, nullptr, error);
    ASSERT_EQ(roots.size(), 1u) << error;
    const auto* copy = roots[0]->GetComponent<Knight>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->maxHP(), 30);
    EXPECT_EQ(copy->title(), knight->title());
    EXPECT_EQ(copy->tint(), knight->tint());
    EXPECT_EQ(copy->mode(), Mode::SequenceOnce);
    EXPECT_EQ(copy->frames(), knight->frames());
    EXPECT_EQ(copy->anim().get(), knight->anim().get());
    EXPECT_EQ(copy->prefab(), knight->prefab());
    ASSERT_NE(copy->model(), nullptr);
    // Sword is a child of Hero and so is part of the dump. The copy's model must hang under the
    // new root; a reference leaking to the original sword would show hero's transform here.
    EXPECT_EQ(copy->model()->transform().parent(), &roots[0]->transform()) << "references inside the dump stay inside";
    EXPECT_EQ(copy->buddy(), nullptr) << "references out of the dumped tree are written as null";
    EXPECT_NEAR(roots[0]->transform().localEulerAngles().z, 90, 1e-3);

    // Dumping the copy must give the same text again. The lost buddy reference does not break
    // this, because the first dump already wrote it as null.
    EXPECT_EQ(DumpObject(*roots[0], registry), first);
}

// One broken scene and the message it must produce. The text members are plain pointers, so the
// strings behind them must live as long as the tests; literals and the namespace-level constants
// below do.
struct BadCase {
    const char* name;
    const char* scene;                 // written to scenes/bad.json
    // Path relative to the asset folder, then the file's text. Cases that need a template or data
    // asset supply it here.
    std::vector<std::pair<const char*, const char*>> extra;  // more files
    const char* error;                 // the whole message
};

class BadLevelData : public ::testing::TestWithParam<BadCase> {};

// Ends in a slash so that a field name can be appended directly.
constexpr const char* kKnightAt = "assets/scenes/bad.json: /objects/0/components/0/";

// Builds a new folder, registry and library for each case, so files written by one case cannot
// affect another.
TEST_P(BadLevelData, NamesTheFileAndPath) {
    const BadCase& c = GetParam();
    TypeRegistry registry;
    RegisterTestTypes(registry);
    AssetDir dir;
    dir.Write("scenes/bad.json", c.scene);
    dir.Write("sprites/ok.sprite", "x");
    for (const auto& [path, text] : c.extra) dir.Write(path, text);
    // Placed beside the asset folder, not in it, so that "../secret.sprite" names a file that
    // exists. The case then has to fail for leaving the folder, not for a missing file. The
    // temporary stream closes at the end of this statement, so the text is on disk before the
    // check.
    std::ofstream(dir.root().parent_path() / "secret.sprite") << "outside";

    // No sprite resolver is set here, unlike in LevelFileTest, so bad sprite paths must be
    // reported without one.
    AssetLibrary assets(dir.root(), registry);
    std::string error;
    ScopedLogCapture quiet;
    EXPECT_FALSE(assets.CheckLevelFile("scenes/bad.json", error));
    EXPECT_EQ(error, c.error);
}

// Wraps field text in a scene with one object, id 1, holding one Knight, so errors appear under
// /objects/0/components/0/. The text follows a comma and must hold at least one member: passing
// "_model": 7 gives {"type": "Knight", "_model": 7}.
std::string Knight1(const std::string& fields) {
    return R"({"objects": [{"id": 1, "components": [{"type": "Knight", )" + fields + "}]}]}";
}

// These strings are defined above the test cases because the cases take their c_str() pointers,
// and objects in one source file are initialised in order of definition.
const std::string kWrongType = Knight1(R"("_maxHP": "ten")");
const std::string kUnknownField = Knight1(R"("_maxHp": 3)");
// The scene holds only id 1, so 7 points at nothing.
const std::string kDangling = Knight1(R"("_model": 7)");
// Written out in full because it needs a second object: id 2 exists but has no components, which
// must give a different message from an id that is not there.
const std::string kWrongTarget =
    R"({"objects": [{"id": 1, "components": [{"type": "Knight", "_buddy": 2}]}, {"id": 2}]})";
const std::string kEscape = Knight1(R"("_sprite": "../secret.sprite")");
const std::string kAbsolute = Knight1(R"("_sprite": "/etc/hostname")");
const std::string kMissing = Knight1(R"("_sprite": "sprites/none.sprite")");
const std::string kEnum = Knight1(R"("_mode": "Attak")");
const std::string kVector = Knight1(R"("_offset": [1, 2])");
// The first record is valid, so the error must carry index 1 and show that list positions are
// tracked.
const std::string kRecordField = Knight1(R"("_frames": [{"_frameIndex": 1}, {"_frameIdx": 2}])");
// Above 2147483647, the largest 32-bit int, so it must be refused and not wrapped.
const std::string kOutOfRange = Knight1(R"("_maxHP": 3000000000)");
// The file named here is written by each case through its extra list, so two cases share this
// scene and get different errors from different template text.
const std::string kBadTemplate = Knight1(R"("_prefab": "templates/t.json")");
const std::string kBadData = Knight1(R"("_anim": "data/a.json")");
// Fits a double, so the JSON parses, but exceeds the largest float, about 3.4e38. The range check
// on the field has to catch it.
const std::string kFloatOverflow = Knight1(R"("_swordTorque": 1e39)");
// Just past the negative float limit of about -3.4e38, and in the second component, so each
// element needs checking and not only the first.
const std::string kVectorOverflow = Knight1(R"("_aim": [0, -3.5e38])");

// The message is compared whole, so a change of wording in the loader means a change here. Errors
// in a template or data asset carry both places: the field in the scene that names the file, then
// the file and the path inside it. DuplicateId shows that the number 4 and the string "4" count as
// the same id. The lambda at the end turns each name into a test name, so names must be unique and
// contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLevelData,
    ::testing::Values(
        BadCase{"WrongType", kWrongType.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_maxHP: expected int, got \"ten\""},
        BadCase{"UnknownField", kUnknownField.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_maxHp: Knight has no field _maxHp"},
        BadCase{"UnknownComponent", R"({"objects": [{"components": [{"type": "Knigth"}]}]})", {},
                "assets/scenes/bad.json: /objects/0/components/0/type: unknown component type \"Knigth\""},
        BadCase{"DanglingReference", kDangling.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_model: no object with id 7 in this file"},
        BadCase{"ReferenceToWrongComponent", kWrongTarget.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_buddy: object 2 has no Knight component"},
        BadCase{"DuplicateId", R"({"objects": [{"id": 4}, {"children": [{"id": "4"}]}]})", {},
                "assets/scenes/bad.json: /objects/1/children/0/id: duplicate id \"4\" (also at /objects/0)"},
        BadCase{"PathLeavesAssetFolder", kEscape.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_sprite: asset path \"../secret.sprite\" leaves "
                "the asset folder"},
        BadCase{"AbsolutePath", kAbsolute.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_sprite: asset path \"/etc/hostname\" must be "
                "relative to the asset folder"},
        BadCase{"AssetNotFound", kMissing.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_sprite: asset \"sprites/none.sprite\" not found"},
        BadCase{"UnknownEnumMember", kEnum.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_mode: Mode has no member \"Attak\""},
        BadCase{"ShortVector", kVector.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_offset: expected [x, y, z], got [1,2]"},
        BadCase{"UnknownRecordField", kRecordField.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_frames/1/_frameIdx: SpriteFrameData has no field "
                "_frameIdx"},
        BadCase{"FloatOverflow", kFloatOverflow.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_swordTorque: expected float, got 1e+39"},
        BadCase{"VectorOverflow", kVectorOverflow.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_aim: expected [x, y], got [0,-3.5e+38]"},
        BadCase{"PositionOverflow", R"({"objects": [{"transform": {"position": [0, 1e300, 0]}}]})", {},
                "assets/scenes/bad.json: /objects/0/transform/position: expected [x, y, z], got [0,1e+300,0]"},
        BadCase{"IntOutOfRange", kOutOfRange.c_str(), {},
                "assets/scenes/bad.json: /objects/0/components/0/_maxHP: 3000000000 does not fit an int"},
        BadCase{"UnknownObjectKey", R"({"objects": [{"nmae": "x"}]})", {},
                "assets/scenes/bad.json: /objects/0/nmae: unknown key"},
        BadCase{"BadTemplate", kBadTemplate.c_str(),
                {{"templates/t.json", R"({"objects": [{"components": [{"type": "Knight", "_flag": 1}]}]})"}},
                "assets/scenes/bad.json: /objects/0/components/0/_prefab: assets/templates/t.json: "
                "/objects/0/components/0/_flag: expected bool, got 1"},
        BadCase{"TemplateWithTwoRoots", kBadTemplate.c_str(), {{"templates/t.json", R"({"objects": [{}, {}]})"}},
                "assets/scenes/bad.json: /objects/0/components/0/_prefab: assets/templates/t.json: /objects: a "
                "template has exactly one root object, not 2"},
        BadCase{"BadDataAsset", kBadData.c_str(),
                {{"data/a.json", R"({"type": "SpriteAnimData", "_frameData": [{"_timeOverride": "slow"}]})"}},
                "assets/scenes/bad.json: /objects/0/components/0/_anim: assets/data/a.json: "
                "/_frameData/0/_timeOverride: expected float, got \"slow\""},
        BadCase{"DataAssetOfOtherType", kBadData.c_str(), {{"data/a.json", R"({"type": "DropTable.DropData"})"}},
                "assets/scenes/bad.json: /objects/0/components/0/_anim: assets/data/a.json: /type: expected "
                "\"SpriteAnimData\", got \"DropTable.DropData\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The path has no ".." and looks as if it stays inside the folder; only following the link shows
// that it ends outside. Comparing path text alone would let it through.
TEST(LevelFileSafety, LinkOutOfTheAssetFolderIsRefused) {
    TypeRegistry registry;
    RegisterTestTypes(registry);
    AssetDir dir;
    std::ofstream(dir.root().parent_path() / "secret.sprite") << "outside";
    // The link needs its directory to exist, and nothing has been written under sprites yet.
    std::filesystem::create_directories(dir.root() / "sprites");
    std::filesystem::create_symlink(dir.root().parent_path() / "secret.sprite", dir.root() / "sprites/link.sprite");
    dir.Write("scenes/bad.json", Knight1(R"("_sprite": "sprites/link.sprite")"));

    AssetLibrary assets(dir.root(), registry);
    std::string error;
    ScopedLogCapture quiet;
    EXPECT_FALSE(assets.CheckLevelFile("scenes/bad.json", error));
    EXPECT_EQ(error, std::string(kKnightAt) + "_sprite: asset path \"sprites/link.sprite\" leaves the asset folder");
}

// No types are registered, because parsing fails before a component type could be looked up.
TEST(LevelFileSafety, InvalidJsonNamesTheFile) {
    TypeRegistry registry;
    AssetDir dir;
    dir.Write("scenes/bad.json", R"({"objects": [)");
    AssetLibrary assets(dir.root(), registry);
    std::string error;
    EXPECT_FALSE(assets.CheckLevelFile("scenes/bad.json", error));
    // rfind with position 0 can only match at the start, so this tests for a prefix. The rest of
    // the message is the JSON library's own wording and is left open.
    EXPECT_EQ(error.rfind("assets/scenes/bad.json: invalid JSON: ", 0), 0u) << error;
}

// Numbers a double cannot hold make the JSON library throw its own kind of error.
TEST(LevelFileSafety, NumberTooLargeForADoubleNamesTheFile) {
    // The largest double is about 1.8e308. The third entry is 400 nines with no exponent, so it
    // covers a plain run of digits as well as the exponent form.
    const std::string huge[] = {"1e400", "-1e400", std::string(400, '9')};
    for (const std::string& number : huge) {
        // Shows which number failed, cut to ten characters so that the 400 digits do not fill the
        // output.
        SCOPED_TRACE(number.substr(0, 10));
        TypeRegistry registry;
        RegisterTestTypes(registry);
        AssetDir dir;
        dir.Write("scenes/bad.json", Knight1(R"("_swordTorque": )" + number));
        dir.Write("data/a.json", R"({"type": "SpriteAnimData", "_frameData": [{"_timeOverride": )" + number + "}]}");
        // The same number goes into a scene, a data asset and the scene list, since each is read
        // through a different call below. The key x does not matter: parsing stops at its value.
        dir.Write("scenes/scenes.json", R"({"scenes": ["scenes/bad.json"], "x": )" + number + "}");
        AssetLibrary assets(dir.root(), registry);
        std::string error;
        ScopedLogCapture quiet;
        EXPECT_FALSE(assets.CheckLevelFile("scenes/bad.json", error));
        EXPECT_EQ(error.rfind("assets/scenes/bad.json: invalid JSON: ", 0), 0u) << error;
        EXPECT_FALSE(assets.CheckDataFile("data/a.json", error));
        EXPECT_EQ(error.rfind("assets/data/a.json: invalid JSON: ", 0), 0u) << error;
        // All three files are broken at this point, and the one reported must be the scene list.
        EXPECT_FALSE(CheckLevelData(dir.root(), error, registry));
        EXPECT_EQ(error.rfind("assets/scenes/scenes.json: invalid JSON: ", 0), 0u) << error;
    }
}

// Builds depth objects inside each other with innermost at the bottom; depth 1 with "{}" gives
// {"objects": [{"children": [{}]}]}. Each step adds two JSON levels, an object and an array, on
// top of the two opened at the start.
std::string Nested(int depth, const std::string& innermost) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"children": [)";
    text += innermost;
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

TEST(LevelFileSafety, NestingIsLimitedAndDeepPathsStayExact) {
    TypeRegistry registry;
    RegisterTestTypes(registry);
    AssetDir dir;
    ScopedLogCapture quiet;
    std::string error;
    {
        // Each object used to keep its whole path: this depth cost gigabytes.
        dir.Write("scenes/deep.json", Nested(20000, "{}"));
        AssetLibrary assets(dir.root(), registry);
        EXPECT_FALSE(assets.CheckLevelFile("scenes/deep.json", error));
        // The opening text is 13 characters and 2 levels, and each step adds 14 characters and 2
        // levels. After 127 steps that is 256 levels and 13 + 127 * 14 = 1791 characters, so the
        // next brace, at column 1792, is the first one too deep.
        EXPECT_EQ(error, "assets/scenes/deep.json: invalid JSON: nested deeper than 256 levels at line 1, column 1792");
    }
    {
        // Depth 100 gives 2 + 200 levels plus the innermost object, 203 in all, which is under the
        // limit. The misspelled key is therefore reached and reported.
        dir.Write("scenes/ok.json", Nested(100, R"({"nmae": 1})"));
        AssetLibrary assets(dir.root(), registry);
        EXPECT_FALSE(assets.CheckLevelFile("scenes/ok.json", error));
        // The outermost object is /objects/0, and each of the 100 steps adds one /children/0 down
        // to the object with the bad key.
        std::string at = "/objects/0";
        for (int i = 0; i < 100; ++i) at += "/children/0";
        EXPECT_EQ(error, "assets/scenes/ok.json: " + at + "/nmae: unknown key");
    }
}

}  // namespace
}  // namespace hk::test
