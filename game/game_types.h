#pragma once

namespace hk {

class TypeRegistry;

/// Registers every game class that level data places or binds to.
void RegisterGameTypes(TypeRegistry& registry);

}  // namespace hk
