#include "platform/core/engine.h"
#include "platform/render/parallax_layer.h"

#include <gtest/gtest.h>

namespace hk::test {
namespace {

struct ParallaxCase {
    Vec2 scroll;
    float repeat;
    Vec2 camera;
    Vec2 world;  // where the layer ends up
};

// The camera moves first (it was made first), the layer follows in the same frame.
TEST(ParallaxLayer, ShowsItsShareOfTheCamerasMotionAndWrapsWithinItsRepeat) {
    const ParallaxCase cases[] = {
        {{0, 0}, 0, {5, 3}, {5 + 1, 3 + 2}},               // the sky stays with the view
        {{1, 1}, 0, {5, 3}, {1, 2}},                       // like the level
        {{0.25f, 0.5f}, 0, {8, 4}, {8 - 2 + 1, 4 - 2 + 2}},  // far: a quarter across, half up
        {{0.5f, 0}, 10, {28, 0}, {28 - 4 + 1, 2}},         // 14 back wraps to 4 back
        {{0.5f, 0}, 10, {-12, 0}, {-12 - 4 + 1, 2}},       // 6 ahead wraps to 4 back
    };
    for (const ParallaxCase& c : cases) {
        Engine engine;
        GameObject* camera = engine.CreateObject("camera");
        GameObject* go = engine.CreateObject("layer", &camera->transform());
        auto* layer = go->AddComponent<ParallaxLayer>();
        layer->_scroll = c.scroll;
        layer->_origin = {1, 2};
        layer->_repeatWidth = c.repeat;
        engine.RunFrame(1.0 / 60);
        camera->transform().SetPosition({c.camera.x, c.camera.y, -10});
        engine.RunFrame(1.0 / 60);
        const Vec3 at = go->transform().position();
        EXPECT_NEAR(at.x, c.world.x, 1e-4) << c.scroll.x << " " << c.camera.x;
        EXPECT_NEAR(at.y, c.world.y, 1e-4) << c.scroll.y << " " << c.camera.y;
    }
}

}  // namespace
}  // namespace hk::test
