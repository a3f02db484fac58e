#pragma once
// Throws floating texts (money gained or spent, health restored) out of a point in the world.
// The texts come from the entity pool and live under this object. One per game (Instance); a
// second removes itself.

#include "platform/core/behaviour.h"
#include "platform/core/color.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/template_ref.h"

#include <string_view>

namespace hk {

class TextDoober;
class TypeRegistry;

class TextDooberManager : public Behaviour {
public:
    static inline Ref<TextDooberManager> Instance;

    /// A template whose root carries a TextDoober.
    TemplateRef _dooberPrefab;
    /// The impulse every text leaves with (x and y); the random part only adds to it.
    Vec3 _throwForce{0, 10, 0};  // impulse, newton seconds

    /// The text that was thrown, or null without a doober template.
    TextDoober* ThrowDoober(std::string_view txt, Vec3 pos, Color c, float _randomFactor, float stayTime);

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace hk
