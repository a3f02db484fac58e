/*
 * Registers the component by name alone; it has no fields to expose.
 */
#include "game/flow/show_ad_src.h"

#include "platform/data/type_registry.h"

namespace hk {

void ShowAdSrc::RegisterType(TypeRegistry& r) { r.Component<ShowAdSrc>("ShowAdSrc"); }

}  // namespace hk
