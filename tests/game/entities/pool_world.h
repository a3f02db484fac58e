#pragma once
// A small world for the entities that come and go: an engine with physics, the game's types,
// and an asset folder of tiny templates written for the test.

#include "game/entities/entity_pool.h"
#include "game/game_types.h"
#include "platform/app/engine_types.h"
#include "platform/core/engine.h"
#include "platform/data/asset_library.h"
#include "platform/data/template.h"
#include "platform/data/type_registry.h"
#include "platform/physics/physics_world.h"
#include "support/fixed_frames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace hk::test {

class PoolWorld : public ::testing::Test {
protected:
    PoolWorld() : engine(FixedFrames(1.0 / 60.0)) {
        static std::atomic<int> n{0};
        root = std::filesystem::temp_directory_path() /
               ("hk_pool_" + std::to_string(getpid()) + "_" + std::to_string(n++));
        std::filesystem::create_directories(root / "templates");
        RegisterEngineTypes(registry);
        RegisterGameTypes(registry);
        assets = std::make_unique<AssetLibrary>(root, registry);
        engine.AddService(std::make_unique<PhysicsWorld>());
        EntityPool::Clear();
    }
    ~PoolWorld() override {
        EntityPool::Clear();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    /// Writes `text` as the asset file `path`.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    /// A template of one object carrying `components` (JSON, without the brackets).
    TemplateRef Template(const std::string& name, const std::string& components, const std::string& children = "") {
        Write("templates/" + name + ".json", R"({"objects": [{"id": 1, "name": ")" + name + R"(", "components": [)" +
                                                 components + "], \"children\": [" + children + "]}]}");
        std::string error;
        TemplateRef t = assets->LoadTemplate("templates/" + name + ".json", error);
        EXPECT_TRUE(t) << error;
        return t;
    }
    /// The error that checking the level file `path` with `text` gives; empty when it is valid.
    std::string CheckError(const std::string& path, const std::string& text, bool dataAsset = false) {
        Write(path, text);
        std::string error;
        if (dataAsset) assets->CheckDataFile(path, error);
        else assets->CheckLevelFile(path, error);
        return error;
    }
    void Frames(int n) { engine.RunFrames(n); }
    static int FramesIn(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

    Engine engine;
    TypeRegistry registry;
    std::filesystem::path root;
    std::unique_ptr<AssetLibrary> assets;
};

}  // namespace hk::test
