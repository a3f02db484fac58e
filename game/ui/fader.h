#pragma once
// The full-screen overlay that covers and uncovers the view. Named after the view:
// FadeOut covers it, FadeIn uncovers it and switches the overlay off.
//
// A new fade replaces the running one: the running one completes at once (its callback
// runs), and the new one starts from the overlay's alpha as it is then.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"

#include <functional>

namespace hk {

class Fader : public Behaviour {
public:
    /// The first fader created; later ones destroy themselves.
    static inline Ref<Fader> Instance;

    /// The overlay; when unset, the first image on this object or its children. Only its alpha changes.
    Ref<Image> _image;
    bool _shownOnStart = true;
    /// From the call of a fade until that fade completes.
    bool _isFading = false;

    /// Covers the view: after `delay` switches the overlay on and raises its alpha to 1.
    void FadeOut(float time, float delay, std::function<void()> onComplete);
    /// Uncovers the view: lowers the alpha to 0 after `delay`, then switches the overlay off.
    void FadeIn(float time, float delay, std::function<void()> onComplete);
    /// On `Instance`: covers, calls `onFadeOutComplete`, waits `waitTime` covered, uncovers,
    /// calls `onFadeInComplete`. `delay` holds back the covering only.
    void CrossFade(float outTime, float waitTime, float inTime, std::function<void()> onFadeOutComplete,
                   float delay, std::function<void()> onFadeInComplete);

protected:
    void OnCreate() override;
    /// The overlay's alpha; its colour stays.
    void UpdateFade(float t);

private:
    float alpha() const;
};

}  // namespace hk
