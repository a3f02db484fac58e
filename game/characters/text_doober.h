#pragma once
// One floating text: thrown out of a point, it fades in while it flies, freezes where it is,
// stays a moment and fades out. It dies as the fade-out starts, so the pool may hand it out
// again while it still fades; Display then starts it over.

#include "game/entities/base_entity.h"
#include "platform/core/color.h"
#include "platform/core/ref.h"

#include <string_view>

namespace hk {

class TextUI;
class TypeRegistry;

class TextDoober : public BaseEntity {
public:
    Ref<TextUI> _text;
    /// The fade-in, the flight before freezing and the fade-out each take this long.
    float _transitionTime = 0.33f;

    /// Shows `txt` as the label's one format argument, in `c` (the label's alpha kept).
    void Display(std::string_view txt, Color c, float stayTime);

    static void RegisterType(TypeRegistry& r);

private:
    void Freeze();
    void FadeAway();
    float _stayTime = 0;
};

}  // namespace hk
