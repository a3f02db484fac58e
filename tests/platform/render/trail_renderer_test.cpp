/*
 * Steps a trail by hand to check that it adds points by distance, drops them by age and empties on
 * request.
 */
#include "platform/core/engine.h"
#include "platform/render/trail_renderer.h"

#include <gtest/gtest.h>

namespace hk::test {
namespace {

TEST(TrailRenderer, AddsPointsWhenMovedForgetsOldOnesAndClears) {
    Engine engine;
    auto* trail = engine.CreateObject("blade")->AddComponent<TrailRenderer>();
    trail->time = 0.25f;
    trail->minVertexDistance = 0.1f;
    trail->Advance(0.1f);
    trail->Advance(0.1f);
    EXPECT_EQ(trail->pointCount(), 1) << "standing still adds no point";
    trail->transform().SetPosition({1, 0, 0});
    trail->Advance(0.1f);
    EXPECT_EQ(trail->pointCount(), 2);
    trail->Advance(0.1f);
    // By the fourth step the first point is at least 0.3 s old, past the 0.25 s limit.
    EXPECT_EQ(trail->pointCount(), 1) << "the first point is older than the trail's time";
    trail->Clear();
    EXPECT_EQ(trail->pointCount(), 0);
}

}  // namespace
}  // namespace hk::test
