#pragma once
// The level data's physics set-up: gravity, layer names and which layers never meet.
// Read from a data asset such as:
//   {"type": "PhysicsSettings", "_gravity": [0, -9.81],
//    "_layers": ["Default", "Player", "Enemy", "Sword"],
//    "_ignoredPairs": [{"_a": "Player", "_b": "Sword"}]}
// `_layers[i]` names layer i; unnamed layers stay unnamed.

#include "platform/core/math.h"

#include <string>
#include <vector>

namespace hk {

class PhysicsWorld;
class TypeRegistry;

struct LayerPair {
    std::string _a;
    std::string _b;
};

struct PhysicsSettings {
    Vec2 _gravity{0, -9.81f};  // world units per second squared
    std::vector<std::string> _layers{"Default"};
    std::vector<LayerPair> _ignoredPairs;

    static void RegisterType(TypeRegistry& r);
    /// Names the layers and fills the collision matrix; false with `error` on a name it
    /// does not know or more than 32 layers.
    bool Apply(PhysicsWorld* world, std::string& error) const;
};

}  // namespace hk
