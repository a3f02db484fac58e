/*
 * Turns the solid, unmoving colliders of a stretch of level into a row of floor heights, one per
 * kStep of x, and then into a list of obstacles. Neighbouring heights that are nearly equal become
 * runs, and each change between runs is classed as a step, ledge, drop or pit. Read replaces both
 * the heights and the list, and the lookups only read them. The list runs from left to right,
 * which the search for the next obstacle ahead relies on.
 */
#include "tools/route_finder/level_profile.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hk {

namespace {

constexpr float kLedge = 0.6f;     // a rise higher than this is a ledge, not a step
constexpr float kPitWidth = 6;     // a drop and a rise back further apart than this are no pit
constexpr float kSame = 0.04f;     // heights closer than this are one

struct Box {
    float x0, y0, x1, y1;
};

// Rounds to hundredths, and %g drops trailing zeros: 0.756 gives "0.76" and 1.5 stays "1.5".
std::string Num(float v) {
    char b[16];
    std::snprintf(b, sizeof b, "%g", std::round(v * 100) / 100);
    return b;
}

}  // namespace

std::string Obstacle::Name() const {
    switch (kind) {
        case Kind::Step: return "the step at x " + Num(x0) + " (" + Num(height) + " high)";
        case Kind::Ledge: return "the ledge at x " + Num(x0) + " (" + Num(height) + " high)";
        case Kind::Drop: return "the drop at x " + Num(x0) + " (" + Num(height) + " deep)";
        default: return "the pit at x " + Num(x0) + "-" + Num(x1) + " (" + Num(width) + " wide, " + Num(height) + " deep)";
    }
}

void LevelProfile::Read(Engine& engine, float from, float to) {
    std::vector<Box> boxes;
    for (const auto& object : engine.objects()) {
        if (!object->activeInHierarchy() || object->layer() != 0) continue;
        std::vector<Collider*> colliders;
        object->GetComponents(colliders);
        for (const Collider* c : colliders) {
            if (!c->isActiveAndEnabled() || c->isTrigger()) continue;
            // A collider without a body counts as ground; one on a body that can move does not.
            if (const RigidBody* body = c->attachedRigidbody(); body && body->bodyType() != BodyType::Static) continue;
            const Bounds b = c->bounds();
            boxes.push_back({b.min().x, b.min().y, b.max().x, b.max().y});
        }
    }
    _from = from;
    _floor.clear();
    for (float x = from; x <= to; x += kStep) {
        // Sampled in the middle of the column. A box includes its left edge but not its right, so
        // two boxes side by side never both count.
        const float at = x + kStep / 2;
        std::vector<const Box*> here;
        float floor = 1e9f;
        for (const Box& b : boxes)
            if (b.x0 <= at && at < b.x1) here.push_back(&b), floor = std::min(floor, b.y0);
        // Stack up from the bottom: a box that stands on the floor so far raises it.
        for (bool raised = true; raised && !here.empty();) {
            // Repeated because the boxes come in no order of height. Boxes from 0 to 1 and 1 to 2
            // raise the floor to 2, while one from 5 to 6 hangs clear and is ignored. Each raise
            // is strict, so the loop ends.
            raised = false;
            for (const Box* b : here)
                if (b->y0 <= floor + 0.02f && b->y1 > floor + 0.001f) floor = b->y1, raised = true;
        }
        // A column with no box lies far below any ground, so a gap reads as a fall.
        _floor.push_back(here.empty() ? -1e9f : floor);
    }
    // Runs of one height, then what lies between them.
    struct Run {
        float x0, x1, h;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < _floor.size(); ++i) {
        const float x = from + static_cast<float>(i) * kStep;
        // Compared with the run's first height, not its latest, so a slope is cut into runs: 1.00
        // and 1.03 join, 1.05 starts a new one.
        if (!runs.empty() && std::abs(runs.back().h - _floor[i]) < kSame) runs.back().x1 = x + kStep;
        else runs.push_back({x, x + kStep, _floor[i]});
    }
    _obstacles.clear();
    for (size_t i = 0; i + 1 < runs.size();) {
        const Run& a = runs[i];
        const Run& b = runs[i + 1];
        if (b.h > a.h) {
            const float h = b.h - a.h;
            _obstacles.push_back({h > kLedge ? Obstacle::Kind::Ledge : Obstacle::Kind::Step, a.x1, a.x1, h, 0});
            ++i;
            continue;
        }
        // Down: a pit when the ground comes back up to the rim soon enough.
        size_t j = i + 1;
        float lowest = b.h;
        while (j < runs.size() && runs[j].h < a.h - kSame && runs[j].x0 - a.x1 <= kPitWidth) lowest = std::min(lowest, runs[j++].h);
        // With a rim at height 2 ending at x 10, ground at 0 and height 2 again from x 13, this is
        // a pit 3 wide and 2 deep. Its depth is taken to the lowest run inside.
        if (j < runs.size() && runs[j].h >= a.h - kSame && runs[j].x0 - a.x1 <= kPitWidth) {
            _obstacles.push_back({Obstacle::Kind::Pit, a.x1, runs[j].x0, a.h - lowest, runs[j].x0 - a.x1});
            // A far side higher than the rim is an obstacle of its own, added here because the
            // jump to j passes over that rise.
            if (runs[j].h > a.h + kSame) {
                const float h = runs[j].h - a.h;
                _obstacles.push_back({h > kLedge ? Obstacle::Kind::Ledge : Obstacle::Kind::Step, runs[j].x0, runs[j].x0, h, 0});
            }
            i = j;
            continue;
        }
        // Only down to the next run; whatever follows is classed from there on the next turn.
        _obstacles.push_back({Obstacle::Kind::Drop, a.x1, a.x1, a.h - b.h, 0});
        ++i;
    }
}

float LevelProfile::FloorAt(float x) const {
    if (_floor.empty()) return 0;
    const long i = std::lround(std::floor((x - _from) / kStep));
    // An x outside the stretch read gets the height of the nearest end.
    return _floor[static_cast<size_t>(std::clamp<long>(i, 0, static_cast<long>(_floor.size()) - 1))];
}

// An obstacle still counts as ahead until x is half a unit past its far end: a pit ending at 13
// does at 13.4 but not at 13.5. When none is left the index is the list's size, which NameAt calls
// the run-out.
size_t LevelProfile::AheadIndex(float x) const {
    for (size_t i = 0; i < _obstacles.size(); ++i)
        if (_obstacles[i].x1 + 0.5f > x) return i;
    return _obstacles.size();
}

// The pointer is into the list, so it does not outlast the next Read.
const Obstacle* LevelProfile::Ahead(float x) const {
    const size_t i = AheadIndex(x);
    return i < _obstacles.size() ? &_obstacles[i] : nullptr;
}

std::string LevelProfile::NameAt(size_t index) const {
    return index < _obstacles.size() ? _obstacles[index].Name() : "the run-out to the end";
}

}  // namespace hk
