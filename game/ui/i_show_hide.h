#pragma once

namespace hk {

/// Anything that can be shown or hidden: panels and entities.
class IShowHide {
public:
    virtual ~IShowHide() = default;
    /// `instant` asks for no animation.
    virtual void Show(bool instant) = 0;
    virtual void Hide(bool instant) = 0;
};

}  // namespace hk
