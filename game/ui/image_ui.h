#pragma once
// An image that fades in and out on game time.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"

#include <functional>

namespace hk {

class ImageUI : public Behaviour {
public:
    /// The wrapped image; level data must set it.
    Ref<Image> _image;

    /// Fades from alpha 1 to 0 after `delay`, then deactivates the object. `onComplete` may be empty.
    void FadeOut(float time, float delay, std::function<void()> onComplete);
    /// Sets alpha 0 now; after `delay` activates the object and fades to 1. `onComplete` may be empty.
    void FadeIn(float time, float delay, std::function<void()> onComplete);
    /// The image's alpha; its colour stays.
    void SetAlpha(float t);

protected:
    void OnCreate() override;
};

}  // namespace hk
