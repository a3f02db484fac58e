#pragma once
// Base of everything drawn in the world. The render service draws active, enabled
// renderers sorted by sorting layer, then order in layer, then creation (object id,
// then component position), lowest first, so higher values cover lower ones.
// A renderer joins the render service's draw list when it becomes active and enabled and leaves
// when it stops (or is destroyed), so a frame never looks at objects that draw nothing.

#include "platform/core/component.h"
#include "platform/data/asset_ref.h"
#include "platform/render/draw_list.h"
#include "platform/render/material.h"

#include <memory>

namespace hk {

class RenderService;
class Camera;
class TypeRegistry;

class Renderer : public Component {
public:
    /// Level data: _sortingLayer, _order, _material (a Material data asset path).
    static void RegisterType(TypeRegistry& r);

    int sortingLayer() const { return _sortingLayer; }
    void SetSortingLayer(int layer) { _sortingLayer = layer; }
    int orderInLayer() const { return _order; }
    void SetOrderInLayer(int order) { _order = order; }

    /// May be null: the renderer's own look only.
    const std::shared_ptr<const Material>& material() const { return _material.shared(); }
    void SetMaterial(std::shared_ptr<const Material> material) { _material = std::move(material); }
    /// The material with the path it was loaded from (empty for one made in code).
    const AssetRef<const Material>& materialAsset() const { return _material; }
    void SetMaterial(AssetRef<const Material> material) { _material = std::move(material); }

    /// Called once per rendered frame before drawing, with scaled frame time.
    virtual void Advance(float /*deltaTime*/) {}
    /// Draws into the service's current frame as seen by `camera`, with the service's painter.
    virtual void Draw(RenderService& service, const Camera& camera) = 0;

    /// Its place in the render service's draw list while active and enabled.
    DrawListSlot& drawListSlot() { return _drawListSlot; }

protected:
    /// Subclasses that override these must call them: they tell the render service.
    void OnEnable() override;
    void OnDisable() override;

private:
    int _sortingLayer = 0;
    int _order = 0;
    AssetRef<const Material> _material;
    DrawListSlot _drawListSlot;
};

}  // namespace hk
