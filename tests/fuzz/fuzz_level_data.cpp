// Level data all the way, the engine's components and the game's: parse, check, create the
// objects and run a few frames of physics with the entities stepped as the game steps them.
// Bad data must end in an error naming the file; good data must never abort the physics.
// After a leading 'D' the input is a data asset (a drop table, say) in a file of its own, read
// by the pool: what it drops is made and played a few frames.

#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "game/entities/base_entity.h"
#include "game/entities/drop_table.h"
#include "game/entities/entity_pool.h"
#include "game/game_types.h"
#include "platform/app/engine_types.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/data/asset_library.h"
#include "platform/data/object_dump.h"
#include "platform/data/type_registry.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#ifndef HK_FUZZ_ASSETS
#error "HK_FUZZ_ASSETS names the asset folder the level data may refer into"
#endif

namespace {

hk::TypeRegistry& Registry() {
    static hk::TypeRegistry registry;
    static const bool registered = [] {
        hk::RegisterEngineTypes(registry);
        hk::RegisterGameTypes(registry);
        return true;
    }();
    (void)registered;
    return registry;
}

// A copy of the asset folder (the music aside) that a data asset can be written into: a link
// out of the folder would be refused as a path leaving it.
const std::filesystem::path& DataRoot() {
    static const std::filesystem::path root = [] {
        namespace fs = std::filesystem;
        const fs::path r = hk::fuzz::FreshScratch() / "assets";
        std::error_code ec;
        fs::create_directories(r, ec);
        for (const auto& e : fs::directory_iterator(HK_FUZZ_ASSETS, ec))
            if (e.path().filename() != "music")
                fs::copy(e.path(), r / e.path().filename(), fs::copy_options::recursive, ec);
        return r;
    }();
    return root;
}

// Frames as the game plays them: Main steps every entity in each frame's passes (it may be
// absent from the data, so the passes are made here too).
void Play(hk::Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) {
        engine.RunFrame();
        for (void (hk::BaseEntity::*step)() :
             {&hk::BaseEntity::TriggerFixedUpdate, &hk::BaseEntity::TriggerUpdate, &hk::BaseEntity::TriggerLateUpdate}) {
            auto& list = hk::BaseEntity::s_allEntities;
            for (size_t k = 0; k < list.size(); ++k) (list[k]->*step)();
        }
    }
}

void DataAsset(std::string_view text, hk::Engine& engine) {
    const std::filesystem::path file = DataRoot() / "drops/fuzz.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    hk::AssetLibrary assets(DataRoot(), Registry());
    assets.SetPathsOnly();
    std::string error;
    if (!assets.CheckDataFile("drops/fuzz.json", error)) {
        HK_FUZZ_CHECK(error.starts_with("assets/drops/fuzz.json: "), "error without the file name: %s", error.c_str());
        return;
    }
    const hk::AssetRef<hk::DropTable> table = assets.Load<hk::DropTable>("drops/fuzz.json", error);
    if (!table) return;  // another kind of record
    for (const hk::TemplateRef& drop : table->GetDrops()) hk::EntityPool::Spawn(drop, {0, 1, 0}, {1, 0, 0, 0}, nullptr);
    Play(engine, 5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const hk::ScopedLogCapture quiet;  // bad data logs by design; keep the fuzzer's output readable
    std::string_view text(reinterpret_cast<const char*>(data), size);
    hk::Layers::Reset();
    hk::EngineConfig config;
    config.fixedFrameTime = 1.0 / 60.0;
    hk::Engine engine(config);
    engine.AddService(std::make_unique<hk::PhysicsWorld>());
    struct ForgetPool {
        ~ForgetPool() { hk::EntityPool::Clear(); }  // the next input has an engine of its own
    } forget;
    if (text.starts_with('D')) {
        text.remove_prefix(1);
        DataAsset(text, engine);
        return 0;
    }
    hk::AssetLibrary assets(HK_FUZZ_ASSETS, Registry());
    assets.SetPathsOnly();

    std::string error;
    const auto roots = assets.InstantiateText(text, "fuzz.json", engine, nullptr, error);
    if (!error.empty()) {
        HK_FUZZ_CHECK(error.starts_with("fuzz.json: "), "error without the file name: %s", error.c_str());
        return 0;
    }
    // What was created writes back to level data that loads again.
    for (const hk::GameObject* root : roots) {
        const std::string dump = hk::DumpObject(*root, Registry());
        std::string again;
        const auto copies = assets.InstantiateText(dump, "dump.json", engine, nullptr, again);
        HK_FUZZ_CHECK(again.empty() && copies.size() == 1, "a dump does not load back: %s\n%s", again.c_str(), dump.c_str());
    }
    Play(engine, 5);
    return 0;
}
