// Values that would take memory or time without end, or name the wrong thing, refused in level
// data with the file and the JSON path: the limits the engine's own components set, and the
// means a component's fields have to set theirs (a least and a most value, a template that must
// be of a kind, any other check).

#include "platform/app/engine_types.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/data/asset_library.h"
#include "platform/data/template_ref.h"
#include "platform/data/type_registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/layers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;

// What a pool or a shop might read: a size, prices, weights and a template to spawn.
struct Stock {
    float _weight = 1;
};

// The fields are public so that the fixture can register them through member pointers. The limits
// are set in the registry, so the type itself accepts values outside them.
class Spawner : public Behaviour {
public:
    int _poolSize = 4;
    int _price = 10;
    std::vector<Stock> _drops;
    TemplateRef _projectile;
};

class LevelLimitsTest : public ::testing::Test {
protected:
    // Layers are reset through a static call, so their state belongs to the process and not to one
    // fixture; the reset keeps one test's layers out of the next.
    LevelLimitsTest() {
        Layers::Reset();
        RegisterEngineTypes(registry);
        registry.Record<Stock>("Stock").Field("_weight", &Stock::_weight).AtLeast(0);
        // A limit or check belongs to the Field call just before it, so moving a line in this
        // chain also moves the rule to another field.
        registry.Component<Spawner>("Spawner")
            .Field("_poolSize", &Spawner::_poolSize).AtLeast(0)
            .Field("_price", &Spawner::_price).AtLeast(0).AtMost(100000)
            .Field("_drops", &Spawner::_drops)
            .Check([](const nlohmann::json& drops) {
                // The check gets the JSON list, not a vector of Stock, so a missing weight has to
                // be filled in here. The 1.0 must stay equal to the default of Stock::_weight.
                double sum = 0;
                for (const auto& d : drops) sum += d.value("_weight", 1.0);
                // An empty result means accepted. Weights 0 and 0 sum to 0 and give the message, 0
                // and 2 sum to 2 and pass, and an empty list passes without a sum.
                return drops.empty() || sum > 0 ? std::string() : std::string("the drop weights add up to 0");
            })
            .Field("_projectile", &Spawner::_projectile).TemplateOf<BoxCollider>();
        // The process id and a random number keep test processes running side by side out of each
        // other's directories.
        std::random_device rd;
        root = fs::temp_directory_path() / ("hk_limits_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        fs::create_directories(root / "templates");
        // Each stream is a temporary, closed at the end of its statement, so both files are
        // complete before a test reads them. Only the first has a collider on its root object.
        std::ofstream(root / "templates/shot.json") << R"({"objects": [{"components": [{"type": "BoxCollider"}]}]})";
        std::ofstream(root / "templates/plain.json") << R"({"objects": [{"name": "nothing to fly"}]})";
    }
    ~LevelLimitsTest() override {
        // With an error code remove_all reports a failed removal instead of throwing, which would
        // end the process from a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    TypeRegistry registry;
    Engine engine;
    fs::path root;
};

// The component is the only one of the only object, so each expected path starts with
// /objects/0/components/0.
std::string On(const std::string& component) { return R"({"objects": [{"components": [)" + component + "]}]}"; }

TEST_F(LevelLimitsTest, ValuesPastTheirLimitsAreRefusedWithTheirPath) {
    struct Case {
        std::string text, error;
    };
    // The messages show the value as JSON writes it: 1e9 is a floating number and comes out as
    // 1000000000.0, while the integer 50000000 has no decimal point.
    const Case cases[] = {
        {On(R"({"type": "ParticleEmitter", "_settings": {"_rate": 1e9}})"),
         "bad.json: /objects/0/components/0/_settings/_rate: expected at most 10000, got 1000000000.0"},
        {On(R"({"type": "ParticleEmitter", "_settings": {"_maxParticles": 50000000}})"),
         "bad.json: /objects/0/components/0/_settings/_maxParticles: expected at most 10000, got 50000000"},
        {On(R"({"type": "ParticleEmitter", "_settings": {"_lifetime": -1}})"),
         "bad.json: /objects/0/components/0/_settings/_lifetime: expected at least 0, got -1"},
        {On(R"({"type": "TrailRenderer", "_time": 86400})"),
         "bad.json: /objects/0/components/0/_time: expected at most 60, got 86400"},
        {On(R"({"type": "Spawner", "_poolSize": -3})"), "bad.json: /objects/0/components/0/_poolSize: expected at least 0, got -3"},
        {On(R"({"type": "Spawner", "_price": 2000000000})"),
         "bad.json: /objects/0/components/0/_price: expected at most 100000, got 2000000000"},
        {On(R"({"type": "Spawner", "_drops": [{"_weight": 0}, {"_weight": 0}]})"),
         "bad.json: /objects/0/components/0/_drops: the drop weights add up to 0"},
        {On(R"({"type": "Spawner", "_projectile": "templates/plain.json"})"),
         "bad.json: /objects/0/components/0/_projectile: expected a template with a BoxCollider on its root object, got templates/plain.json"},
    };
    AssetLibrary assets(root, registry);
    assets.SetPathsOnly();
    ScopedLogCapture quiet;
    for (const Case& c : cases) {
        std::string error;
        // A refused level must give back no objects at all, besides the exact message.
        EXPECT_TRUE(assets.InstantiateText(c.text, "bad.json", engine, nullptr, error).empty()) << c.text;
        EXPECT_EQ(error, c.error);
    }
    // The other side of the limits: a pool of exactly 0 is allowed, a single weight of 0 is fine
    // while the sum is 2, and shot.json has the collider that plain.json lacks.
    std::string error;
    EXPECT_EQ(assets.InstantiateText(On(R"({"type": "Spawner", "_poolSize": 0, "_price": 99, "_drops": [{"_weight": 0},
        {"_weight": 2}], "_projectile": "templates/shot.json"})"), "good.json", engine, nullptr, error).size(), 1u)
        << error;
}

}  // namespace
}  // namespace hk
