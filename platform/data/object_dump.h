#pragma once
// A live object tree written as level data, through the same registry that loads it.

#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"

#include <string>

namespace hk {

/// The object and its children as a scene file ({"objects": [...]}) with every registered
/// field of every registered component. Objects get ids 1, 2, ... in depth-first order;
/// references to objects outside the tree are written as null, and event bindings are not
/// written. Loading the text gives objects with the same values.
std::string DumpObject(const GameObject& root, const TypeRegistry& registry = TypeRegistry::Global());

}  // namespace hk
