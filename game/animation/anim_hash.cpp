#include "game/animation/anim_hash.h"

namespace hk {

// Published FNV-1a vectors: a changed hash would silently orphan every stored id.
static_assert(AnimHash("") == static_cast<int>(0x811c9dc5u));
static_assert(AnimHash("a") == static_cast<int>(0xe40c292cu));
static_assert(AnimHash("foobar") == static_cast<int>(0xbf9cf968u));

}  // namespace hk
