#pragma once
// Something drawn over the whole world in view pixels (the UI canvas). Screen layers are
// drawn after every world renderer, by ascending sortOrder, then creation; world renderers
// below a screen layer's object belong to it and are not drawn with the world.

#include "platform/core/component.h"

namespace hk {

class RenderService;
class TypeRegistry;

class ScreenLayer : public Component {
public:
    /// Level data: _sortOrder.
    static void RegisterType(TypeRegistry& r);

    int sortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }

    virtual void DrawScreen(RenderService& service) = 0;

private:
    int _sortOrder = 0;
};

}  // namespace hk
