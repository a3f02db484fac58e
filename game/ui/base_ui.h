#pragma once
// A panel that switches its object on and off after a delay.

#include "game/ui/i_show_hide.h"
#include "platform/core/behaviour.h"
#include "platform/tween/easing.h"

namespace hk {

class TypeRegistry;

class BaseUI : public Behaviour, public IShowHide {
public:
    float _transitionInTime = 0.66f;
    float _transitionInDelay = 0;
    Ease _transitionInEase = Ease::InOutSine;
    float _transitionOutTime = 0.66f;
    float _transitionOutDelay = 0;
    Ease _transitionOutEase = Ease::InOutSine;

    virtual void Init();
    /// Activates the object after `_transitionInDelay` seconds of game time.
    void Show(bool instant) override;
    /// Deactivates the object after `_transitionOutDelay` seconds of game time.
    void Hide(bool instant) override;
    /// One of the audio manager's click clips at its click volume; buttons bind to it.
    void PlayDefaultClickSound();

    bool initialized() const { return _initialized; }
    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    bool _initialized = false;
};

}  // namespace hk
