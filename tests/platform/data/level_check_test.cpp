#include "data_test_types.h"

#include "platform/core/log.h"
#include "platform/data/level_check.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hk::test {
namespace {

class LevelCheckTest : public ::testing::Test {
protected:
    LevelCheckTest() {
        RegisterTestTypes(registry);
        dir.Write("scenes/scenes.json", R"({"scenes": ["scenes/a.json"]})");
        dir.Write("scenes/a.json", R"({"objects": [{"components": [{"type": "Knight", "_anim": "data/anim.json"}]}]})");
        dir.Write("data/anim.json", R"({"type": "SpriteAnimData", "_name": "Idle"})");
        dir.Write("ui/layout.json", R"({"someOtherTool": true})");
    }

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

TEST_F(LevelCheckTest, UnreferencedBadTemplateFails) {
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
    EXPECT_EQ(error, "assets/scenes/scenes.json: /scenes/1: asset path \"../b.json\" leaves the asset folder");
}

TEST_F(LevelCheckTest, UnregisteredFieldTypeFails) {
    struct Unregistered {
        int x = 0;
    };
    struct Holder : Behaviour {
        Unregistered _thing;
    };
    registry.Component<Holder>("Holder").Field("_thing", &Holder::_thing);
    EXPECT_FALSE(Check());
    EXPECT_EQ(error.rfind("Holder._thing: record ", 0), 0u) << error;
}

// Its contents used to be read, and being no level data, passed.
TEST_F(LevelCheckTest, AJsonLinkOutOfTheFolderIsRefusedUnread) {
    const std::filesystem::path outside = dir.root().parent_path() / "outside.json";
    std::ofstream(outside) << "[]";
    std::filesystem::create_symlink(outside, dir.root() / "ui/linked.json");
    EXPECT_FALSE(Check());
    EXPECT_EQ(error, "assets/ui/linked.json: asset path \"ui/linked.json\" leaves the asset folder");
}

}  // namespace
}  // namespace hk::test
