#pragma once
// Something drawn over the whole world in view pixels (the UI canvas). Screen layers are
// drawn after every world renderer, by ascending sortOrder, then creation; world renderers
// below a screen layer's object belong to it and are not drawn with the world.

#include "platform/core/component.h"
#include "platform/render/draw_list.h"

namespace hk {

class RenderService;
class TypeRegistry;

class ScreenLayer : public Component {
public:
    /// Level data: _sortOrder.
    static void RegisterType(TypeRegistry& r);

    int sortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }

    /// Draws in view pixels with the service's painter.
    virtual void DrawScreen(RenderService& service) = 0;

    /// Its place in the render service's draw list while active and enabled.
    DrawListSlot& drawListSlot() { return _drawListSlot; }

protected:
    /// Subclasses that override these must call them: they tell the render service.
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    int _sortOrder = 0;
    DrawListSlot _drawListSlot;
};

}  // namespace hk
