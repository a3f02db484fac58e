// Level data all the way, the engine's components and the game's: parse, check, create the
// objects and run a few frames of physics. Bad data must end in an error naming the file; good
// data must never abort the physics.

#include "fuzz_check.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const hk::ScopedLogCapture quiet;  // bad data logs by design; keep the fuzzer's output readable
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    hk::Layers::Reset();
    hk::EngineConfig config;
    config.fixedFrameTime = 1.0 / 60.0;
    hk::Engine engine(config);
    engine.AddService(std::make_unique<hk::PhysicsWorld>());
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
    engine.RunFrames(3);
    return 0;
}
